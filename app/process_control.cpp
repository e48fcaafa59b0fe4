#include "app/process_control.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/machine_files.h"
#include "app/program_texts.h"

namespace zeq {
namespace {

std::vector<pid_t> ListPids(const std::string& proc_root) {
    std::vector<pid_t> pids;
    DIR* dir = ::opendir(proc_root.c_str());
    if (dir == nullptr) return pids;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
    ::closedir(dir);
    std::sort(pids.begin(), pids.end());
    return pids;
}

// Base name of /proc/<pid>/exe; empty when it cannot be read (another user's
// process without the rights, a kernel thread, a process that just ended).
std::string ExecutableName(const std::string& proc_root, pid_t pid) {
    char target[4096];
    const std::string link = proc_root + "/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return {};
    std::string path(target, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";  // binary replaced while running
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted))
        path.resize(path.size() - kDeleted.size());
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the process blocks SIGUSR1 (its SigBlk in /proc/<pid>/status), as a copy
// does from the first line of its main(): only then does the notice reach the copy's
// signal thread instead of ending it by the signal's default action.
bool BlocksNotice(pid_t pid, const std::string& proc_root) {
    std::ifstream status(proc_root + "/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("SigBlk:")) continue;
        const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
        return (mask >> (SIGUSR1 - 1) & 1) != 0;
    }
    return false;
}

}  // namespace

int CountProcessesByName(const std::string& name, const std::string& proc_root) {
    int count = 0;
    for (pid_t pid : ListPids(proc_root)) {
        if (ExecutableName(proc_root, pid) == name) ++count;
    }
    return count;
}

pid_t FindProcessId(const std::string& name, pid_t except, const std::string& proc_root) {
    for (pid_t pid : ListPids(proc_root)) {
        if (pid != except && ExecutableName(proc_root, pid) == name) return pid;
    }
    return 0;
}

bool TerminateProcessById(pid_t pid) {
    return pid > 0 && ::kill(pid, SIGKILL) == 0;
}

bool ProcessEnded(pid_t pid, const std::string& proc_root) {
    std::ifstream stat(proc_root + "/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!stat || !std::getline(stat, text)) return true;
    // "pid (name) S ...": the state follows the last ')' (a name may hold one).
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos || paren + 2 >= text.size()) return true;
    const char state = text[paren + 2];
    return state == 'Z' || state == 'X' || state == 'x';
}

pid_t FlockHolder(const std::string& path, const std::string& proc_root) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->".
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks(proc_root + "/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, id;
        fields >> number >> kind;
        if (kind != "FLOCK") continue;
        fields >> mode >> access >> pid >> id;
        if (id == wanted && !pid.empty() &&
            pid.find_first_not_of("0123456789") == std::string::npos) {
            return static_cast<pid_t>(std::stol(pid));
        }
    }
    return 0;
}

std::string DescribeProcess(pid_t pid, const std::string& proc_root) {
    if (pid <= 0) return "a process that cannot be named here";
    std::ifstream comm(proc_root + "/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
}

namespace {

// Takes `lock` for the start-up rule: at once, or after saying who holds it and
// waiting for it. False when it was not let go within `limit_ms`.
bool TakeLockForStartUp(const std::vector<pid_t>& pids, FlashLock& lock, Clock& clock,
                        uint64_t limit_ms, std::FILE* err, const std::string& proc_root) {
    if (lock.TryAcquire()) return true;
    std::string list;
    for (const pid_t pid : pids) list += (list.empty() ? "" : ", ") + std::to_string(pid);
    const int seconds = static_cast<int>(limit_ms / 1000);
    // A holder that cannot be named (another PID namespace) counts as a copy when
    // copies run.
    const pid_t holder = FlockHolder(lock.path(), proc_root);
    const bool held_by_copy =
        (holder == 0 && !pids.empty()) || std::find(pids.begin(), pids.end(), holder) != pids.end();
    const std::string who = DescribeProcess(holder, proc_root);
    if (held_by_copy) {
        std::fprintf(err, kWaitingForOtherCopyFormat, list.c_str(), seconds);
    } else {
        std::fprintf(err, kLockHeldByOtherFormat, lock.path().c_str(), who.c_str(), seconds);
    }
    std::fputc('\n', err);
    std::fflush(err);
    if (lock.Acquire(clock, limit_ms) == WaitResult::kReady) return true;
    if (held_by_copy) {
        std::fprintf(err, kOtherCopyStillBusyFormat, list.c_str(), seconds);
    } else {
        std::fprintf(err, kLockStillHeldFormat, lock.path().c_str(), who.c_str(), seconds);
    }
    std::fputc('\n', err);
    return false;
}

}  // namespace

OtherCopy EndOtherCopies(const std::vector<pid_t>& pids, FlashLock& lock, Clock& clock,
                         uint64_t limit_ms, std::FILE* err, const std::string& proc_root) {
    if (!TakeLockForStartUp(pids, lock, clock, limit_ms, err, proc_root))
        return OtherCopy::kStillWorking;
    if (pids.empty()) {
        lock.Release();
        return OtherCopy::kNone;
    }
    // Holding the lock, no other copy can start on a flash before it has ended; the
    // lock is let go only once they have all stopped running altogether.
    // A copy still starting (before its main) is not told: it has said nothing yet.
    bool noticed = false;
    for (const pid_t pid : pids) {
        if (BlocksNotice(pid, proc_root)) noticed = ::kill(pid, SIGUSR1) == 0 || noticed;
    }
    const auto all_ended = [&] {
        for (const pid_t pid : pids) {
            if (!ProcessEnded(pid, proc_root)) return false;
        }
        return true;
    };
    if (noticed) PollUntil(clock, kEndedCopyNoticeLimitMs, {}, all_ended, 10);
    for (const pid_t pid : pids) {
        if (!ProcessEnded(pid, proc_root)) TerminateProcessById(pid);
    }
    PollUntil(clock, kEndedCopyGoneLimitMs, {}, all_ended, 10);
    lock.Release();
    return OtherCopy::kEnded;
}

std::optional<std::string> MachineOfProcess(pid_t pid, const std::string& proc_root) {
    std::ifstream environ(proc_root + "/" + std::to_string(pid) + "/environ", std::ios::binary);
    if (!environ) return std::nullopt;
    constexpr std::string_view kSim = "ZEQIO_SIM=";
    std::string entry;
    bool read_any = false;
    while (std::getline(environ, entry, '\0')) {
        read_any = true;
        if (entry.starts_with(kSim)) {
            // A relative value names a folder from that process's working directory.
            return CanonicalMachine(entry.substr(kSim.size()),
                                    proc_root + "/" + std::to_string(pid) + "/cwd");
        }
    }
    // An empty environment reads as nothing: a process that just ended, or a kernel thread.
    if (!read_any) return std::nullopt;
    return std::string();
}

InstanceNames ProgramInstanceNames() {
    return {kProcessName, kSiblingProcessName, CanonicalMachine(SimulatedMachineDir())};
}

OtherCopy TerminateOtherInstances(FlashLock& lock, Clock& clock, std::FILE* err,
                                  const InstanceNames& names, uint64_t limit_ms,
                                  const std::string& proc_root) {
    std::vector<pid_t> others;
    for (const pid_t pid : ListPids(proc_root)) {
        if (pid == ::getpid() || ExecutableName(proc_root, pid) != names.program) continue;
        const std::optional<std::string> machine = MachineOfProcess(pid, proc_root);
        if (machine.has_value() && *machine != names.machine) continue;
        others.push_back(pid);
    }
    const OtherCopy result = EndOtherCopies(others, lock, clock, limit_ms, err, proc_root);
    if (result == OtherCopy::kStillWorking) return result;
    if (CountProcessesByName(names.sibling, proc_root) >= 1) {
        TerminateProcessById(FindProcessId(names.sibling, ::getpid(), proc_root));
    }
    return result;
}

}  // namespace zeq
