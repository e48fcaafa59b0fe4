#include "app/logind_inhibitor.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <stop_token>
#include <system_error>

#include "app/program_texts.h"
#include "common/trace.h"
#include "common/wait.h"

namespace zeq {
namespace {

constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
constexpr const char* kInhibitMethod = "Inhibit";
// Someone else's shutdown, reboot, halt or suspend waits while the tool writes; the
// tool's own restart comes after the inhibitor is released.
constexpr const char* kInhibitWhat = "shutdown:sleep";
constexpr const char* kInhibitMode = "block";

// sd_bus_wait returns as soon as the bus has something; between its returns the
// wait limit is looked at on the injected clock.
constexpr uint64_t kBusWaitSliceUs = 50'000;

constexpr char kTraceHeld[] = "\r\n%s:%d:^ Shutdown inhibitor held (%s)";
constexpr char kTraceReleased[] = "\r\n%s:%d:^ Shutdown inhibitor released";
constexpr char kTraceNotHeld[] = "\r\n%s:%d:^ No shutdown inhibitor: %s: %s";

struct BusCloser {
    // Closing without flushing: flushing waits for a bus that may hang.
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using BusPtr = std::unique_ptr<sd_bus, BusCloser>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageUnref>;
using SlotPtr = std::unique_ptr<sd_bus_slot, SlotUnref>;

std::string ErrnoText(int negative_errno) {
    return std::error_code(-negative_errno, std::generic_category()).message();
}

// The outcome of one Inhibit call: an inhibitor descriptor, or what went wrong.
struct Attempt {
    int fd = -1;
    bool answered = false;
    std::string step;   // where it failed
    std::string error;  // why
    void Fail(const char* where, int negative_errno) {
        step = where;
        error = ErrnoText(negative_errno);
    }
};

int OnInhibitReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    auto& attempt = *static_cast<Attempt*>(userdata);
    attempt.answered = true;
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
        attempt.step = error->name ? error->name : "error reply";
        attempt.error = error->message ? error->message : "";
        return 0;
    }
    int fd = -1;
    if (const int r = sd_bus_message_read(reply, "h", &fd); r < 0) {
        attempt.Fail("reading the reply", r);
        return 0;
    }
    // The message owns its descriptor and closes it when freed. Our copy is closed on
    // exec, so a restart command started later never keeps the inhibitor alive.
    attempt.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (attempt.fd < 0) attempt.Fail("keeping the descriptor", -errno);
    return 0;
}

BusPtr OpenBus(const std::string& address, Attempt& attempt) {
    sd_bus* raw = nullptr;
    if (address.empty()) {
        if (const int r = sd_bus_open_system(&raw); r < 0) {
            attempt.Fail("system bus", r);
            return nullptr;
        }
        return BusPtr(raw);
    }
    if (const int r = sd_bus_new(&raw); r < 0) {
        attempt.Fail("bus", r);
        return nullptr;
    }
    BusPtr bus(raw);
    int r = sd_bus_set_address(bus.get(), address.c_str());
    if (r >= 0) r = sd_bus_set_bus_client(bus.get(), 1);
    if (r >= 0) r = sd_bus_start(bus.get());
    if (r < 0) {
        attempt.Fail(address.c_str(), r);
        return nullptr;
    }
    return bus;
}

// Connecting and authenticating go on in the same loop as the call: sd_bus_call
// would wait for them without its time limit (90 s on a bus that never answers).
int TakeInhibitor(const std::string& address, Clock& clock, const std::string& why,
                  Attempt& attempt) {
    BusPtr bus = OpenBus(address, attempt);
    if (!bus) return -1;
    sd_bus_message* raw_call = nullptr;
    int r = sd_bus_message_new_method_call(bus.get(), &raw_call, kLogindService, kLogindPath,
                                           kLogindManager, kInhibitMethod);
    MessagePtr call(raw_call);
    if (r >= 0)
        r = sd_bus_message_append(call.get(), "ssss", kInhibitWhat, kProcessName, why.c_str(),
                                  kInhibitMode);
    sd_bus_slot* raw_slot = nullptr;
    if (r >= 0)
        r = sd_bus_call_async(bus.get(), &raw_slot, call.get(), OnInhibitReply, &attempt,
                              kInhibitWaitLimitMs * 1000);
    SlotPtr slot(raw_slot);
    if (r < 0) {
        attempt.Fail("sending the call", r);
        return -1;
    }
    const WaitResult waited = PollUntil(clock, kInhibitWaitLimitMs, std::stop_token{}, [&] {
        for (;;) {
            const int processed = sd_bus_process(bus.get(), nullptr);
            if (attempt.answered) return true;
            if (processed < 0) {
                attempt.Fail("bus", processed);
                return true;
            }
            if (processed == 0) break;
        }
        if (const int w = sd_bus_wait(bus.get(), kBusWaitSliceUs); w < 0 && w != -EINTR) {
            attempt.Fail("bus", w);
            return true;
        }
        return false;
    });
    if (waited != WaitResult::kReady) {
        attempt.step = kLogindService;
        attempt.error = "no answer within " + std::to_string(kInhibitWaitLimitMs) + " ms";
    }
    return attempt.fd;
}

}  // namespace

LogindInhibitor::LogindInhibitor(std::string bus_address, Clock& clock)
    : bus_address_(std::move(bus_address)), clock_(clock) {}

LogindInhibitor::~LogindInhibitor() {
    Release();
}

void LogindInhibitor::Hold(std::string_view why) {
    static constexpr const char* kFunction = "LogindInhibitor::Hold";
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) return;
    const std::string reason(why);
    Attempt attempt;
    fd_ = TakeInhibitor(bus_address_, clock_, reason, attempt);
    held_ = fd_ >= 0;
    if (fd_ >= 0) {
        TraceLine(kTraceHeld, kFunction, __LINE__, reason.c_str());
    } else {
        TraceLine(kTraceNotHeld, kFunction, __LINE__, attempt.step.c_str(), attempt.error.c_str());
    }
}

void LogindInhibitor::Release() {
    static constexpr const char* kFunction = "LogindInhibitor::Release";
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    held_ = false;
    TraceLine(kTraceReleased, kFunction, __LINE__);
}

std::unique_ptr<ShutdownInhibitor> MakeShutdownInhibitor(bool simulated) {
    if (simulated) return std::make_unique<NoInhibitor>();
    return std::make_unique<LogindInhibitor>();
}

}  // namespace zeq
