/*
 * Tests the naming and writing of customised image copies. CustomizedCopyPath puts "Config_"
 * before the chosen file's name and places it in the program folder. SaveCustomizedImage reads the
 * chosen image, adds the subsystem ids to its register table and writes the result under that
 * name. The fixture builds a temporary folder holding a program directory and images/new.rom,
 * which contains test::FullImage, and enables subsystem ids and a serial number. Each test calls
 * Save and then checks the RecordingDialog's messages, scrolls and boxes, and the files left on
 * disk.
 */
#include "ops/customized_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/image_validation.h"
#include "image/register_table.h"
#include "tests/image/test_images.h"
#include "tests/ops/recording_dialog.h"
#include "tests/support/temp_dir.h"

namespace zeq::image {
namespace {

using Lines = std::vector<std::string>;

TEST(CustomizedCopyPathTest, TakesTheNameAfterTheLastSlash) {
    EXPECT_EQ(CustomizedCopyPath("/opt/zeq", "/media/usb/new.rom"), "/opt/zeq/Config_new.rom");
    EXPECT_EQ(CustomizedCopyPath("/opt/zeq", "new.rom"), "/opt/zeq/Config_new.rom");
    // Only "/" splits the path, so a backslash path is kept whole after the Config_ prefix.
    EXPECT_EQ(CustomizedCopyPath("/opt/zeq", "C:\\fw\\new.rom"), "/opt/zeq/Config_C:\\fw\\new.rom");
}

class SaveCustomizedImageTest : public testing::Test {
  protected:
    SaveCustomizedImageTest() {
        std::filesystem::create_directory(program_dir);
        std::filesystem::create_directory(dir.file("images"));
        settings.load_fw = dir.file("images/new.rom");
        settings.subsys_enable = 1;
        // The svid is given in lower case and the ssid in upper case. The saved table holds 0x1D42
        // and 0x2A05, so both cases are read as hex.
        settings.svid = "1d42";
        settings.ssid = "2A05";
        // A serial number is enabled here, yet the first test finds every byte past the register
        // area unchanged: saving a copy stamps no serial number.
        settings.serialnumber_enable = 1;
        settings.ATA_Serial = "SN0001";
        WriteImage(test::FullImage());
    }
    // Keeps `image` equal to the file on disk, so tests compare the saved copy against exactly
    // what the save read.
    void WriteImage(const Bytes& img) {
        image = img;
        test::WriteFileBytes(settings.load_fw, std::string(img.begin(), img.end()));
    }
    void Save() {
        // The ImageDialog is taken from `ui` on each call, so assigning a fresh RecordingDialog to
        // `ui` affects only later saves.
        ImageDialog dialog = ui.dialog();
        SaveCustomizedImage(settings, program_dir, dialog);
    }
    Bytes ReadCopy(const std::string& path) {
        const std::string bytes = test::ReadFileBytes(path);
        return Bytes(bytes.begin(), bytes.end());
    }

    test::TempDir dir;
    // Members are initialised in declaration order, so dir exists before this line uses it, and
    // copy is built from this value after it.
    const std::string program_dir = dir.file("program");
    const std::string copy = program_dir + "/Config_new.rom";
    ImageSettings settings;
    Bytes image;
    test::RecordingDialog ui;
};

TEST_F(SaveCustomizedImageTest, SavesACopyWithOnlyTheSubsystemIdsAdded) {
    Save();
    EXPECT_EQ(ui.messages,
              (Lines{"Begin to load the firmware....", "Success Save file:[ " + copy + "] "}));
    EXPECT_EQ(ui.scrolls, 1);
    const Bytes saved = ReadCopy(copy);
    // The copy has the same size as the source; the ids go into the existing register area.
    ASSERT_EQ(saved.size(), image.size());
    const RegisterTable table = ReadRegisterTable(saved);
    // After one save the marker reads 5, and the svid and ssid sit in entries 2 and 3, each paired
    // with its own second value.
    ASSERT_EQ(table.marker, 5u);
    EXPECT_EQ(table.entries[2], (RegisterEntry{0x1D42, 0x072C}));
    EXPECT_EQ(table.entries[3], (RegisterEntry{0x2A05, 0x072E}));
    // No serial stamp, nothing else changed, and the copy is still a valid image.
    EXPECT_TRUE(std::equal(saved.begin() + kRegisterAreaSize, saved.end(),
                           image.begin() + kRegisterAreaSize));
    EXPECT_EQ(ValidateImage(saved), kStatusOk);
    // The source image on disk is left unchanged by the save.
    EXPECT_EQ(test::ReadFileBytes(settings.load_fw), std::string(image.begin(), image.end()));
}

TEST_F(SaveCustomizedImageTest, ChoosingTheCopyAndSavingAgainAddsASecondSet) {
    Save();
    // The copy itself becomes the source, so the new copy's name takes a second prefix:
    // Config_Config_new.rom.
    settings.load_fw = copy;
    settings.svid = "AAAA";
    Save();
    const RegisterTable table = ReadRegisterTable(ReadCopy(program_dir + "/Config_Config_new.rom"));
    // The second save adds another pair rather than replacing the first: the marker moves from 5
    // to 9 and the new svid lands in entry 6.
    EXPECT_EQ(table.marker, 9u);
    EXPECT_EQ(table.entries[6], (RegisterEntry{0xAAAA, 0x072C}));
}

TEST_F(SaveCustomizedImageTest, WithoutSubsystemIdsNothingIsWritten) {
    settings.subsys_enable = 0;
    Save();
    EXPECT_EQ(ui.messages, (Lines{"Begin to load the firmware....", "Don't need to save new ROM"}));
    // With subsystem ids off, no copy is created even though the serial number is enabled.
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(SaveCustomizedImageTest, InvalidOrMissingImageWritesNothing) {
    Bytes bad = test::FullImage();
    // Changing the byte at kHdrSum makes the image fail validation while its size stays the same.
    bad[kHdrSum] += 1;
    WriteImage(bad);
    Save();
    EXPECT_EQ(ui.messages.back(), settings.load_fw + " is not a valid ZEQ742X/R SPI ROM file!!!");

    settings.load_fw = dir.file("images/missing.rom");
    Save();
    EXPECT_EQ(ui.messages.back(), "Can't open file: " + settings.load_fw + "!!!");
    EXPECT_FALSE(std::filesystem::exists(copy));
    // Each of the two failing saves scrolled the messages once.
    EXPECT_EQ(ui.scrolls, 2);
}

TEST_F(SaveCustomizedImageTest, FullRegisterTableShowsTheBoxAndWritesNothing) {
    ImageParts parts = test::FullParts();
    // 58 entries leave no room for the two new ones. The refusal goes to a box, and nothing
    // follows the begin line.
    parts.registers.assign(58, RegisterEntry{1, 2});
    WriteImage(BuildImage(parts));
    Save();
    EXPECT_EQ(ui.boxes, Lines{"Register Table is not enough to add SSID/ SVID !!"});
    EXPECT_EQ(ui.messages, Lines{"Begin to load the firmware...."});
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(SaveCustomizedImageTest, ExistingCopyIsReplacedButAReadOnlyOneIsKept) {
    test::WriteFileBytes(copy, "old");
    Save();
    EXPECT_EQ(ReadCopy(copy).size(), image.size());

    test::WriteFileBytes(copy, "read-only");
    // A read-only existing copy cannot be opened for writing, so the save reports it and the old
    // contents stay.
    ASSERT_EQ(::chmod(copy.c_str(), 0444), 0);
    // A fresh recorder makes messages.back() come from the second save only.
    ui = test::RecordingDialog();
    Save();
    EXPECT_EQ(ui.messages.back(), "Can't open file: " + copy + "!!!");
    EXPECT_EQ(test::ReadFileBytes(copy), "read-only");
}

// A Config_ name made a link to another file is not written through.
TEST_F(SaveCustomizedImageTest, ACopyNameThatIsALinkIsRefusedAndItsTargetKept) {
    const std::string target = copy + ".target";
    test::WriteFileBytes(target, "root's");
    ASSERT_EQ(::symlink(target.c_str(), copy.c_str()), 0);
    Save();
    EXPECT_EQ(ui.messages.back(), "Can't open file: " + copy + "!!!");
    EXPECT_EQ(test::ReadFileBytes(target), "root's");
    // The link itself is not replaced by a regular file either.
    EXPECT_TRUE(std::filesystem::is_symlink(copy));
}

}  // namespace
}  // namespace zeq::image
