// Runs that cannot do their work end, and say why, instead of hanging or passing:
// a machine whose I/O driver does not load, an automatic run with nothing to do,
// and a reader of the tool's output that goes away.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

const std::string kDriverLine =
    "742xRTORVELIN: the I/O driver could not be loaded, so no controller can be reached\n";

struct DriverCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
};

class AMachineThatDoesNotLoad : public testing::TestWithParam<DriverCase> {};

TEST_P(AMachineThatDoesNotLoad, EndsTheRunWithOneLineAndNoController) {
    const DriverCase& c = GetParam();
    // The machine description is cut off after its first `{`. With it, every case must end 252
    // with the driver line.
    ToolFolder folder(R"({"controllers":[{)");
    folder.Write("firmware.rom", zeq::test::ImageBytes());
    const ToolResult r = folder.Run(c.args);
    EXPECT_EQ(r.exit_status, 252) << r.err;
    // Runs with /A print nothing on stdout. The other modes print the banner followed by their own
    // not-found text, if they have one.
    EXPECT_EQ(r.out, c.out);
    // The library's own line says what is wrong with the machine; then the tool's.
    EXPECT_NE(r.err.find("\n" + kDriverLine), std::string::npos) << r.err;
    // A machine that cannot be reached must not lead to waiting for an operator.
    EXPECT_EQ(r.err.find("would wait for an operator"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AMachineThatDoesNotLoad,
    testing::Values(DriverCase{"Automatic", {"/A"}, ""},
                    DriverCase{"AutomaticAndSilent", {"/A", "/S"}, ""},
                    DriverCase{"SilentAlone", {"/S"}, kBanner},
                    DriverCase{"ShowVersions", {"/D"}, kBanner + "Device Not Found !!\n"},
                    DriverCase{"CompareVersions",
                               {"/T", "1"},
                               kBanner + "Input Version is 1 \nDeviceNot Found!!\n\n\n"}),
    [](const testing::TestParamInfo<DriverCase>& p) { return std::string(p.param.name); });

enum class Settings { kMissing, kDirectory, kReadOnly, kGarbage, kUpdateOff };

struct IdleCase {
    const char* name;
    Settings settings;
    const char* says;  // followed by the settings file's path
};

class AnAutomaticRunWithNothingToDo : public testing::TestWithParam<IdleCase> {};

TEST_P(AnAutomaticRunWithNothingToDo, FailsAndSaysWhichFileAndSetting) {
    const IdleCase& c = GetParam();
    ToolFolder folder(zeq::test::MachineJson({.controllers = 2}));
    folder.Write("firmware.rom", zeq::test::ImageBytes());
    const std::string ini = folder.file("742XRTORVELIN.ini");
    // Version 24 with logging on. `fw_update_enable` keeps its default unless a case sets it, so
    // kUpdateOff saves a file without update enabled.
    zeq::CIni settings;
    settings.ver = 24;
    settings.savelog_enable = 1;
    switch (c.settings) {
        case Settings::kMissing:
            break;
        case Settings::kDirectory:
            // A directory at the settings path, so the path exists but cannot be read as a file.
            std::filesystem::create_directory(ini);
            break;
        case Settings::kGarbage:
            // The length 16 is given explicitly so that the leading control bytes are kept exactly
            // as written.
            folder.Write("742XRTORVELIN.ini", std::string("\x01\x02 not settings\n", 16));
            break;
        case Settings::kReadOnly:
            // Update is enabled here; the file is then made read-only, and the run is still
            // expected to find nothing to do.
            settings.fw_update_enable = 1;
            ASSERT_TRUE(settings.SaveIni(ini));
            ::chmod(ini.c_str(), 0444);
            break;
        case Settings::kUpdateOff:
            ASSERT_TRUE(settings.SaveIni(ini));
            break;
    }
    const ToolResult r = folder.Run({"/A"});
    // Every case ends 255 and names the settings file by its full path after the case's message.
    EXPECT_EQ(r.exit_status, 255) << r.err;
    EXPECT_NE(r.err.find(std::string(c.says) + ini), std::string::npos) << r.err;
    // The first flash must still read as 512 KB of 0xFF after the refused run.
    EXPECT_EQ(ReadFileBytes(folder.machine_file("flash0.bin")), std::string(512 * 1024, '\xFF'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnAutomaticRunWithNothingToDo,
    testing::Values(
        IdleCase{"NoSettingsFile", Settings::kMissing, "Nothing to do: the settings file "},
        IdleCase{"SettingsFileIsADirectory", Settings::kDirectory,
                 "Nothing to do: the settings file "},
        IdleCase{"ReadOnlySettingsFile", Settings::kReadOnly, "Nothing to do: the settings file "},
        IdleCase{
            "SettingsFileNotUnderstood", Settings::kGarbage,
            "Nothing to do: fw_update_enable is not 1 (nor fw_check_enable) in the settings file "},
        IdleCase{"UpdateNotEnabled", Settings::kUpdateOff,
                 "Nothing to do: fw_update_enable is not 1 (nor fw_check_enable) in the settings "
                 "file "}),
    [](const testing::TestParamInfo<IdleCase>& p) { return std::string(p.param.name); });

// The parameter is the number of lines the reader takes before it leaves.
class AReaderThatGoesAway : public testing::TestWithParam<int> {};

// As `742XRTORVELIN /A 2>&1 | head -n 20`: the run goes on without its reader.
TEST_P(AReaderThatGoesAway, NeverEndsTheRun) {
    ToolFolder folder(zeq::test::MachineJson({.controllers = 4}));
    const std::string image = zeq::test::ImageBytes();
    folder.Write("firmware.rom", image);
    ASSERT_TRUE(zeq::test::SaveUpdateSettings(folder.file("742XRTORVELIN.ini")));
    const ToolResult r = folder.RunIntoLeavingReader({"/A"}, GetParam());
    EXPECT_EQ(r.exit_status, 0);
    // Flashes are larger than the image, so only the first `image.size()` bytes are compared.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ReadFileBytes(folder.machine_file("flash" + std::to_string(i) + ".bin"))
                      .substr(0, image.size()),
                  image)
            << i;
    }
    EXPECT_EQ(folder.LogFiles(), 1);
}

// The instance names are After0Lines and After20Lines.
INSTANTIATE_TEST_SUITE_P(LinesReadFirst, AReaderThatGoesAway, testing::Values(0, 20),
                         [](const testing::TestParamInfo<int>& p) {
                             return "After" + std::to_string(p.param) + "Lines";
                         });

}  // namespace
