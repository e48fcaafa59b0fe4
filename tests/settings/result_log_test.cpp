#include "settings/result_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <string>

#include "common/fake_clock.h"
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
    ResultLogTest() {
        clock.set_local_time({2024, 1, 31, 7, 5, 9});
        records[0] = {0, 1, 3, 0, 0, 2, "1.07", "010203_04_05_06", "2A05", "1D42"};
        records[1] = {1, 0, 130, 31, 7, 0, "NA", "NA", "0000", "1D42"};
        settings.fw_update_enable = 1;
        settings.update_rom = 1;
        settings.erase_all_content_of_spi_flash_rom_only = 1;
        settings.load_fw = "fw.rom";
    }

    bool Write(int count) {
        return WriteResultLog(settings, records, count, dir.path(), clock);
    }
    std::string Log() const { return ReadFileBytes(dir.file("20240131.log")); }

    TempDir dir;
    FakeClock clock;
    CIni settings;
    ControllerRecords records{};
};

TEST_F(ResultLogTest, ANewDaysFileStartsWithTheHeader) {
    ASSERT_TRUE(Write(2));
    EXPECT_EQ(Log(), std::string(kHeader) +
                         "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t \tPASS\tPASS\tfw.rom\t1.07\r\n"
                         "20240131\t07:05:09\t1\tNA\t130\t31\t7\t0000\t1D42\t \tFAIL\tFAIL\tfw.rom\tNA\r\n");
}

TEST_F(ResultLogTest, ASecondWriteThatDayAppendsOnlyLines) {
    ASSERT_TRUE(Write(1));
    clock.set_local_time({2024, 1, 31, 23, 59, 58});
    records[0].result_ok = 0;
    ASSERT_TRUE(Write(1));
    EXPECT_EQ(Log(), std::string(kHeader) +
                         "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t \tPASS\tPASS\tfw.rom\t1.07\r\n"
                         "20240131\t23:59:58\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t \tFAIL\tFAIL\tfw.rom\t1.07\r\n");

    clock.set_local_time({2024, 2, 1, 0, 0, 1});
    ASSERT_TRUE(Write(0));
    EXPECT_EQ(ReadFileBytes(dir.file("20240201.log")), kHeader);
}

TEST_F(ResultLogTest, WithNoControllerANewFileHoldsOnlyTheHeader) {
    ASSERT_TRUE(Write(0));
    EXPECT_EQ(Log(), kHeader);
    ASSERT_TRUE(Write(0));
    EXPECT_EQ(Log(), kHeader);
}

TEST_F(ResultLogTest, TheSerialColumnFollowsTheFirmwareVersion) {
    settings.serialnumber_enable = 1;
    settings.ATA_Serial = "WD-12345";
    ASSERT_TRUE(Write(1));
    EXPECT_EQ(Log(), std::string(kSerialHeader) +
                         "20240131\t07:05:09\t0\t010203_04_05_06\tWD-12345\t3\t0\t0\t2A05\t1D42\t \tPASS\tPASS\tfw.rom\t1.07\r\n");
}

TEST_F(ResultLogTest, ACheckOnlyRunFillsOnlyTheCompareColumn) {
    settings.fw_update_enable = 0;
    settings.fw_check_enable = 1;
    ASSERT_TRUE(Write(2));
    EXPECT_EQ(Log(), std::string(kHeader) +
                         "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\tPASS\t \t \t \t1.07\r\n"
                         "20240131\t07:05:09\t1\tNA\t130\t31\t7\t0000\t1D42\tFAIL\t \t \t \tNA\r\n");
}

TEST_F(ResultLogTest, EraseAndUpdateColumnsFollowTheirOwnFlags) {
    settings.update_rom = 0;
    settings.fw_check_enable = 2;  // any non-zero value read from a file counts as set
    records[0].result_ok = 2;      // only 1 is a pass
    ASSERT_TRUE(Write(1));
    EXPECT_EQ(Log(), std::string(kHeader) +
                         "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\tFAIL\tFAIL\t \t \t1.07\r\n");
}

TEST_F(ResultLogTest, ACountAboveFourWritesFourLines) {
    ASSERT_TRUE(Write(9));
    EXPECT_EQ(Log().find("\t4\t"), std::string::npos);
    EXPECT_NE(Log().find("\t3\t\t0\t0\t0\t"), std::string::npos);
}

TEST_F(ResultLogTest, TheCopyAtSavelogPathMatchesTheLog) {
    settings.savelog_path = dir.file("copy.log");
    WriteFileBytes(dir.file("copy.log"), "stale");
    ASSERT_TRUE(Write(2));
    ASSERT_TRUE(Write(1));
    EXPECT_EQ(ReadFileBytes(dir.file("copy.log")), Log());
}

TEST_F(ResultLogTest, ACopyThatCannotBeMadeLeavesTheLogWrittenAndSaysNothing) {
    ASSERT_EQ(::mkdir(dir.file("copydir").c_str(), 0755), 0);
    WriteFileBytes(dir.file("ro.log"), "kept");
    ASSERT_EQ(::chmod(dir.file("ro.log").c_str(), 0444), 0);

    for (const std::string& copy : {dir.file("copydir"), dir.file("ro.log")}) {
        SCOPED_TRACE(copy);
        settings.savelog_path = copy;
        EXPECT_FALSE(Write(1));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("copydir")));
    EXPECT_EQ(ReadFileBytes(dir.file("ro.log")), "kept");
    EXPECT_EQ(Log(), std::string(kHeader) +
                         "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t \tPASS\tPASS\tfw.rom\t1.07\r\n"
                         "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t \tPASS\tPASS\tfw.rom\t1.07\r\n");
}

TEST_F(ResultLogTest, AReadOnlyLogIsLeftUnwrittenAndNotCopied) {
    WriteFileBytes(dir.file("20240131.log"), "old");
    ASSERT_EQ(::chmod(dir.file("20240131.log").c_str(), 0444), 0);
    settings.savelog_path = dir.file("copy.log");
    EXPECT_FALSE(Write(2));
    EXPECT_EQ(Log(), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.log")));
}

TEST_F(ResultLogTest, AnEmptyFileLeftByAnEarlierRunGetsTheHeader) {
    WriteFileBytes(dir.file("20240131.log"), "");  // that run ended right after creating it
    ASSERT_TRUE(Write(1));
    EXPECT_EQ(Log(), std::string(kHeader) +
                         "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t \tPASS\tPASS\tfw.rom\t1.07\r\n");
}

// While the log's size is capped, as on a full disk, writes past `size` bytes fail.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t size) {
        old_signal_ = std::signal(SIGXFSZ, SIG_IGN);  // fail the write instead of ending the process
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit capped = old_;
        capped.rlim_cur = size;
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_signal_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit old_{};
    void (*old_signal_)(int) = SIG_DFL;
};

TEST_F(ResultLogTest, ARowCutByAFullDiskIsTakenOffAndTheNextRowStartsItsOwnLine) {
    const std::string row0 =
        "20240131\t07:05:09\t0\t010203_04_05_06\t3\t0\t0\t2A05\t1D42\t \tPASS\tPASS\tfw.rom\t1.07\r\n";
    const std::string row1 = "20240131\t07:05:09\t1\tNA\t130\t31\t7\t0000\t1D42\t \tFAIL\tFAIL\tfw.rom\tNA\r\n";
    struct Case {
        const char* name;
        size_t room;  // bytes the disk takes
        std::string left;
    };
    const std::string header = kHeader;
    const Case cases[] = {
        {"inside the header: the file stays empty", header.size() / 2, ""},
        {"inside the second row: the first stays whole", header.size() + row0.size() + 10, header + row0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir here;
        {
            FileSizeCap cap(c.room);
            EXPECT_FALSE(WriteResultLog(settings, records, 2, here.path(), clock));
        }
        EXPECT_EQ(ReadFileBytes(here.file("20240131.log")), c.left);
        ASSERT_TRUE(WriteResultLog(settings, records, 2, here.path(), clock));
        EXPECT_EQ(ReadFileBytes(here.file("20240131.log")), c.left + (c.left.empty() ? header : "") + row0 + row1);
    }
}

TEST_F(ResultLogTest, ControlCharactersInsideAColumnAreWrittenAsBlanks) {
    settings.serialnumber_enable = 1;
    settings.ATA_Serial = "SN\x01\x7F" "1";
    settings.load_fw = "/images/a\tb\r\nc.rom";
    records[0].fw_version = "01\r02";
    records[0].ssid = "2A\n5";
    ASSERT_TRUE(Write(1));
    EXPECT_EQ(Log(), std::string(kSerialHeader) +
                         "20240131\t07:05:09\t0\t01 02\tSN  1\t3\t0\t0\t2A 5\t1D42\t \tPASS\tPASS\t/images/a b  c.rom\t1.07\r\n");
}

}  // namespace
}  // namespace zeq
