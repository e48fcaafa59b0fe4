// The versions shown for an image file (labels) and for a controller's flash
// (device box and the slot's controller record).
#include "ops/show_versions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/image/test_images.h"
#include "tests/ops/recording_dialog.h"

namespace zeq::image {
namespace {

// An option ROM with no firmware section; the tests below show MakeOptionRom(2, 5, ...) reads back
// as version 2.05.
Bytes OptionRomOnlyImage() {
    ImageParts parts;
    parts.option_rom = MakeOptionRom(2, 5, 0x100);
    return BuildImage(parts);
}

class ShowImageVersionsTest : public testing::Test {
  protected:
    // Each record starts with "old" text so that the tests can tell which records the call
    // overwrote.
    ShowImageVersionsTest() {
        for (auto& r : ui.records) {
            r.fw_version = "old fw";
            r.oprom_version = "old oprom";
        }
    }
    test::RecordingDialog ui;
    // Declared after ui so that ui is built before the dialog is taken from it.
    ImageDialog dialog = ui.dialog();
};

TEST_F(ShowImageVersionsTest, FlashVersionsGoToTheDeviceBoxAndTheSlotsRecord) {
    ShowImageVersions(test::FullImage(), dialog, VersionSource::kFlash, 2);
    EXPECT_EQ(ui.device_lines,
              (std::vector<std::string>{"OPROM Version: 1.07", "FW Version: 120921_00_00_01"}));
    EXPECT_EQ(ui.records[2].oprom_version, "1.07");
    EXPECT_EQ(ui.records[2].fw_version, "120921_00_00_01");
    EXPECT_EQ(ui.records[1].fw_version, "old fw");
    // The flash source leaves the labels alone; "unchanged" is the recording dialog's starting
    // text.
    EXPECT_EQ(ui.fw_label, "unchanged");
}

TEST_F(ShowImageVersionsTest, FlashVersionNotFoundLeavesTheRecordsText) {
    ShowImageVersions(OptionRomOnlyImage(), dialog, VersionSource::kFlash, 0);
    EXPECT_EQ(ui.device_lines, (std::vector<std::string>{"OPROM Version: 2.05", "FW Version: NA"}));
    EXPECT_EQ(ui.records[0].oprom_version, "2.05");
    // The OPROM version that was found is written, but with no firmware version the record keeps
    // its old text while the device box shows NA.
    EXPECT_EQ(ui.records[0].fw_version, "old fw");
}

TEST_F(ShowImageVersionsTest, FlashWithoutHeaderShowsNaAndKeepsTheRecord) {
    // All 0xFF, as erased flash, with no image header.
    ShowImageVersions(Bytes(0x1000, 0xFF), dialog, VersionSource::kFlash, 0);
    EXPECT_EQ(ui.device_lines, (std::vector<std::string>{"OPROM Version: NA", "FW Version: NA"}));
    EXPECT_EQ(ui.records[0].oprom_version, "old oprom");
    EXPECT_EQ(ui.records[0].fw_version, "old fw");
}

TEST_F(ShowImageVersionsTest, FlashWhoseImageBreaksTheRulesShowsNoVersion) {
    // Programming runs upwards from address 0: an update stopped inside the firmware
    // section leaves the header and the version bytes in place over a broken image.
    Bytes flash = test::FullImage();
    const size_t fw = test::HeaderWord(flash, kHdrFwOffset);
    flash.resize(512 * 1024, 0xFF);
    // Everything from 0x80 bytes into the firmware section onward is erased, and the assert shows
    // the version bytes still read back.
    std::fill(flash.begin() + static_cast<ptrdiff_t>(fw + 0x80), flash.end(), 0xFF);
    ASSERT_EQ(FirmwareVersion(flash), "120921_00_00_01");

    ShowImageVersions(flash, dialog, VersionSource::kFlash, 1);
    // Yet both versions show NA and neither record changes, so the shown versions depend on the
    // whole image being valid, not only on the version bytes.
    EXPECT_EQ(ui.device_lines, (std::vector<std::string>{"OPROM Version: NA", "FW Version: NA"}));
    EXPECT_EQ(ui.records[1].fw_version, "old fw");
    EXPECT_EQ(ui.records[1].oprom_version, "old oprom");
}

TEST_F(ShowImageVersionsTest, ImageFileVersionsGoToTheLabelsOnly) {
    ShowImageVersions(test::FullImage(), dialog, VersionSource::kImageFile, 0);
    EXPECT_EQ(ui.oprom_label, "OPROM Version: 1.07");
    EXPECT_EQ(ui.fw_label, "FW Version: 120921_00_00_01");
    // The image-file source writes only the labels: no device-box lines and no record changes.
    EXPECT_TRUE(ui.device_lines.empty());
    EXPECT_EQ(ui.records[0].fw_version, "old fw");
}

TEST_F(ShowImageVersionsTest, ImageFileWithoutHeaderShowsNaOnTheLabelsAndInTheDeviceBox) {
    // The first call sets real versions on the labels, so the second must overwrite them with NA.
    ShowImageVersions(test::FullImage(), dialog, VersionSource::kImageFile, 0);
    ShowImageVersions(Bytes(0x1000, 0), dialog, VersionSource::kImageFile, 0);
    EXPECT_EQ(ui.oprom_label, "OPROM Version: NA");
    EXPECT_EQ(ui.fw_label, "FW Version: NA");
    // Unlike a valid image file, one without a header also adds NA lines to the device box.
    EXPECT_EQ(ui.device_lines, (std::vector<std::string>{"OPROM Version: NA", "FW Version: NA"}));
    EXPECT_EQ(ui.records[0].fw_version, "old fw");
}

TEST_F(ShowImageVersionsTest, SlotOutsideTheRecordsChangesNoRecord) {
    ShowImageVersions(test::FullImage(), dialog, VersionSource::kFlash, 4);
    ShowImageVersions(test::FullImage(), dialog, VersionSource::kFlash, -1);
    // Both calls still add their two device-box lines each; only the record update is skipped for
    // slots 4 and -1.
    EXPECT_EQ(ui.device_lines.size(), 4u);
    for (const auto& r : ui.records) EXPECT_EQ(r.fw_version, "old fw");
}

}  // namespace
}  // namespace zeq::image
