// The failed-controllers line: one line whatever the serial holds, the controllers in
// slot order, and nothing when every controller passed.
#include "ops/run_failure_summary.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zeq::ControllerOutcome;
using zeq::ControllerResult;

// Each case pairs a raw serial with its expected quoted form, and the same serial is then put into
// a failed controller's record so that the whole line is checked, not only the quoting helper.
TEST(FailedControllersLine, QuotesASerialSoThatTheLineStaysOneLine) {
    struct Case {
        std::string serial;
        const char* quoted;
    };
    // The cases show the quoting rules: a quote or backslash gets a backslash before it, CR, LF
    // and tab become \r, \n and \t, other bytes outside printable ASCII (NUL, 0x7F, 0xC3, 0xA9)
    // become \x with two upper-case hex digits, and printable text such as %s passes unchanged;
    // the length 6 keeps the embedded NUL in the string.
    const Case cases[] = {
        {"0123456789AB", "0123456789AB"},
        {"WD \"A\" \\ 1", "WD \\\"A\\\" \\\\ 1"},
        {"AB\r\nFAIL: Controller 1", "AB\\r\\nFAIL: Controller 1"},
        {"%s%n\t7", "%s%n\\t7"},
        {std::string("A\0B\x7f\xc3\xa9", 6), "A\\x00B\\x7F\\xC3\\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zeq::QuotedForMessageLine(c.serial), c.quoted);
        const std::vector<ControllerResult> results = {{.slot = 2,
                                                        .bus = 3,
                                                        .device = 0,
                                                        .function = 1,
                                                        .outcome = ControllerOutcome::kCheckFailed,
                                                        .serial = c.serial}};
        const std::string line = zeq::FailedControllersLine(results);
        // Slot 2 is printed as is, bus 3 and function 1 as two-digit numbers 03 and 01, the serial
        // in quotes, and kCheckFailed as "check failed".
        EXPECT_EQ(line,
                  std::string("FAIL: Controller 2 (PCI bus 03, device 00, function 01, serial \"") +
                      c.quoted + "\"): check failed");
        // The length 3 puts NUL in the searched set; a raw CR LF in a serial would otherwise start
        // what reads as a second FAIL line.
        EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
    }
}

TEST(FailedControllersLine, NamesOnlyTheControllersThatDidNotPass) {
    std::vector<ControllerResult> results(4);
    for (int s = 0; s < 4; ++s) {
        results[static_cast<size_t>(s)] = {.slot = s,
                                           .bus = 10 + s,
                                           .passed = true,
                                           .outcome = ControllerOutcome::kPassed,
                                           .serial = {}};
    }
    // With every controller passed the result is an empty string, not a FAIL prefix with nothing
    // after it.
    EXPECT_EQ(zeq::FailedControllersLine(results), "");
    results[1] = {.slot = 1, .bus = 11, .outcome = ControllerOutcome::kNotSelected, .serial = {}};
    results[3] = {.slot = 3,
                  .bus = 13,
                  .device = 31,
                  .function = 7,
                  .outcome = ControllerOutcome::kRunning,
                  .serial = {}};
    // Only the first entry carries the "FAIL: " prefix, later ones follow "; ", an empty serial
    // drops the serial part, kNotSelected reads "not selected", kRunning reads "did not finish",
    // and the two passed slots are left out.
    EXPECT_EQ(zeq::FailedControllersLine(results),
              "FAIL: Controller 1 (PCI bus 11, device 00, function 00): not selected;"
              " Controller 3 (PCI bus 13, device 31, function 07): did not finish");
}

}  // namespace
