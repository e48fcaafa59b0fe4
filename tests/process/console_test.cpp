// The tool on a Linux console: LF line ends and no closing pause for the console
// jobs, slash options only where an option can stand (a value keeps its own
// slashes), words that are no option named on standard error, and the progress of
// an update on a terminal only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/ini.h"
#include "tests/process/tool_fixtures.h"
#include "tests/process/tool_run.h"

namespace {

using zeq::test::ToolFolder;
using zeq::test::ToolResult;

std::string Machine(int controllers) {
    return zeq::test::MachineJson({.controllers = controllers});
}

void WriteUpdateSettings(const ToolFolder& folder) {
    ASSERT_TRUE(zeq::test::SaveUpdateSettings(folder.file("742XRTORVELIN.ini")));
}

bool FlashHoldsImage(const ToolFolder& folder, int index) {
    const std::string image = zeq::test::ImageBytes();
    return zeq::test::ReadFileBytes(folder.machine_file("flash" + std::to_string(index) + ".bin"))
               .substr(0, image.size()) == image;
}

TEST(Console, TheConsoleJobsPrintLinuxLineEndsAndEndWithoutAPause) {
    const ToolFolder folder(Machine(2));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/D"}, {"/T", "XXXXXX_XX_XX_XX"}}) {
        SCOPED_TRACE(args[0]);
        const auto start = std::chrono::steady_clock::now();
        const ToolResult r = folder.Run(args);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_NE(r.out.find("Target Host[1] > Bus:0x02 Device:0x00 Function:0x00\n"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find('\r'), std::string::npos);
        EXPECT_EQ(r.err.find('\r'), std::string::npos);  // the message area's lines
        // A regression guard only: the pause was 3.5 s; the work itself takes a fraction
        // of a second (bench/app/show_version_bench measures it).
        EXPECT_LT(seconds, 2.0);
    }
}

TEST(Console, OptionsStandOnlyWhereAnOptionCanStandAndTheRestIsNamed) {
    struct Case {
        std::vector<std::string> args;
        int exit_status;
        const char* out_part;       // nullptr: nothing on standard output besides the banner
        const char* err;            // how standard error begins (the message area's lines follow)
        const char* err_also = "";  // a line it holds somewhere (among the start-up scan's lines)
    };
    const Case cases[] = {
        {{"/x/D"}, 0, "Target Host[0]", "742xRTORVELIN: ignored: /x\n"},
        {{"/x/?"}, 0, nullptr, "742xRTORVELIN.exe Ver 2.5.3.2\nUsage: "},
        {{"--foo"},
         255,
         nullptr,
         "742xRTORVELIN: ignored: --foo\n",
         "\n742xRTORVELIN: ZEQ_HEADLESS=1: "},
        {{"/D", "--foo", "bar"},
         0,
         "Target Host[0]",
         "742xRTORVELIN: ignored: --foo\n742xRTORVELIN: ignored: bar\n"},
    };
    const ToolFolder folder(Machine(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolResult r = folder.Run(c.args);
        EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
        if (c.out_part != nullptr) {
            EXPECT_NE(r.out.find(c.out_part), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out.find("Target Host"), std::string::npos) << r.out;
        }
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.err_also), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("ignored: ", std::string(c.err).size()), std::string::npos) << r.err;
    }
}

// An SSID that begins with F (or A, D) can be filtered: the slash of the value is no
// option, so /F does not turn on the restart and the matching controller is updated.
TEST(Console, ASubsystemFilterKeepsItsOwnSlash) {
    const std::string machine = R"({ "controllers": [
        { "bus": 1, "device": 0, "function": 0, "device_id": "0x0742", "subsystem_vendor_id": "0x1D42",
          "subsystem_id": "0xF00D", "flash": { "part": "MX25L4006E", "timing": "instant", "contents": "flash0.bin" } },
        { "bus": 2, "device": 0, "function": 0, "device_id": "0x0742", "subsystem_vendor_id": "0x1D42",
          "subsystem_id": "0xD005", "flash": { "part": "MX25L4006E", "timing": "instant", "contents": "flash1.bin" } }] })";
    const ToolFolder folder(machine);
    WriteUpdateSettings(folder);
    folder.Write("firmware.rom", zeq::test::ImageBytes());
    const ToolResult r = folder.Run({"/A", "/I", "1D42/F00D"});
    EXPECT_EQ(r.exit_status, 255) << r.err;  // the other controller was refused
    EXPECT_TRUE(FlashHoldsImage(folder, 0));
    EXPECT_FALSE(FlashHoldsImage(folder, 1));
    EXPECT_FALSE(std::filesystem::exists(folder.machine_file("restart.log")));
    EXPECT_EQ(r.err.find("ignored"), std::string::npos) << r.err;
}

TEST(Console, OptionsJoinedWithoutBlanksStillCount) {
    const ToolFolder folder(Machine(1));
    WriteUpdateSettings(folder);
    folder.Write("firmware.rom", zeq::test::ImageBytes());
    const ToolResult r = folder.Run({"/A/S"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");  // silent
    EXPECT_TRUE(FlashHoldsImage(folder, 0));
}

// A pseudo-terminal in raw mode (no output processing), as standard output and error.
struct Terminal {
    Terminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (slave >= 0 && ::tcgetattr(slave, &mode) == 0) {
            ::cfmakeraw(&mode);
            ::tcsetattr(slave, TCSANOW, &mode);
        }
    }
    ~Terminal() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    // Everything written until the last writer has gone (at most 60 s).
    std::string ReadAll() {
        ::close(slave);
        slave = -1;
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // EIO: no writer left
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }
    int master = -1;
    int slave = -1;
};

TEST(Console, AnUpdateShowsItsStepsOnATerminalOnlyAndNotWhenSilent) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "/A /S" : "/A");
        const ToolFolder folder(Machine(1));
        WriteUpdateSettings(folder);
        folder.Write("firmware.rom", zeq::test::ImageBytes());
        Terminal terminal;
        ASSERT_GE(terminal.slave, 0);
        std::vector<std::string> args{"/A"};
        if (silent) args.push_back("/S");
        const pid_t pid = folder.Start(args, "", terminal.slave);
        const std::string shown = terminal.ReadAll();
        EXPECT_EQ(zeq::test::WaitBounded(pid), 0) << shown;
        if (silent) {
            EXPECT_EQ(shown, "");
            continue;
        }
        // A rewrite may replace another of its step while the terminal is busy: each
        // step's last one is always shown.
        for (const char* part : {"\rdev 0: erase       100%", "\rdev 0: blank check 100%",
                                 "\rdev 0: program     100%", "\rdev 0: verify      100%\n"}) {
            EXPECT_NE(shown.find(part), std::string::npos) << part << "\n" << shown;
        }
        // The message area's lines are all there, each on a line of its own.
        EXPECT_NE(shown.find("\nFind a SPI flash ROM: MX25L4006E, Capacity = 512 Kbytes\n"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("\nUpdate SPI flash ROM......PASS!!!\n"), std::string::npos) << shown;
    }
}

}  // namespace

namespace {

// Of the jobs /A, /D and /T only the first given runs; each other one is named.
TEST(Console, OfTwoJobsTheFirstRunsAndTheOtherIsNamed) {
    struct Case {
        std::vector<std::string> args;
        int exit_status;
        const char* out_part;  // on standard output
        const char* err_part;
    };
    const Case cases[] = {
        {{"/D", "/A"}, 0, "Target Host[0] > Bus:0x01", "/A dropped: /D comes first and runs alone"},
        {{"/D", "/T", "1"}, 0, "Version-->", "/T dropped: /D comes first and runs alone"},
        {{"/T", "NA", "/D"}, 0, "PASS!!", "/D dropped: /T comes first and runs alone"},
    };
    const ToolFolder folder(Machine(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const ToolResult r = folder.Run(c.args);
        EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
        EXPECT_NE(r.out.find(c.out_part), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("no display"), std::string::npos) << r.err;
    }
}

// A word echoed as ignored shows control bytes and invalid UTF-8 escaped, never raw.
TEST(Console, IgnoredWordsAreEchoedWithControlBytesEscaped) {
    struct Case {
        std::string word;
        std::string shown;
    };
    const Case cases[] = {
        {"\x1b[2Jclear", "\\x1b[2Jclear"},
        {"bell\x07", "bell\\x07"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},    // valid UTF-8 stays
        {"bad\xff\xc3", "bad\\xff\\xc3"},  // invalid bytes, a cut sequence
        {"c1\xc2\x9b"
         "31m",
         "c1\\xc2\\x9b31m"},                  // the 8-bit CSI as UTF-8
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
    };
    const ToolFolder folder(Machine(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const ToolResult r = folder.Run({"/D", c.word});
        EXPECT_NE(r.err.find("ignored: " + c.shown + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    }
}

}  // namespace
