// Other running processes, looked up by the base name of their executable, and
// their termination. The process list is read from /proc, in ascending PID order.
#pragma once

#include <sys/types.h>

#include <string>

namespace zeq {

// Processes whose executable's base name equals `name` exactly (letter case
// included); 0 when the list cannot be read. `proc_root` is "/proc" outside tests.
int CountProcessesByName(const std::string& name, const std::string& proc_root = "/proc");

// The first such process other than `except` (0: none excepted); 0 when none.
pid_t FindProcessId(const std::string& name, pid_t except = 0, const std::string& proc_root = "/proc");

// Ends the process at once (SIGKILL). False when it cannot be signalled.
bool TerminateProcessById(pid_t pid);

// Start-up rule: with two or more copies of this program running, end one of the
// others (never this one); then end a running copy of the sibling tool.
void TerminateOtherInstances(const std::string& proc_root = "/proc");

}  // namespace zeq
