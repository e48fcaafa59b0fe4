// Running the built 742XRTORVELIN as a user would: from a program folder of its own
// (a copy of the executable and libzeqio.so, with its settings and images beside
// it) on a simulated machine, capturing its output and exit status.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zeq::test {

struct ToolResult {
    int exit_status = -1;  // 0-255, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// The name the tool runs under in the tests. Under its own name, every run would
// end the other running copies of the program (its start-up rule), including those
// of tests running in parallel; the tests of that rule use the real name inside a
// PID namespace of their own, where they see only the copies they started.
inline constexpr const char* kTestExecutableName = "742XRTORVELIN-under-test";
inline constexpr const char* kRealExecutableName = "742XRTORVELIN";

// A run that takes longer is ended by the test (it only ever ends what it started),
// so that a tool that hangs fails its test instead of stopping the suite.
inline constexpr int kRunLimitSeconds = 90;

class ToolFolder {
  public:
    // A program folder with the tool in it and a machine directory (machine.json).
    explicit ToolFolder(const std::string& machine_json,
                        const std::string& exe_name = kTestExecutableName);

    const std::string& dir() const { return program_.path(); }
    const std::string& machine_dir() const { return machine_.path(); }
    std::string file(const std::string& name) const { return program_.file(name); }
    std::string machine_file(const std::string& name) const { return machine_.file(name); }
    std::string exe() const { return program_.file(exe_name_); }
    void Write(const std::string& name, const std::string& bytes) const;
    // How many result logs (*.log) the program folder holds.
    int LogFiles() const;
    // Later runs choose their face as a user's would, on Qt's offscreen platform (a
    // display that needs no server) instead of being told to run headless.
    void ShowWindowsOffscreen() { windows_ = true; }
    // Later runs reach the machine through the hardware backend, on the sysfs tree at
    // `root` (ZEQIO_SYSFS, ZEQIO_SIM unset) instead of the simulated machine directly.
    void UseSysfsTree(const std::string& root) { sysfs_root_ = root; }

    // Runs the tool with these arguments (no shell in between), stdin from `input`.
    ToolResult Run(const std::vector<std::string>& args, const std::string& input = "") const;
    // Runs the tool as another user (uid and gid `id`, no supplementary groups), as an
    // operator without root would run it; the caller makes the folders usable for them.
    ToolResult RunAsUser(unsigned id, const std::vector<std::string>& args) const;
    // Runs the tool with standard output and error into one pipe whose reader reads
    // `lines` lines and then goes away (0: before the tool has written anything).
    ToolResult RunIntoLeavingReader(const std::vector<std::string>& args, int lines) const;
    // Starts the tool and returns at once; the caller waits for (or ends) the process.
    // `out_fd` >= 0: standard output and error go there instead of files.
    pid_t Start(const std::vector<std::string>& args, const std::string& tag,
                int out_fd = -1) const;
    // Runs `bash -c script` in the program folder inside a PID namespace of its own
    // (the shell stays its PID 1), with the tool's environment and "$1" the tool's path.
    ToolResult RunInOwnPidNamespace(const std::string& script) const;

  private:
    std::vector<std::string> Environment() const;
    pid_t Spawn(const std::vector<std::string>& argv, const std::string& tag, int out_fd) const;

    std::string exe_name_;
    bool windows_ = false;
    std::string sysfs_root_;
    TempDir program_;
    TempDir machine_;
};

// Waits for a process this test started, at most kRunLimitSeconds; ends it after
// that. The exit status, or -1 when it did not exit normally.
int WaitBounded(pid_t pid);

}  // namespace zeq::test
