// Other running processes, looked up by the base name of their executable, and
// their termination. The process list is read from /proc, in ascending PID order.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "ops/job_flash_lock.h"

namespace zeq {

// Processes whose executable's base name equals `name` exactly (letter case
// included); 0 when the list cannot be read. `proc_root` is "/proc" outside tests.
int CountProcessesByName(const std::string& name, const std::string& proc_root = "/proc");

// The first such process other than `except` (0: none excepted); 0 when none.
pid_t FindProcessId(const std::string& name, pid_t except = 0,
                    const std::string& proc_root = "/proc");

// Ends the process at once (SIGKILL). False when it cannot be signalled.
bool TerminateProcessById(pid_t pid);

// Whether the process has ended (gone, or a zombie waiting for its parent).
bool ProcessEnded(pid_t pid, const std::string& proc_root = "/proc");

// The process that holds the flock on `path`, from the kernel's lock list
// (`proc_root`/locks); 0 when none is listed (free, or held from another PID namespace).
pid_t FlockHolder(const std::string& path, const std::string& proc_root = "/proc");

// "process 1234 (name)", or "a process that cannot be named here" for 0.
std::string DescribeProcess(pid_t pid, const std::string& proc_root = "/proc");

// What the start-up rule did about another running copy.
enum class OtherCopy {
    kNone,          // no other copy was running
    kEnded,         // the other copy was ended
    kStillWorking,  // it (or whoever held the lock) kept the lock past the limit
};

// A copy's job lets go of the flashes by its own time limit, and ends soon after.
inline constexpr uint64_t kOtherCopyWaitLimitMs = 210'000;
// An ended copy is first sent SIGUSR1, so that it can say why it ends; one that has
// not ended by then (its console may have stopped taking output) gets SIGKILL.
inline constexpr uint64_t kEndedCopyNoticeLimitMs = 3000;
// A process ended by SIGKILL is gone within milliseconds; this only bounds the wait
// for one that is stuck in the kernel.
inline constexpr uint64_t kEndedCopyGoneLimitMs = 5000;

// Ends `pids`, the other copies of the program, never while one works on a flash or
// has not written its result log yet: first this copy takes `lock` (waiting at most
// `limit_ms` on `clock`, said on `err` at once, naming the holder when it is no copy),
// then ends them all (a notice, then SIGKILL for those still running:
// kEndedCopyNoticeLimitMs), waits for them to be gone and lets the lock go. With
// nothing to end the lock is still taken and let go, so that a process holding it is
// named at once and waited for: kNone, or kStillWorking past the limit.
OtherCopy EndOtherCopies(const std::vector<pid_t>& pids, FlashLock& lock, Clock& clock,
                         uint64_t limit_ms, std::FILE* err, const std::string& proc_root = "/proc");

// The simulated machine a process works on (the ZEQIO_SIM of its environment, "" for
// the hardware), as CanonicalMachine gives it; nothing when its environment cannot be
// read.
std::optional<std::string> MachineOfProcess(pid_t pid, const std::string& proc_root = "/proc");

// What the start-up rule looks for (the tests use names of their own).
struct InstanceNames {
    std::string program;  // this program's executable
    std::string sibling;  // the graphical sibling tool
    std::string machine;  // the machine this copy works on: CanonicalMachine(SimulatedMachineDir())
};
InstanceNames ProgramInstanceNames();

// Start-up rule: end every other copy of this program running on this machine (never
// this one, and never in the middle of a flash write or before its log:
// EndOtherCopies); then end a running copy of the sibling tool. Copies on another
// machine (another simulated machine, or the hardware for a simulated one) reach other
// flashes and take another lock: they are left alone. A copy whose machine cannot be
// told yet counts as this one's. Nothing more is done when the others are left running.
OtherCopy TerminateOtherInstances(FlashLock& lock, Clock& clock, std::FILE* err,
                                  const InstanceNames& names = ProgramInstanceNames(),
                                  uint64_t limit_ms = kOtherCopyWaitLimitMs,
                                  const std::string& proc_root = "/proc");

}  // namespace zeq
