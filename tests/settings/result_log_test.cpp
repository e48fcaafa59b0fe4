/*
 * Tests WriteResultLog, which appends one tab-separated row per controller record to a day's log
 * in the given folder, named from the clock's local date. It writes the header first when that
 * file is new or empty, and the copy at savelog_path is made to match the log. The fixture fixes a
 * FakeClock time, two controller records and settings that enable updates and erasing. Write
 * reports plain success, and Failure formats a returned failure as which file, its path and the
 * reason. The tests cover which columns each setting fills, the serial column, refusal of targets
 * that are not writable regular files, and runs cut short leaving no partial row.
 */
#include "settings/result_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "common/fake_clock.h"
#include "tests/support/bounded_call.h"
#include "tests/support/temp_dir.h"

namespace zeq {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

constexpr const char* kHeader =
    "Date\tTime\t#H\tfirmware version\tBus\tDevice\tFunction\tSSID\tSVID\tcompare ROM\t"
    "erase ROM\tfw update\tUpdateFWFile\tOPROM version\r\n";
constexpr const char* kSerialHeader =
    "Date\tTime\t#H\tfirmware version\tSerial Number\tBus\tDevice\tFunction\tSSID\tSVID\t"
    "compare ROM\terase ROM\tfw update\tUpdateFWFile\tOPROM version\r\n";

class ResultLogTest : public ::testing::Test {
  protected:
    // Each test starts from this fixed time, so its rows and the log name are known in advance.
    ResultLogTest() {
        clock.set_local_time({2024, 1, 31, 7, 5, 9});
        records[0] = {0, 1, 3, 0, 0, 2, "1.07", "010203_04_05_06", "2A05", "1D42", ""};
        records[1] = {1, 0, 130, 31, 7, 0, "NA", "NA", "0000", "1D42", ""};
        // With updates, erasing and update_rom enabled, the erase ROM and fw update columns show
        // PASS or FAIL, and load_fw fills UpdateFWFile.
        settings.fw_update_enable = 1;
        settings.update_rom = 1;
        settings.erase_all_content_of_spi_flash_rom_only = 1;
        settings.load_fw = "fw.rom";
    }

    // True when WriteResultLog returns no failure.
    bool Write(int count) {
        return !WriteResultLog(settings, records, count, dir.path(), clock).has_value();
    }
    // What the write says failed: "log|copy path: reason", or "" when all was written.
    std::string Failure(int count) {
        const auto failure = WriteResultLog(settings, records, count, dir.path(), clock);
        return failure ? (failure->copy ? "copy " : "log ") + failure->path + ": " + failure->reason
                       : "";
    }
    // Reads the log named after the fake clock's date in the fixture's folder.
    std::string Log() const { return ReadFileBytes(dir.file("20240131.log")); }

    TempDir dir;
    FakeClock clock;
    CIni settings;
    ControllerRecords records{};
};

TEST_F(ResultLogTest, ANewDaysFileStartsWithTheHeader) {
    ASSERT_TRUE(Write(2));
    // The compare ROM column is " " because fw_check_enable is not set.
    EXPECT_EQ(
        Log(),
        std::string(kHeader) +
            "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t "
            "\tPASS\tPASS\tfw.rom\t1.07\r\n"
            "20240131\t07:05:09\t1\tNA\t130\t31\t7\t0000\t1D42\t \tFAIL\tFAIL\tfw.rom\tNA\r\n");
}

TEST_F(ResultLogTest, ASecondWriteThatDayAppendsOnlyLines) {
    ASSERT_TRUE(Write(1));
    clock.set_local_time({2024, 1, 31, 23, 59, 58});
    records[0].result_ok = 0;
    ASSERT_TRUE(Write(1));
    EXPECT_EQ(Log(), std::string(kHeader) +
                         "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t "
                         "\tPASS\tPASS\tfw.rom\t1.07\r\n"
                         "20240131\t23:59:58\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t "
                         "\tFAIL\tFAIL\tfw.rom\t1.07\r\n");

    clock.set_local_time({2024, 2, 1, 0, 0, 1});
    // A new date starts a new file, and even a count of 0 writes its header.
    ASSERT_TRUE(Write(0));
    EXPECT_EQ(ReadFileBytes(dir.file("20240201.log")), kHeader);
}

TEST_F(ResultLogTest, WithNoControllerANewFileHoldsOnlyTheHeader) {
    ASSERT_TRUE(Write(0));
    EXPECT_EQ(Log(), kHeader);
    // A second empty write leaves the header-only file unchanged.
    ASSERT_TRUE(Write(0));
    EXPECT_EQ(Log(), kHeader);
}

TEST_F(ResultLogTest, TheSerialColumnFollowsTheFirmwareVersion) {
    settings.serialnumber_enable = 1;
    settings.ATA_Serial = "WD-12345";
    records[0].stamped_serial = "WD-12345";  // typed in the box: every board gets it
    ASSERT_TRUE(Write(1));
    // With serial numbers enabled, the header gains "Serial Number" after the firmware version,
    // and the row carries stamped_serial.
    EXPECT_EQ(Log(), std::string(kSerialHeader) +
                         "20240131\t07:05:09\t0\t010203_04_05_06\tWD-12345\t3\t0\t0\t2A05\t1D42\t "
                         "\tPASS\tPASS\tfw.rom\t1.07\r\n");
}

// With bar-code entry every board was stamped with its own serial number: each row
// carries its controller's, and a controller the run did not stamp (its entry was
// cancelled) an empty field, never the serial the run started with.
TEST_F(ResultLogTest, EachRowCarriesTheSerialNumberStampedIntoItsController) {
    settings.serialnumber_enable = 1;
    settings.ATA_Serial = "WD-12345";
    records[0].stamped_serial = "0123456789AB";
    // records[1] has no stamped serial, so its row has an empty field there, not the ATA_Serial
    // setting.
    ASSERT_TRUE(Write(2));
    EXPECT_EQ(
        Log(),
        std::string(kSerialHeader) +
            "20240131\t07:05:09\t0\t010203_04_05_06\t0123456789AB\t3\t0\t0\t2A05\t1D42\t "
            "\tPASS\tPASS\tfw.rom\t1.07\r\n"
            "20240131\t07:05:09\t1\tNA\t\t130\t31\t7\t0000\t1D42\t \tFAIL\tFAIL\tfw.rom\tNA\r\n");
}

TEST_F(ResultLogTest, ACheckOnlyRunFillsOnlyTheCompareColumn) {
    settings.fw_update_enable = 0;
    settings.fw_check_enable = 1;
    ASSERT_TRUE(Write(2));
    // Only compare ROM shows a result; erase ROM, fw update and UpdateFWFile are " ".
    EXPECT_EQ(
        Log(),
        std::string(kHeader) +
            "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\tPASS\t \t \t \t1.07\r\n"
            "20240131\t07:05:09\t1\tNA\t130\t31\t7\t0000\t1D42\tFAIL\t \t \t \tNA\r\n");
}

TEST_F(ResultLogTest, EraseAndUpdateColumnsFollowTheirOwnFlags) {
    settings.update_rom = 0;
    settings.fw_check_enable = 2;  // any non-zero value read from a file counts as set
    records[0].result_ok = 2;      // only 1 is a pass
    ASSERT_TRUE(Write(1));
    EXPECT_EQ(Log(), std::string(kHeader) +
                         "20240131\t07:05:09\t0\t010203_04_05_"
                         "06\t3\t0\t0\t2A05\t1D42\tFAIL\tFAIL\t \t \t1.07\r\n");
}

// Only records 0 to 3 are written. The row for index 3 comes from an all-default record: "3", an
// empty firmware version, then zero bus, device and function.
TEST_F(ResultLogTest, ACountAboveFourWritesFourLines) {
    ASSERT_TRUE(Write(9));
    EXPECT_EQ(Log().find("\t4\t"), std::string::npos);
    EXPECT_NE(Log().find("\t3\t\t0\t0\t0\t"), std::string::npos);
}

TEST_F(ResultLogTest, TheCopyAtSavelogPathMatchesTheLog) {
    settings.savelog_path = dir.file("copy.log");
    WriteFileBytes(dir.file("copy.log"), "stale");
    // The stale copy is replaced, and after two writes it holds the whole log, header included.
    ASSERT_TRUE(Write(2));
    ASSERT_TRUE(Write(1));
    EXPECT_EQ(ReadFileBytes(dir.file("copy.log")), Log());
}

TEST_F(ResultLogTest, ACopyThatCannotBeMadeLeavesTheLogWrittenAndNamesTheCopy) {
    ASSERT_EQ(::mkdir(dir.file("copydir").c_str(), 0755), 0);
    WriteFileBytes(dir.file("ro.log"), "kept");
    ASSERT_EQ(::chmod(dir.file("ro.log").c_str(), 0444), 0);
    WriteFileBytes(dir.file("elsewhere"), "root's");
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), dir.file("link.log").c_str()), 0);

    const std::pair<std::string, std::string> copies[] = {
        {dir.file("copydir"), "is a directory"},
        {dir.file("ro.log"), "is read-only"},
        {dir.file("link.log"), "is a symbolic link"}};
    // Each copy target fails with its own reason, while the log itself is still written.
    for (const auto& [copy, reason] : copies) {
        SCOPED_TRACE(copy);
        settings.savelog_path = copy;
        EXPECT_EQ(Failure(1), "copy " + copy + ": " + reason);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("copydir")));
    EXPECT_EQ(ReadFileBytes(dir.file("ro.log")), "kept");
    EXPECT_EQ(ReadFileBytes(dir.file("elsewhere")), "root's");
    const std::string row =
        "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t "
        "\tPASS\tPASS\tfw.rom\t1.07\r\n";
    // Each of the three failed copies still appended its run's row to the log.
    EXPECT_EQ(Log(), std::string(kHeader) + row + row + row);
}

// The day's log name made a link to a file root alone may change (an operator can
// do that in a folder the group may write), a FIFO, or a directory: nothing is
// written, nothing blocks, no copy is made, and the failure names the log.
TEST_F(ResultLogTest, ALogNameThatIsNoRegularFileIsRefusedAndNamed) {
    const std::string log = dir.file("20240131.log");
    WriteFileBytes(dir.file("passwd"), "root:x:0:0\n");
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    // Each case builds a different kind of non-regular file under the log's name; the folder is
    // cleared after each one.
    const Case cases[] = {
        {"link", [&] { ASSERT_EQ(::symlink(dir.file("passwd").c_str(), log.c_str()), 0); },
         "is a symbolic link"},
        {"dangling link", [&] { ASSERT_EQ(::symlink(dir.file("new").c_str(), log.c_str()), 0); },
         "is a symbolic link"},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }, "is a FIFO"},
        {"directory", [&] { ASSERT_EQ(::mkdir(log.c_str(), 0755), 0); }, "is a directory"},
    };
    settings.savelog_path = dir.file("copy.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // The write runs in a bounded child because opening a FIFO for writing can block while it
        // has no reader. A missing result means the write blocked or crashed.
        const auto said = test::RunInChildWithin(5000, [&] { return Failure(2); });
        ASSERT_TRUE(said.has_value()) << "the write blocked or crashed";
        EXPECT_EQ(*said, "log " + log + ": " + c.reason);
        std::filesystem::remove(log);
    }
    EXPECT_EQ(ReadFileBytes(dir.file("passwd")), "root:x:0:0\n");
    // The dangling link's target was not created through the link.
    EXPECT_FALSE(std::filesystem::exists(dir.file("new")));
    // A refused log means no copy is made either.
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.log")));
}

TEST_F(ResultLogTest, AReadOnlyLogIsLeftUnwrittenAndNotCopied) {
    WriteFileBytes(dir.file("20240131.log"), "old");
    ASSERT_EQ(::chmod(dir.file("20240131.log").c_str(), 0444), 0);
    settings.savelog_path = dir.file("copy.log");
    // A read-only log is refused with that reason and keeps its old text.
    EXPECT_EQ(Failure(2), "log " + dir.file("20240131.log") + ": is read-only");
    EXPECT_EQ(Log(), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.log")));
}

TEST_F(ResultLogTest, AFolderThatCannotTakeTheLogIsNamedWithTheSystemsReason) {
    // The missing folder is reported with the system's own error text.
    EXPECT_EQ(WriteResultLog(settings, records, 1, dir.file("gone"), clock)->reason,
              "No such file or directory");
}

TEST_F(ResultLogTest, AnEmptyFileLeftByAnEarlierRunGetsTheHeader) {
    // An empty existing file counts as new, so the header is written.
    WriteFileBytes(dir.file("20240131.log"), "");  // that run ended right after creating it
    ASSERT_TRUE(Write(1));
    EXPECT_EQ(Log(), std::string(kHeader) +
                         "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t "
                         "\tPASS\tPASS\tfw.rom\t1.07\r\n");
}

// A run's rows go in one write: one cut short by the file-size limit (as a full disk
// would) is taken off whole, so the file never holds a torn row, and the failure
// says why. The program ignores SIGXFSZ, so the write fails with EFBIG instead.
TEST_F(ResultLogTest, ARunCutShortIsTakenOffWholeAndTheReasonGiven) {
    const std::string row0 =
        "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t "
        "\tPASS\tPASS\tfw.rom\t1.07\r\n";
    const std::string row1 =
        "20240131\t07:05:09\t1\tNA\t130\t31\t7\t0000\t1D42\t \tFAIL\tFAIL\tfw.rom\tNA\r\n";
    const std::string header = kHeader;
    struct Case {
        const char* name;
        std::string before;  // the file before the run
        size_t room;         // bytes the file may grow to
    };
    // The header is cut halfway in the first case. In the second, the cut falls 10 bytes into the
    // second row, after the header and the first row. In the third, it falls 5 bytes into this
    // run's first row, after the earlier run's bytes.
    const Case cases[] = {
        {"a new file, cut inside the header", "", header.size() / 2},
        {"a new file, cut inside the second row", "", header.size() + row0.size() + 10},
        {"an earlier run's rows, cut inside this run's first", header + row1,
         header.size() + row1.size() + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir here;
        if (!c.before.empty()) WriteFileBytes(here.file("20240131.log"), c.before);
        // In a child: the file-size limit and the ignored signal stay there.
        const auto said = test::RunInChildWithin(10000, [&] {
            // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
            // child.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit capped{};
            ::getrlimit(RLIMIT_FSIZE, &capped);
            // Only the soft limit is lowered, so the write stops at room bytes.
            capped.rlim_cur = c.room;
            ::setrlimit(RLIMIT_FSIZE, &capped);
            const auto failure = WriteResultLog(settings, records, 2, here.path(), clock);
            return failure ? failure->reason : std::string("written");
        });
        ASSERT_TRUE(said.has_value());
        EXPECT_EQ(*said, std::strerror(EFBIG));
        // Whatever part was written is taken off, and the file is back to its exact earlier
        // content.
        EXPECT_EQ(ReadFileBytes(here.file("20240131.log")), c.before);
        // In the parent, with no limit, the same write succeeds. It adds the header only when the
        // file had been empty.
        ASSERT_FALSE(WriteResultLog(settings, records, 2, here.path(), clock).has_value());
        EXPECT_EQ(ReadFileBytes(here.file("20240131.log")),
                  (c.before.empty() ? header : c.before) + row0 + row1);
    }
}

TEST_F(ResultLogTest, ControlCharactersInsideAColumnAreWrittenAsBlanks) {
    settings.serialnumber_enable = 1;
    records[0].stamped_serial =
        "SN\x01\x7F"
        "1";
    settings.load_fw = "/images/a\tb\r\nc.rom";
    records[0].fw_version = "01\r02";
    records[0].ssid = "2A\n5";
    ASSERT_TRUE(Write(1));
    // Each control character becomes one blank. "\x01\x7F" gives two blanks, "\r\n" gives two, and
    // a tab inside a column becomes a blank, since tabs separate the columns.
    EXPECT_EQ(Log(), std::string(kSerialHeader) +
                         "20240131\t07:05:09\t0\t01 02\tSN  1\t3\t0\t0\t2A 5\t1D42\t "
                         "\tPASS\tPASS\t/images/a b  c.rom\t1.07\r\n");
}

}  // namespace
}  // namespace zeq
