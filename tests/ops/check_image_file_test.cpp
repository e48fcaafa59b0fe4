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
    Status Check(const std::string& path, bool silent = false,
                 RawImageUse raw = RawImageUse::kRefused) {
        ImageSettings settings;
        settings.load_fw = path;
        ImageDialog dialog = ui.dialog(silent);
        return CheckImageFile(settings, dialog, raw);
    }
    test::TempDir dir;
    test::RecordingDialog ui;
};

TEST_F(CheckImageFileTest, ValidFileShowsItsVersionsOnTheLabels) {
    EXPECT_EQ(Check(Write("fw.rom", test::FullImage())), kStatusOk);
    EXPECT_EQ(ui.messages,
              (Lines{"Begin to check the firmware bin file....",
                     "Get the firmware bin file version and OPTION ROM version....END!!"}));
    EXPECT_EQ(ui.fw_label, "FW Version: 120921_00_00_01");
    EXPECT_EQ(ui.oprom_label, "OPROM Version: 1.07");
    EXPECT_TRUE(ui.boxes.empty());
}

// A file without the header signature is no image: it is named with the reason,
// unless it is a whole chip's contents that may be used (then the run asks first, in
// the window, or --raw-image asked for it).
TEST_F(CheckImageFileTest, FileWithoutHeaderIsInvalidUnlessAWholeChipThatMayBeUsed) {
    Bytes broken = test::FullImage();
    broken[kHeaderOffset] = 0x00;
    const std::string broken_size = std::to_string(broken.size());
    struct Case {
        const char* name;
        Bytes bytes;
        RawImageUse raw;
        Status status;
        std::string reason;  // the line after "is not a valid"; or, valid, the last line
    };
    const std::string ask_line =
        " has no image header: Start asks before it is used as a whole chip's contents";
    const std::string whole_chip =
        "No image header signature at 0x200: a whole chip's contents (64 KB) is used only when "
        "asked for "
        "(--raw-image, or Yes to the question at Start)";
    const Case cases[] = {
        {"empty",
         {},
         RawImageUse::kAccepted,
         kStatusInvalid,
         "No image header signature at 0x200: the file is empty"},
        {"one byte", Bytes(1, 0xFF), RawImageUse::kAccepted, kStatusInvalid,
         "No image header signature at 0x200, and 1 byte is no flash part's size"},
        {"1000 bytes", Bytes(1000, 0x5A), RawImageUse::kAskedAtStart, kStatusInvalid,
         "No image header signature at 0x200, and 1000 bytes is no flash part's size"},
        {"signature broken", broken, RawImageUse::kAccepted, kStatusInvalid,
         "No image header signature at 0x200, and " + broken_size +
             " bytes is no flash part's size"},
        {"whole chip refused", Bytes(64 * 1024, 0xFF), RawImageUse::kRefused, kStatusInvalid,
         whole_chip},
        {"whole chip, asked at Start", Bytes(64 * 1024, 0xFF), RawImageUse::kAskedAtStart,
         kStatusOk, ask_line},
        {"whole chip accepted", Bytes(64 * 1024, 0xFF), RawImageUse::kAccepted, kStatusOk,
         "Get the firmware bin file version and OPTION ROM version....END!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui = test::RecordingDialog();
        const std::string path = Write("plain.rom", c.bytes);
        EXPECT_EQ(Check(path, false, c.raw), c.status);
        EXPECT_EQ(ui.fw_label, "FW Version: NA");
        EXPECT_EQ(ui.oprom_label, "OPROM Version: NA");
        ASSERT_FALSE(ui.messages.empty());
        if (c.status == kStatusOk) {
            EXPECT_EQ(ui.messages.back(), c.reason == ask_line ? path + ask_line : c.reason);
            EXPECT_TRUE(ui.boxes.empty());
        } else {
            EXPECT_EQ(ui.messages,
                      (Lines{"Begin to check the firmware bin file....",
                             path + " is not a valid ZEQ742X/R SPI ROM file!!!", c.reason}));
            EXPECT_EQ(ui.boxes,
                      Lines{path + " is not valid. Please select another ZEQ742X/R file"});
        }
    }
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
        EXPECT_EQ(
            ui.boxes,
            silent ? Lines{} : Lines{path + " is not valid. Please select another ZEQ742X/R file"});
    }
}

TEST_F(CheckImageFileTest, MissingFileOrDirectoryCannotBeOpened) {
    for (const std::string& path : {dir.file("missing.rom"), dir.path()}) {
        ui = test::RecordingDialog();
        EXPECT_EQ(Check(path), kStatusFileError);
        EXPECT_EQ(ui.messages, (Lines{"Begin to check the firmware bin file....",
                                      "Can't open file: " + path + "!!!"}));
        EXPECT_EQ(ui.fw_label, "unchanged");
    }
}

}  // namespace
}  // namespace zeq::image
