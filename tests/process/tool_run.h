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
// of tests running in parallel; the one test of that rule uses the real name.
inline constexpr const char* kTestExecutableName = "742XRTORVELIN-under-test";

class ToolFolder {
public:
    // A program folder with the tool in it and a machine directory (machine.json).
    explicit ToolFolder(const std::string& machine_json, const std::string& exe_name = kTestExecutableName);

    const std::string& dir() const { return program_.path(); }
    std::string file(const std::string& name) const { return program_.file(name); }
    std::string machine_file(const std::string& name) const { return machine_.file(name); }
    void Write(const std::string& name, const std::string& bytes) const;

    // Runs the tool with these arguments (no shell in between), stdin from `input`.
    ToolResult Run(const std::vector<std::string>& args, const std::string& input = "") const;
    // Starts the tool and returns at once; the caller waits for (or ends) the process.
    pid_t Start(const std::vector<std::string>& args, const std::string& tag) const;

private:
    std::string exe_name_;
    TempDir program_;
    TempDir machine_;
};

}  // namespace zeq::test
