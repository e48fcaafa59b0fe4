// The tool as a process on simulated machines: console jobs, option handling,
// automatic updates, restrictions, restart requests and exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "settings/ini.h"
#include "tests/process/tool_fixtures.h"
#include "tests/process/tool_run.h"

namespace {

using zeq::test::kBanner;
using zeq::test::ReadFileBytes;
using zeq::test::ToolFolder;
using zeq::test::ToolResult;

// Every image in these tests carries the default version, so the listings and restrictions below
// all expect 130115_00_02_07.
std::string Image() {
    return zeq::test::ImageBytes();
}

// Controllers on buses 1.. with MX25L4006E flashes in flash<i>.bin; controller
// `without_flash` has none.
std::string Machine(int controllers, int without_flash = -1) {
    // The other shape fields keep their defaults: part MX25L4006E, instant timing and no grant
    // delays.
    return zeq::test::MachineJson({.controllers = controllers, .without_flash = without_flash});
}

// folder_ stays null until Use, or a test's own make_unique, builds it; every helper dereferences
// it, so that has to come first.
class Tool : public testing::Test {
  protected:
    void Use(int controllers, int without_flash = -1) {
        folder_ = std::make_unique<ToolFolder>(Machine(controllers, without_flash));
    }
    void FlashWithImage(int index) {
        const std::string image = Image();
        // Pads the image with 0xFF to 512 KiB, the same length and fill that the failure cases
        // expect an unwritten flash to read as.
        zeq::test::WriteFileBytes(folder_->machine_file("flash" + std::to_string(index) + ".bin"),
                                  image + std::string(512 * 1024 - image.size(), '\xFF'));
    }
    void UpdateSettings(const std::function<void(zeq::CIni&)>& edit = {}) {
        // On failure ASSERT_TRUE returns only from this helper; gtest records the failure and the
        // calling test goes on.
        ASSERT_TRUE(zeq::test::SaveUpdateSettings(folder_->file("742XRTORVELIN.ini"), edit));
    }
    std::string Flash(int index) {
        return ReadFileBytes(folder_->machine_file("flash" + std::to_string(index) + ".bin"));
    }
    // Compares only a prefix as long as the image, so the padding and anything after it are
    // ignored.
    bool FlashHoldsImage(int index) { return Flash(index).substr(0, Image().size()) == Image(); }

    std::unique_ptr<ToolFolder> folder_;
};

// Controller 1's flash is never written, so its version reads NA; the buses follow MachineJson's
// i+1 and the SSIDs follow 2A0<i>.
TEST_F(Tool, ShowVersionListsEveryControllerAndExitsZero) {
    Use(2);
    FlashWithImage(0);
    const ToolResult r = folder_->Run({"/D"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out,
              kBanner +
                  "Target Host[0] > Bus:0x01 Device:0x00 Function:0x00\nSSID-->2A00 / SVID-->1D42\n"
                  "Version-->130115_00_02_07\n\n"
                  "Target Host[1] > Bus:0x02 Device:0x00 Function:0x00\nSSID-->2A01 / SVID-->1D42\n"
                  "Version-->NA\n\n");
}

TEST_F(Tool, ConsoleJobsWithoutControllersExitWithNoController) {
    Use(0);
    ToolResult r = folder_->Run({"/d"});
    // With no controllers both the listing and the compare exit 252, each with its own message.
    EXPECT_EQ(r.exit_status, 252);
    EXPECT_EQ(r.out, kBanner + "Device Not Found !!\n");
    r = folder_->Run({"/T", "1.0"});
    EXPECT_EQ(r.exit_status, 252);
    EXPECT_EQ(r.out, kBanner + "Input Version is 1.0 \nDeviceNot Found!!\n\n\n");
}

TEST_F(Tool, CompareMatchesAWildcardPatternInAnyCase) {
    Use(1);
    FlashWithImage(0);
    // The pattern is echoed in uppercase, and its XX positions match the image's 15.
    const ToolResult r = folder_->Run({"/t", "1301xx_00_02_07"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(
        r.out,
        kBanner +
            "Input Version is 1301XX_00_02_07 \n"
            "Target Host[0] > Bus:0x01 Device:0x00 Function:0x00\nVersion-->130115_00_02_07\n\n"
            "PASS!!\n\n\n");
}

TEST_F(Tool, CompareTakesTheRestOfTheLineAndFailsWithVersionMismatch) {
    Use(2);
    FlashWithImage(0);
    FlashWithImage(1);
    // Everything after /T, /L 2.0 included, is taken as the version text; the first mismatch ends
    // the compare with 254.
    const ToolResult r = folder_->Run({"/T", "1.0", "/L", "2.0"});
    EXPECT_EQ(r.exit_status, 254);
    EXPECT_EQ(
        r.out,
        kBanner +
            "Input Version is 1.0 /L 2.0 \n"
            "Target Host[0] > Bus:0x01 Device:0x00 Function:0x00\nVersion-->130115_00_02_07\n\n"
            "FAIL!!\n\n\n");  // the second controller is not compared
}

TEST_F(Tool, ATabBetweenOptionAndValueCountsAsNothing) {
    Use(1);
    FlashWithImage(0);
    // Option and value come as one argument joined by a tab; exit 0 shows that the tab was dropped
    // and the version matched.
    EXPECT_EQ(folder_->Run({"/T\t130115_00_02_07"}).exit_status, 0);
}

TEST_F(Tool, ASubsystemFilterWithADInsideIsOnlyAFilter) {
    Use(1);
    // The "/D" inside the value is part of it: no listing; /I alone goes on to the
    // dialog, which cannot be shown here.
    const ToolResult r = folder_->Run({"/I", "1D42/D0A0"});
    // 255 is the status these tests expect whenever a run would need an operator and there is no
    // display.
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_NE(r.err.find("would wait for an operator"), std::string::npos) << r.err;
}

TEST_F(Tool, HelpWinsAndExitsZero) {
    Use(1);
    // The /? inside the /T value is enough for help; /A in front of it runs no update.
    const ToolResult r = folder_->Run({"/A", "/T", "x/?"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 tests whether err starts with the usage text.
    EXPECT_EQ(r.err.rfind("742xRTORVELIN.exe Ver 2.5.3.2\nUsage: 742xRTORVELIN  [/? |  /A | /D | "
                          "/F | /I | /L | /T ] \n",
                          0),
              0u);
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    EXPECT_FALSE(FlashHoldsImage(0));
}

TEST_F(Tool, AValueOptionWithoutValueExitsWithInvalid) {
    Use(1);
    const ToolResult r = folder_->Run({"/T"});
    // A value option with nothing after it exits 246, and the request for the value is the only
    // thing on standard error.
    EXPECT_EQ(r.exit_status, 246);
    EXPECT_EQ(r.err, "Please Input Version!!\n");
}

TEST_F(Tool, AutomaticUpdateWritesEveryControllerAndTheLog) {
    Use(3);
    UpdateSettings();
    folder_->Write("firmware.rom", Image());
    // All three controllers are written from one firmware.rom, and exactly one .log file results.
    const ToolResult r = folder_->Run({"/A"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "");  // /A detaches the console
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(FlashHoldsImage(i)) << i;
    EXPECT_NE(r.err.find("Update SPI flash ROM......PASS!!!"), std::string::npos);
    // Standard error is a file here: no progress lines, only the message area's.
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    EXPECT_EQ(r.err.find("dev 0: erase"), std::string::npos);
    EXPECT_EQ(folder_->LogFiles(), 1);
}

// Each row names the file to drop beside the tool (nullptr for none), whether to flip one byte of
// it, and the expected status and standard-error fragment; name also becomes the test's suffix.
struct AutoFailure {
    const char* name;
    const char* image_name;  // nullptr: no image
    bool corrupt;
    int controllers;
    int exit_status;
    const char* stderr_part;
};

class AutomaticRunFails : public Tool, public testing::WithParamInterface<AutoFailure> {};

TEST_P(AutomaticRunFails, WithTheStatusOfTheProblem) {
    const AutoFailure& c = GetParam();
    Use(c.controllers);
    UpdateSettings();
    if (c.image_name != nullptr) {
        std::string image = Image();
        if (c.corrupt) image[0x2400] ^= 0x01;  // option ROM CRC no longer holds
        folder_->Write(c.image_name, image);
    }
    const ToolResult r = folder_->Run({"/A"});
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_NE(r.err.find(c.stderr_part), std::string::npos) << r.err;
    // Every failure case must leave each flash as 512 KiB of 0xFF, which is what an unwritten
    // simulated flash is expected to read as.
    for (int i = 0; i < c.controllers; ++i) EXPECT_EQ(Flash(i), std::string(512 * 1024, '\xFF'));
}

// NoController keeps a valid image present, so that only the missing controller can cause its
// failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutomaticRunFails,
    testing::Values(AutoFailure{"NoImage", nullptr, false, 1, 251, "Can't Find Firmware file !\n"},
                    AutoFailure{"MixedCaseExtension", "image.Rom", false, 1, 251,
                                "Can't Find Firmware file !\n"},
                    AutoFailure{"InvalidImage", "bad.rom", true, 1, 246, "is not valid"},
                    AutoFailure{"NoController", "good.ROM", false, 0, 252,
                                "NO ZEQ742X/R SATA Controller Device\n"}),
    [](const testing::TestParamInfo<AutoFailure>& p) { return std::string(p.param.name); });

TEST_F(Tool, SubsystemRestrictionUpdatesOnlyTheMatchingController) {
    Use(2);
    UpdateSettings();
    folder_->Write("firmware.rom", Image());
    // The filter is given in lowercase and still matches 1D42/2A01; controller 0 is refused and
    // left unwritten, which makes the run exit 255.
    const ToolResult r = folder_->Run({"/A", "/I", "1d42/2a01"});
    EXPECT_EQ(r.exit_status, 255);  // one controller was refused: the run did not fully pass
    EXPECT_FALSE(FlashHoldsImage(0));
    EXPECT_TRUE(FlashHoldsImage(1));
    EXPECT_NE(
        r.err.find("Your Host Device [0]of SSID SVID is not matched, Firmware Upgrade Failed!!!"),
        std::string::npos);
}

TEST_F(Tool, VersionRestrictionSkipsOtherVersionsButUpdatesUnreadableOnes) {
    Use(2);
    FlashWithImage(0);  // 130115_00_02_07; controller 1 is blank ("NA")
    UpdateSettings();
    folder_->Write("firmware.rom", Image());
    // Controller 0's version does not match the 1201 pattern, so it is skipped; controller 1 has
    // no readable version and is updated anyway.
    const ToolResult r = folder_->Run({"/A", "/L", "1201XX_00_02_07"});
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(FlashHoldsImage(1));
    EXPECT_NE(
        r.err.find("Your Host Device [0] of FW version is not matched, Firmware Upgrade Failed!!!"),
        std::string::npos);
}

TEST_F(Tool, RestartAfterAFullyPassingUpdate) {
    Use(1);
    UpdateSettings();
    folder_->Write("firmware.rom", Image());
    // The simulated machine records the restart request in restart.log in its machine directory; a
    // full pass with /F asks for a restart in 8 s.
    EXPECT_EQ(folder_->Run({"/A", "/F"}).exit_status, 0);
    EXPECT_EQ(ReadFileBytes(folder_->machine_file("restart.log")),
              "restart in 8 s: Please wait to restart your computer....\n");
}

TEST_F(Tool, SilentRestartAndNothingPrinted) {
    Use(1);
    UpdateSettings();
    folder_->Write("firmware.rom", Image());
    // Adding /S empties both output streams and turns the delayed restart into an immediate one.
    const ToolResult r = folder_->Run({"/A", "/F", "/S"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileBytes(folder_->machine_file("restart.log")), "restart now\n");
}

// /S does not silence the serial-number entry: without a display it reads standard
// input (here a scanner that ends its entries with CR alone), and says which
// controller it asks for.
TEST_F(Tool, SilentAutomaticRunWithBarCodeEntryReadsTheSerialFromStandardInput) {
    Use(1);
    UpdateSettings([](zeq::CIni& ini) {
        ini.serialnumber_enable = 1;
        ini.BarCode_enable = 1;
    });
    folder_->Write("firmware.rom", Image());
    // A refused entry (too short), then the one taken.
    const ToolResult r = folder_->Run({"/A", "/S"}, "12\r0123456789ab\r");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // The test reads the stamped serial at 0x314: the 12 digits in uppercase, followed by a NUL.
    EXPECT_EQ(Flash(0).substr(0x314, 13), std::string("0123456789AB") + '\0');
    const std::string prompt =
        "Serial Number Entering for the 1st device (slot 0, PCI bus 01, device 00, function 00): "
        "type or scan at least "
        "12 hexadecimal digits, then Enter\n";
    EXPECT_EQ(r.err, prompt + prompt);
}

// Four boards whose SPI grants come after different delays, several runs: the prompts
// come in slot order every time, and each board gets the label scanned after its own
// prompt. Binary data on the input is refused, not stamped.
TEST_F(Tool, BarCodeEntriesAreAskedAndStampedInSlotOrder) {
    // Each row gives every controller its own number of reads before its grant shows, so an order
    // taken from grant timing would differ from slot order.
    const std::vector<std::vector<int>> delays = {
        {600, 0, 300, 0}, {0, 400, 0, 800}, {900, 600, 300, 0}};
    for (const auto& d : delays) {
        SCOPED_TRACE(testing::Message() << d[0] << " " << d[1] << " " << d[2] << " " << d[3]);
        // A fresh folder for each delay set, built directly so grant_delay_reads can be passed;
        // the two runs inside share the flashes, so run 1 overwrites run 0's labels.
        folder_ = std::make_unique<ToolFolder>(
            zeq::test::MachineJson({.controllers = 4, .grant_delay_reads = d}));
        UpdateSettings([](zeq::CIni& ini) {
            ini.serialnumber_enable = 1;
            ini.BarCode_enable = 1;
        });
        folder_->Write("firmware.rom", Image());
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            std::string input;
            for (int s = 0; s < 4; ++s) {
                if (s == 2)
                    input += std::string(
                        "\x01\x02"
                        "0123456789abcdef\xff\n",
                        20);  // garbage before slot 2's label
                // Each label is A<run>B00000000<slot>, exactly 12 characters, so both runs stamp
                // different values and a label left from run 0 would show.
                input += "A" + std::to_string(run) + "B00000000" + std::to_string(s) + "\n";
            }
            const ToolResult r = folder_->Run({"/A", "/S"}, input);
            EXPECT_EQ(r.exit_status, 0) << r.err;
            std::vector<int> prompted;
            for (size_t at = r.err.find("Serial Number Entering for the "); at != std::string::npos;
                 at = r.err.find("Serial Number Entering for the ", at + 1)) {
                // The character after the fixed text is the ordinal's first digit (1st, 2nd, …),
                // so subtracting '1' gives the slot index; this holds for slots 0 to 8.
                prompted.push_back(
                    r.err[at + std::string("Serial Number Entering for the ").size()] - '1');
            }
            EXPECT_EQ(prompted, (std::vector<int>{0, 1, 2, 2, 3})) << r.err;  // slot 2 asked again
            EXPECT_NE(r.err.find("entry refused: it holds control characters"), std::string::npos)
                << r.err;
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(Flash(s).substr(0x314, 13),
                          "A" + std::to_string(run) + "B00000000" + std::to_string(s) + '\0')
                    << s;
            }
        }
    }
}

TEST_F(Tool, NoRestartWhenAControllerFails) {
    Use(2, /*without_flash=*/1);
    UpdateSettings();
    folder_->Write("firmware.rom", Image());
    // Controller 1 has no flash, so its failure gives 255 and no restart is requested, even though
    // controller 0 was updated.
    EXPECT_EQ(folder_->Run({"/A", "/F"}).exit_status, 255);
    EXPECT_TRUE(FlashHoldsImage(0));
    EXPECT_FALSE(std::filesystem::exists(folder_->machine_file("restart.log")));
}

#ifdef ZEQ_TOOL_HAS_WINDOWS
// With a display the automatic run shows its window (/S: none) and still ends by
// itself, with the same flashes, log and exit status as without one.
TEST_F(Tool, WithADisplayAnAutomaticRunEndsByItself) {
    struct Case {
        std::vector<std::string> args;
        int without_flash;
        int exit_status;
    };
    const Case cases[] = {
        {{"/A"}, -1, 0},
        {{"/A", "/S"}, -1, 0},
        {{"/A"}, 1, 255},
        {{"/A", "/S"}, 1, 255},
    };
    // Use rebuilds the folder for every case, so ShowWindowsOffscreen must be called again after
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + " without flash " +
                     std::to_string(c.without_flash));
        Use(2, c.without_flash);
        folder_->ShowWindowsOffscreen();
        UpdateSettings();
        folder_->Write("firmware.rom", Image());
        const ToolResult r = folder_->Run(c.args);
        EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
        EXPECT_TRUE(FlashHoldsImage(0));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(folder_->LogFiles(), 1);
    }
}
#endif

// /S without an automatic run has nothing to do and nobody to see it: it says once,
// on standard error, that it waits hidden until ended, in either face.
TEST_F(Tool, SilentAloneSaysItWaitsHiddenUntilEnded) {
    Use(1);
    for (const bool windows : {false, true}) {
#ifndef ZEQ_TOOL_HAS_WINDOWS
        if (windows) continue;
#endif
        SCOPED_TRACE(windows ? "windows" : "headless");
        if (windows) folder_->ShowWindowsOffscreen();
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        // Output goes into a pipe because the tool never ends here by itself; reading stops once
        // the message's end has arrived or the pipe closes.
        const pid_t pid = folder_->Start({"/S"}, "", fds[1]);
        ::close(fds[1]);
        std::string err;
        for (char c;
             err.find("until it is ended") == std::string::npos && ::read(fds[0], &c, 1) == 1;)
            err += c;
        ::kill(pid, SIGKILL);  // our own child: it would wait for ever
        ::close(fds[0]);
        // Reaps the killed process; its status is not checked.
        zeq::test::WaitBounded(pid);
        EXPECT_NE(err.find("742xRTORVELIN: /S without /A: no job runs; the program waits, hidden, "
                           "until it is ended"),
                  std::string::npos)
            << err;
    }
}

TEST_F(Tool, WithoutADisplayARunThatWouldWaitForAnOperatorEnds) {
    Use(1);
    // No options; only /F.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/F"}}) {
        const ToolResult r = folder_->Run(args);
        EXPECT_EQ(r.exit_status, 255) << args.size();
        EXPECT_NE(r.err.find("would wait for an operator in the production dialog"),
                  std::string::npos);
    }
}

}  // namespace

namespace {

TEST_F(Tool, ASettingsFileOfVersion23RunsTheAutomaticUpdateWithoutOptions) {
    Use(1);
    UpdateSettings([](zeq::CIni& ini) { ini.ver = 23; });
    folder_->Write("firmware.rom", Image());
    // With a version 23 settings file saved, a run with no options at all updates the flash and
    // exits 0.
    const ToolResult r = folder_->Run({});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(FlashHoldsImage(0));
}

}  // namespace
