#include "app/restart.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "app/deferred_signals.h"
#include "app/machine_files.h"

extern char** environ;

namespace zeq {
namespace {

// True when the whole line was written.
bool AppendRestartLog(const std::string& machine_dir, const std::string& line) {
    const std::string path = machine_dir + "/restart.log";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string text = line + "\n";
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

// Runs the command in a session of its own, so the countdown goes on after the
// program has ended. The program ignores or blocks some signals; the command gets the
// defaults back. The pid, or -1 when it could not be started.
pid_t SpawnDetached(const char* const argv[]) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    DeferredSignals::RestoreForChild(&attr);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int error =
        posix_spawnp(&pid, argv[0], nullptr, &attr, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attr);
    return error == 0 ? pid : -1;
}

// The command's own exit status is the system's answer; it comes once the countdown
// is over, so it is waited for beside the program, which may end first.
void RunRestartCommand(const char* const argv[], std::function<void()> refused) {
    const pid_t pid = SpawnDetached(argv);
    if (pid < 0) {
        refused();
        return;
    }
    std::thread([pid, refused = std::move(refused)] {
        int status = 0;
        pid_t ended = -1;
        do {
            ended = ::waitpid(pid, &status, 0);
        } while (ended < 0 && errno == EINTR);
        // A child reaped elsewhere (ECHILD) says nothing either way.
        if (ended == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) refused();
    }).detach();
}

}  // namespace

void RestartMachine(bool silent, std::function<void()> refused) {
    const std::string sim = SimulatedMachineDir();
    if (!sim.empty()) {
        if (!AppendRestartLog(
                sim, silent ? "restart now" : std::string("restart in 8 s: ") + kRestartMessage)) {
            refused();
        }
        return;
    }
    if (silent) {
        const char* const argv[] = {"systemctl", "reboot", "--force", nullptr};
        RunRestartCommand(argv, std::move(refused));
    } else {
        const char* const argv[] = {
            "/bin/sh",       "-c",   "wall \"$1\"; sleep 8; exec shutdown -r now", "restart",
            kRestartMessage, nullptr};
        RunRestartCommand(argv, std::move(refused));
    }
}

}  // namespace zeq
