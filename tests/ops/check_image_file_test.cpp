#include "ops/check_image_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/image/test_images.h"
#include "tests/ops/recording_dialog.h"
#include "tests/support/temp_dir.h"

namespace zeq::image {
namespace {

using Lines = std::vector<std::string>;

class CheckImageFileTest : public testing::Test {
protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.file(name);
        test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    Status Check(const std::string& path, bool silent = false) {
        ImageSettings settings;
        settings.load_fw = path;
        ImageDialog dialog = ui.dialog(silent);
        return CheckImageFile(settings, dialog);
    }
    test::TempDir dir;
    test::RecordingDialog ui;
};

TEST_F(CheckImageFileTest, ValidFileShowsItsVersionsOnTheLabels) {
    EXPECT_EQ(Check(Write("fw.rom", test::FullImage())), kStatusOk);
    EXPECT_EQ(ui.messages, (Lines{"Begin to check the firmware bin file....",
                                  "Get the firmware bin file version and OPTION ROM version....END!!"}));
    EXPECT_EQ(ui.fw_label, "FW Version: 120921_00_00_01");
    EXPECT_EQ(ui.oprom_label, "OPROM Version: 1.07");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CheckImageFileTest, FileWithoutHeaderIsAcceptedWithNaVersions) {
    EXPECT_EQ(Check(Write("plain.rom", Bytes(0x1000, 0))), kStatusOk);
    EXPECT_EQ(ui.fw_label, "FW Version: NA");
    EXPECT_EQ(ui.oprom_label, "OPROM Version: NA");
}

TEST_F(CheckImageFileTest, InvalidFileSetsNaAndAsksForAnotherUnlessSilent) {
    Bytes bad = test::FullImage();
    bad[kHdrSum] += 1;
    const std::string path = Write("bad.rom", bad);
    for (bool silent : {false, true}) {
        ui = test::RecordingDialog();
        EXPECT_EQ(Check(path, silent), kStatusInvalid);
        EXPECT_EQ(ui.messages, (Lines{"Begin to check the firmware bin file....",
                                      path + " is not a valid ZEQ742X/R SPI ROM file!!!"}));
        EXPECT_EQ(ui.fw_label, "FW Version: NA");
        EXPECT_EQ(ui.oprom_label, "OPROM Version: NA");
        EXPECT_EQ(ui.boxes, silent ? Lines{} : Lines{path + " is not valid. Please select another ZEQ742X/R file"});
    }
}

TEST_F(CheckImageFileTest, MissingFileOrDirectoryCannotBeOpened) {
    for (const std::string& path : {dir.file("missing.rom"), dir.path()}) {
        ui = test::RecordingDialog();
        EXPECT_EQ(Check(path), kStatusFileError);
        EXPECT_EQ(ui.messages, (Lines{"Begin to check the firmware bin file....", "Can't open file: " + path + "!!!"}));
        EXPECT_EQ(ui.fw_label, "unchanged");
    }
}

}  // namespace
}  // namespace zeq::image
