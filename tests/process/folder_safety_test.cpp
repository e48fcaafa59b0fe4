// The tool's own files in its program folder, as a folder shared by a group of
// operators sees them: the image search passes over saved flash dumps, a log name
// that is a link, a FIFO or a directory is refused and said, a settings file that
// cannot be read is said, oversize files are refused before they are read, and two
// copies loading a fresh simulated machine at once both work.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "settings/ini.h"
#include "tests/process/tool_fixtures.h"
#include "tests/process/tool_run.h"

namespace {

using zeq::test::ReadFileBytes;
using zeq::test::ToolFolder;
using zeq::test::ToolResult;
using zeq::test::WriteFileBytes;

constexpr unsigned kNobody = 65534;
const std::string kErased(512 * 1024, '\xFF');

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The day's log name, as the tool makes it from the local date.
std::string TodaysLogName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d.log", &local);
    return name;
}

class FolderSafety : public testing::Test {
  protected:
    FolderSafety() : folder_(zeq::test::MachineJson({.controllers = 2})) {}

    void SaveSettings(const std::function<void(zeq::CIni&)>& edit = {}) {
        ASSERT_TRUE(zeq::test::SaveUpdateSettings(Ini(), edit));
    }
    std::string Ini() const { return folder_.file("742XRTORVELIN.ini"); }
    std::string Flash(int i) const {
        return ReadFileBytes(folder_.machine_file("flash" + std::to_string(i) + ".bin"));
    }
    bool FlashHolds(int i, const std::string& image) const {
        return Flash(i).substr(0, image.size()) == image;
    }

    ToolFolder folder_;
};

// "Dev_0.rom" sorts before most image names. An erased chip's dump taken as the image
// would be written to every controller and pass; a good dump would copy one board's
// serial number and IDs to all of them.
TEST_F(FolderSafety, AnAutomaticRunTakesTheImageNotTheSavedFlashContentsBesideIt) {
    SaveSettings();
    const std::string image = zeq::test::ImageBytes(0x07);
    folder_.Write("Dev_0.rom", kErased);
    folder_.Write("Dev_1.rom",
                  zeq::test::ImageBytes(0x09) + std::string(512 * 1024 - image.size(), '\xFF'));
    folder_.Write("firmware.rom", image);

    ToolResult r = folder_.Run({"/A"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(FlashHolds(i, image)) << i;
    EXPECT_EQ(r.err.find("Dev_"), std::string::npos) << r.err;

    // With only the dumps there is no image at all.
    std::filesystem::remove(folder_.file("firmware.rom"));
    r = folder_.Run({"/A"});
    EXPECT_EQ(r.exit_status, 251) << r.err;
    EXPECT_NE(r.err.find("Can't Find Firmware file !\n"), std::string::npos) << r.err;
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(FlashHolds(i, image)) << i;
}

struct LogCase {
    const char* name;
    const char*
        copy;  // the copy at savelog_path (its name in the folder), or nullptr: the day's log
    std::function<void(const std::string& path, const std::string& target)> make;
    const char* reason;
};

class ALogThatCannotBeWritten : public FolderSafety, public testing::WithParamInterface<LogCase> {};

// The run's own outcome stands; the log that was not written is named once on
// standard error (the headless face echoes the message area there), nothing is
// written through the link, and a FIFO holds nothing up.
TEST_P(ALogThatCannotBeWritten, IsNamedWithTheReasonAndTheRunKeepsItsStatus) {
    const LogCase& c = GetParam();
    const std::string target = folder_.file("root-only");
    WriteFileBytes(target, "root:x:0:0\n");
    const std::string path =
        c.copy != nullptr ? folder_.file(c.copy) : folder_.file(TodaysLogName());
    c.make(path, target);
    SaveSettings([&](zeq::CIni& ini) {
        if (c.copy != nullptr) ini.savelog_path = path;
    });
    const std::string image = zeq::test::ImageBytes();
    folder_.Write("firmware.rom", image);

    const ToolResult r = folder_.Run({"/A"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(FlashHolds(i, image)) << i;
    const std::string line = std::string("742xRTORVELIN: the ") +
                             (c.copy != nullptr ? "copy of the result log " : "result log ") +
                             path + " was not written: " + c.reason + "\n";
    EXPECT_EQ(Count(r.err, line), 1u) << r.err;
    EXPECT_EQ(ReadFileBytes(target), "root:x:0:0\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ALogThatCannotBeWritten,
    testing::Values(
        LogCase{
            "Directory", nullptr,
            [](const std::string& p, const std::string&) { std::filesystem::create_directory(p); },
            "is a directory"},
        LogCase{"LinkToAnotherFile", nullptr,
                [](const std::string& p, const std::string& target) {
                    std::filesystem::create_symlink(target, p);
                },
                "is a symbolic link"},
        LogCase{"Fifo", nullptr,
                [](const std::string& p, const std::string&) { ::mkfifo(p.c_str(), 0600); },
                "is a FIFO"},
        LogCase{"CopyIsALink", "copy.log",
                [](const std::string& p, const std::string& target) {
                    std::filesystem::create_symlink(target, p);
                },
                "is a symbolic link"},
        LogCase{"CopyInAFolderThatIsNotThere", "gone/copy.log",
                [](const std::string&, const std::string&) {}, "No such file or directory"}),
    [](const testing::TestParamInfo<LogCase>& p) { return std::string(p.param.name); });

// Root passes every permission check, so the tool runs here as "nobody" with a
// program folder and machine of its own, and a settings file only root may read.
TEST_F(FolderSafety, ASettingsFileWithoutReadPermissionIsNamedNotReplacedByTheDefaults) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
    SaveSettings();
    folder_.Write("firmware.rom", zeq::test::ImageBytes());
    for (const std::string& dir : {folder_.dir(), folder_.machine_dir()}) {
        for (const auto& e : std::filesystem::directory_iterator(dir))
            ASSERT_EQ(::chown(e.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chown(Ini().c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(Ini().c_str(), 0600), 0);

    const ToolResult r = folder_.RunAsUser(kNobody, {"/A"});
    EXPECT_EQ(r.exit_status, 255) << r.err;  // nothing was enabled: the defaults update nothing
    EXPECT_EQ(Count(r.err, "The settings file " + Ini() + " was not read: Permission denied\n"), 1u)
        << r.err;
    EXPECT_EQ(Flash(0), kErased);
}

struct OversizeCase {
    const char* name;
    std::function<void(const ToolFolder&)> make;
    int exit_status;
    std::string line;  // after the file's path
};

class AnOversizeFile : public FolderSafety, public testing::WithParamInterface<OversizeCase> {};

// Refused by its size, before it is read into memory: one line, and the run ends.
TEST_P(AnOversizeFile, IsRefusedWithOneLine) {
    const OversizeCase& c = GetParam();
    SaveSettings();
    folder_.Write("firmware.rom", zeq::test::ImageBytes());
    c.make(folder_);
    const ToolResult r = folder_.Run({"/A"});
    EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
    EXPECT_EQ(Count(r.err, c.line), 1u) << r.err;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Flash(i), kErased) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnOversizeFile,
    testing::Values(
        // Sparse files: their size costs no disk.
        OversizeCase{"Image",
                     [](const ToolFolder& f) {
                         std::filesystem::remove(f.file("firmware.rom"));
                         f.Write("big.rom", "");
                         std::filesystem::resize_file(f.file("big.rom"), 40ULL << 30);
                     },
                     246,
                     "big.rom is not a valid ZEQ742X/R SPI ROM file: it is 42949672960 bytes, more "
                     "than 524288, the "
                     "size of the largest flash part!!!\n"},
        OversizeCase{"SettingsFile",
                     [](const ToolFolder& f) {
                         std::filesystem::resize_file(f.file("742XRTORVELIN.ini"), 512ULL << 20);
                     },
                     255,
                     "742XRTORVELIN.ini was not read: is 536870912 bytes, more than 1048576\n"},
        OversizeCase{
            "SettingsLine",
            [](const ToolFolder& f) {
                f.Write("742XRTORVELIN.ini",
                        "[version]\r\nver=24\r\nsvid=" + std::string(900 * 1024, 'A') + "\r\n");
            },
            255, "742XRTORVELIN.ini was not read: it has a line of more than 65536 bytes\n"}),
    [](const testing::TestParamInfo<OversizeCase>& p) { return std::string(p.param.name); });

// The simulator creates a missing flash file when a copy loads the machine; two copies
// loading a fresh machine at the same moment must both find the file whole.
TEST(FreshMachine, TwoCopiesLoadingItAtOnceBothWork) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ToolFolder folder(zeq::test::MachineJson({.controllers = 4}));
        const pid_t a = folder.Start({"/D"}, ".a");
        const pid_t b = folder.Start({"/D"}, ".b");
        EXPECT_EQ(zeq::test::WaitBounded(a), 0) << ReadFileBytes(folder.file(".stderr.a"));
        EXPECT_EQ(zeq::test::WaitBounded(b), 0) << ReadFileBytes(folder.file(".stderr.b"));
        for (const char* tag : {".a", ".b"}) {
            EXPECT_NE(
                ReadFileBytes(folder.file(std::string(".stdout") + tag)).find("Target Host[3]"),
                std::string::npos)
                << tag;
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ReadFileBytes(folder.machine_file("flash" + std::to_string(i) + ".bin")),
                      kErased)
                << i;
        }
    }
}

}  // namespace
