// A private D-Bus bus (a dbus-daemon of the test's own, killed at the end) and a small
// fake logind on it: it owns org.freedesktop.login1 and answers Manager.Inhibit with the
// write end of a pipe, so the test sees the inhibitor released when its read end
// reaches end of file (every copy of the write end closed).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace zeq::test {

// Only a backstop against a hang: everything it bounds happens at once when it works.
inline constexpr int kBusBackstopMs = 10'000;

class PrivateBus {
  public:
    PrivateBus() {
        const std::string config = dir_.file("bus.conf");
        WriteFileBytes(
            config,
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <listen>unix:path=" +
                dir_.file("bus") +
                "</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n");
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // As root in a container it complains that it cannot raise its file limit.
        posix_spawn_file_actions_addopen(&actions, 2, log_path().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string config_arg = "--config-file=" + config;
        const char* const argv[] = {"dbus-daemon", config_arg.c_str(), "--nofork",
                                    "--print-address", nullptr};
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv),
                         environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The daemon prints its address once it listens.
        std::string line;
        for (;;) {
            pollfd p{out[0], POLLIN, 0};
            if (pid_ < 0 || ::poll(&p, 1, kBusBackstopMs) <= 0) break;
            char c = 0;
            if (::read(out[0], &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        ::close(out[0]);
        address_ = line;
    }
    ~PrivateBus() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }
    // What the daemon said on standard error.
    std::string log() const { return ReadFileBytes(log_path()); }
    std::string file(const std::string& name) const { return dir_.file(name); }

  private:
    std::string log_path() const { return dir_.file("dbus-daemon.log"); }

    TempDir dir_;
    pid_t pid_ = -1;
    std::string address_;
};

struct InhibitCall {
    std::string what;
    std::string who;
    std::string why;
    std::string mode;
};

class FakeLogind {
  public:
    enum class Answer { kInhibitor, kRefuse, kNever };

    FakeLogind(const std::string& address, Answer answer) : answer_(answer) {
        sd_bus* bus = nullptr;
        if (sd_bus_new(&bus) < 0) return;
        bus_ = bus;
        if (sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
            sd_bus_start(bus_) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", kVtable, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.login1", 0) < 0) {
            return;
        }
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        if (stop_ < 0) return;
        ready_ = true;
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeLogind() {
        if (thread_.joinable()) {
            const uint64_t one = 1;
            (void)!::write(stop_, &one, sizeof one);
            thread_.join();
        }
        if (stop_ >= 0) ::close(stop_);
        if (bus_) sd_bus_close_unref(bus_);
        for (const Recorded& r : calls_) {
            if (r.inhibitor_end >= 0) ::close(r.inhibitor_end);
        }
    }
    FakeLogind(const FakeLogind&) = delete;
    FakeLogind& operator=(const FakeLogind&) = delete;

    // The name is owned and calls are served.
    bool ready() const { return ready_; }

    std::vector<InhibitCall> calls() const {
        std::lock_guard lock(mutex_);
        std::vector<InhibitCall> out;
        for (const Recorded& r : calls_) out.push_back(r.call);
        return out;
    }

    // Whether every copy of the inhibitor handed out for call `index` has been closed;
    // waits up to `wait_ms` for that.
    bool Released(size_t index, int wait_ms) const {
        int fd = -1;
        {
            std::lock_guard lock(mutex_);
            if (index < calls_.size()) fd = calls_[index].inhibitor_end;
        }
        if (fd < 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, wait_ms) <= 0) return false;
        char c = 0;
        return ::read(fd, &c, 1) == 0;
    }
    bool StillHeld(size_t index) const { return !Released(index, 0); }

  private:
    struct Recorded {
        InhibitCall call;
        int inhibitor_end = -1;  // read end of the pipe whose write end is the inhibitor
    };

    static int OnInhibit(sd_bus_message* m, void* userdata, sd_bus_error* error) {
        auto& self = *static_cast<FakeLogind*>(userdata);
        const char* what = nullptr;
        const char* who = nullptr;
        const char* why = nullptr;
        const char* mode = nullptr;
        if (const int r = sd_bus_message_read(m, "ssss", &what, &who, &why, &mode); r < 0) return r;
        // Recorded before the answer goes out: the caller looks as soon as it has it.
        int fds[2] = {-1, -1};
        if (self.answer_ == Answer::kInhibitor && ::pipe2(fds, O_CLOEXEC) != 0) return -errno;
        {
            std::lock_guard lock(self.mutex_);
            self.calls_.push_back({{what, who, why, mode}, fds[0]});
        }
        switch (self.answer_) {
            case Answer::kRefuse:
                return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "Permission denied");
            case Answer::kNever:
                return 1;
            case Answer::kInhibitor: {
                const int r =
                    sd_bus_reply_method_return(m, "h", fds[1]);  // the message takes a copy
                ::close(fds[1]);
                return r;
            }
        }
        return 1;
    }

    void Serve() {
        for (;;) {
            int r = 0;
            while ((r = sd_bus_process(bus_, nullptr)) > 0) {
            }
            if (r < 0) return;
            pollfd p[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                           {stop_, POLLIN, 0}};
            if (::poll(p, 2, TimeoutMs()) < 0 && errno != EINTR) return;
            if (p[1].revents) return;
        }
    }
    int TimeoutMs() {
        uint64_t until = 0;
        if (sd_bus_get_timeout(bus_, &until) < 0 || until == UINT64_MAX) return -1;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const uint64_t now_us = static_cast<uint64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
        return until <= now_us ? 0 : static_cast<int>((until - now_us) / 1000 + 1);
    }

    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Inhibit", "ssss", "h", OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    const Answer answer_;
    sd_bus* bus_ = nullptr;  // used by the serving thread only, once it runs
    int stop_ = -1;
    bool ready_ = false;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Recorded> calls_;
};

}  // namespace zeq::test
