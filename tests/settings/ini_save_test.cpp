/*
 * Tests SaveIni and FormatIniText. It fixes the exact text and layout of a saved file, and checks
 * that a saved file loads back, through IniFileTest's LoadFile, into the record it came from. It
 * checks which fields are not stored, and that saving refuses read-only files, links and paths
 * where no file can be made. It also checks how text fields are cut to their fixed lengths and at
 * a line feed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "settings/ini.h"
#include "settings/ini_format.h"
#include "tests/settings/ini_test_support.h"

namespace zeq {
namespace {

using test::PopulatedRecord;
using test::ReadFileBytes;
using test::WriteFileBytes;

class IniSaveTest : public ::testing::Test, protected test::IniFileTest {};

// Fixes the section order and key spelling, including "2nd devcie", which the loader reads back.
// It also fixes the CR LF line ends and the empty line between sections; none follows the last
// section.
TEST_F(IniSaveTest, WritesTheExactFileText) {
    ASSERT_TRUE(PopulatedRecord().SaveIni(dir.file("out.ini")));
    EXPECT_EQ(ReadFileBytes(dir.file("out.ini")),
              "[version]\r\n"
              "ver=24\r\n"
              "\r\n"
              "[fw_update_function]\r\n"
              "fw_update_enable=1\r\n"
              "fw_check_enable=0\r\n"
              "load_fw=/opt/zeq/fw 1.rom\r\n"
              "erase_all_content_of_spi_flash_rom_only=0\r\n"
              "update_zeq_742x/r_spi_flash_rom=1\r\n"
              "Show_result_PIC=1\r\n"
              "Show_reset_MSG=0\r\n"
              "1st device=1\r\n"
              "2nd devcie=0\r\n"
              "3rd device=1\r\n"
              "4th device=1\r\n"
              "\r\n"
              "[config]\r\n"
              "subsys_enable=1\r\n"
              "svid=1D42\r\n"
              "ssid=2A05\r\n"
              "\r\n"
              "[SERIAL NUMBER]\r\n"
              "serialnumber_enable=1\r\n"
              "ATA_Serial=SN0123456789\r\n"
              "BarCode_enable=1\r\n"
              "SN_Numbers=-5\r\n"
              "\r\n"
              "[setmode]\r\n"
              "setmode_port0_enable=1\r\n"
              "setmode_gen_port0=2\r\n"
              "setmode_mode_port0=4\r\n"
              "setmode_port1_enable=0\r\n"
              "setmode_gen_port1=1\r\n"
              "setmode_mode_port1=3\r\n"
              "\r\n"
              "[LOG]\r\n"
              "savelog_enable=1\r\n"
              "savelog_path=/var/log/zeq/copy.log\r\n");
}

// Counts lines split at CR LF. There are 6 section headers plus 1 + 11 + 3 + 4 + 6 + 2 = 27 keys,
// giving 33 filled lines, with 5 empty lines between the 6 sections.
TEST_F(IniSaveTest, ANeverLoadedRecordHas33FilledAndFiveEmptyLinesAndVersionZero) {
    const std::string text = FormatIniText(CIni{});
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    int filled = 0;
    int empty = 0;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        // No stray CR or LF may be left inside a line.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        (line.empty() ? empty : filled)++;
    }
    // start reaching the end shows the text ends with a full CR LF and nothing after it.
    EXPECT_EQ(start, text.size());
    EXPECT_EQ(filled, 33);
    EXPECT_EQ(empty, 5);
    EXPECT_NE(text.find("\r\nver=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nload_fw=\r\n"), std::string::npos);
}

TEST_F(IniSaveTest, ASavedFileLoadsBackEveryStoredField) {
    WriteFileBytes(dir.file("fw.rom"), "image");
    // Version 23 is included because loading it sets ini_auto_mode, which is not stored.
    for (uint8_t version : {uint8_t{24}, uint8_t{23}}) {
        SCOPED_TRACE(static_cast<int>(version));
        CIni saved = PopulatedRecord();
        saved.ver = version;
        // PopulatedRecord enables updates, so the image must exist for the load to succeed.
        saved.load_fw = dir.file("fw.rom");  // absolute, with slashes, and present
        ASSERT_TRUE(saved.SaveIni(dir.file("round.ini")));

        EXPECT_TRUE(LoadFile(dir.file("round.ini")).ok);
        CIni expected = saved;
        // Auto mode is derived from the version on load, so it is the only field where expected
        // differs from saved.
        expected.ini_auto_mode = version == 23 ? 1 : 0;
        EXPECT_EQ(record, expected);
    }
}

TEST_F(IniSaveTest, FieldsThatAreNotStoredComeBackCleared) {
    CIni saved = PopulatedRecord();
    // Updates are disabled so the missing "/opt/zeq/fw 1.rom" cannot fail the load.
    saved.fw_update_enable = 0;
    saved.ini_file_path = "/somewhere/x.ini";
    saved.save_fw_image = 1;
    saved.skip_customer_config_table = 1;
    saved.skip_firmware_record_table = 1;
    saved.register_table_only = 1;
    saved.ini_auto_mode = 1;
    ASSERT_TRUE(saved.SaveIni(dir.file("round.ini")));

    EXPECT_TRUE(LoadFile(dir.file("round.ini")).ok);
    // Every field set above is absent from the file, so each one reloads as its default. With ver
    // 24, ini_auto_mode comes back 0.
    CIni expected = PopulatedRecord();
    expected.fw_update_enable = 0;
    EXPECT_EQ(record, expected);
}

TEST_F(IniSaveTest, RefusesAReadOnlyFileAndLeavesItUnchanged) {
    WriteFileBytes(dir.file("ro.ini"), "old text");
    ASSERT_EQ(::chmod(dir.file("ro.ini").c_str(), 0444), 0);
    EXPECT_FALSE(PopulatedRecord().SaveIni(dir.file("ro.ini")));
    EXPECT_EQ(ReadFileBytes(dir.file("ro.ini")), "old text");
}

// A settings file made a link (to a file only root may change) is not written
// through, and the link stays.
TEST_F(IniSaveTest, RefusesALinkAndLeavesWhatItPointsAt) {
    WriteFileBytes(dir.file("root-only"), "root's");
    // The link carries the settings file's own name and points at another file.
    ASSERT_EQ(::symlink(dir.file("root-only").c_str(), dir.file("742XRTORVELIN.ini").c_str()), 0);
    EXPECT_FALSE(PopulatedRecord().SaveIni(dir.file("742XRTORVELIN.ini")));
    EXPECT_EQ(ReadFileBytes(dir.file("root-only")), "root's");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("742XRTORVELIN.ini")));
}

TEST_F(IniSaveTest, FailsWhereNoFileCanBeWritten) {
    // The path is a directory, and then a file whose parent directory does not exist.
    EXPECT_FALSE(PopulatedRecord().SaveIni(dir.path()));
    EXPECT_FALSE(PopulatedRecord().SaveIni(dir.file("missing/x.ini")));
}

TEST_F(IniSaveTest, ReplacesAnExistingFileWhole) {
    // The 5000 bytes are longer than the formatted text, so the old file must be truncated, not
    // just overwritten from its start.
    WriteFileBytes(dir.file("x.ini"), std::string(5000, 'z'));
    ASSERT_TRUE(CIni{}.SaveIni(dir.file("x.ini")));
    EXPECT_EQ(ReadFileBytes(dir.file("x.ini")), FormatIniText(CIni{}));
}

// Texts live in fixed fields: 254 characters, 255 for ATA_Serial.
TEST_F(IniSaveTest, TextsLongerThanTheirFieldAreCutAtTheFieldLength) {
    CIni r;
    r.svid = std::string(300, 'a');
    r.ATA_Serial = std::string(300, 'b');
    // The embedded NUL ends the stored text, leaving "abc".
    r.savelog_path = std::string("abc\0def", 7);
    EXPECT_EQ(r.svid.str(), std::string(254, 'a'));
    EXPECT_EQ(r.ATA_Serial.str(), std::string(255, 'b'));
    EXPECT_EQ(r.savelog_path.str(), "abc");

    const std::string long_value(400, 'c');
    // Loading cuts long values in the same way. Updates are off here, so the cut load_fw is never
    // checked as a file.
    EXPECT_TRUE(LoadText("ver=24\r\nssid=" + long_value + "\r\nATA_Serial=" + long_value +
                         "\r\nload_fw=" + long_value + "\r\n")
                    .ok);
    EXPECT_EQ(record.ssid.str(), std::string(254, 'c'));
    EXPECT_EQ(record.ATA_Serial.str(), std::string(255, 'c'));
    EXPECT_EQ(record.load_fw.str(), std::string(254, 'c'));
}

// Only a line feed ends a line when the file is read back: a text is saved up to
// its first LF (so the rest cannot become a line of its own), and a CR inside it
// reloads as it was.
TEST_F(IniSaveTest, ATextReloadsUpToItsFirstLineFeed) {
    const struct {
        const char* saved;
        const char* reloaded;
    } cases[] = {
        {"AB\rCD", "AB\rCD"},
        {"SN1\r\nver=23", "SN1"},
        {"SN2\nver=23\r", "SN2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        CIni r = PopulatedRecord();
        // Updates are disabled so the firmware check does not decide the load.
        r.fw_update_enable = 0;
        r.ATA_Serial = c.saved;
        ASSERT_TRUE(r.SaveIni(dir.file("x.ini")));
        EXPECT_TRUE(LoadFile(dir.file("x.ini")).ok);
        EXPECT_EQ(record.ATA_Serial, c.reloaded);
        EXPECT_EQ(record.ver, 24);
        EXPECT_EQ(record.ini_auto_mode, 0);
    }
}

}  // namespace
}  // namespace zeq
