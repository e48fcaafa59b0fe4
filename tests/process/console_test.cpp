// The tool on a Linux console: LF line ends and no closing pause for the console
// jobs, slash options only where an option can stand (a value keeps its own
// slashes), words that are no option named on standard error, and the progress of
// an update on a terminal only.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/process/tool_fixtures.h"
#include "tests/process/tool_run.h"

namespace {

using zeq::test::ToolFolder;
using zeq::test::ToolResult;

std::string Machine(int controllers) { return zeq::test::MachineJson({.controllers = controllers}); }

TEST(Console, TheConsoleJobsPrintLinuxLineEndsAndEndWithoutAPause) {
    const ToolFolder folder(Machine(2));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/D"}, {"/T", "XXXXXX_XX_XX_XX"}}) {
        SCOPED_TRACE(args[0]);
        const auto start = std::chrono::steady_clock::now();
        const ToolResult r = folder.Run(args);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_NE(r.out.find("Target Host[1] > Bus:0x02 Device:0x00 Function:0x00\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find('\r'), std::string::npos);
        EXPECT_EQ(r.err.find('\r'), std::string::npos);  // the message area's lines
        // A regression guard only: the pause was 3.5 s; the work itself takes a fraction
        // of a second (bench/app/show_version_bench measures it).
        EXPECT_LT(seconds, 2.0);
    }
}

}  // namespace
