#include "app/restart.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <string>

#include "app/deferred_signals.h"
#include "app/machine_files.h"

extern char** environ;

namespace zeq {
namespace {

void AppendRestartLog(const std::string& machine_dir, const std::string& line) {
    const std::string path = machine_dir + "/restart.log";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) ::fsync(fd);
    ::close(fd);
}

// Runs the command detached from this process, so the countdown goes on after
// the program has ended. The program ignores or blocks some signals; the command gets
// the defaults back.
void SpawnDetached(const char* const argv[]) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    DeferredSignals::RestoreForChild(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    posix_spawnp(&pid, argv[0], nullptr, &attr, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attr);
}

}  // namespace

void RestartMachine(bool silent) {
    const std::string sim = SimulatedMachineDir();
    if (!sim.empty()) {
        AppendRestartLog(sim, silent ? "restart now" : std::string("restart in 8 s: ") + kRestartMessage);
        return;
    }
    if (silent) {
        const char* const argv[] = {"systemctl", "reboot", "--force", nullptr};
        SpawnDetached(argv);
    } else {
        const char* const argv[] = {"/bin/sh", "-c", "wall \"$1\"; sleep 8; exec shutdown -r now",
                                    "restart", kRestartMessage, nullptr};
        SpawnDetached(argv);
    }
}

}  // namespace zeq
