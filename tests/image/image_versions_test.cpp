#include "image/image_versions.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "image/show_versions.h"
#include "recording_dialog.h"
#include "test_images.h"

namespace zeq::image {
namespace {

constexpr size_t kO = kOptionRomOffset;

Bytes OptionRomOnlyImage() {
    ImageParts parts;
    parts.option_rom = MakeOptionRom(2, 5, 0x100);
    return BuildImage(parts);
}

size_t FwAt(const Bytes& img) { return test::HeaderWord(img, kHdrFwOffset); }

struct Case {
    std::string name;
    std::function<Bytes()> make;
    std::optional<std::string> firmware;
    std::optional<std::string> option_rom;
};

class ImageVersionsTest : public testing::TestWithParam<Case> {};

TEST_P(ImageVersionsTest, FindsOrMissesEachVersion) {
    const Bytes img = GetParam().make();
    EXPECT_EQ(FirmwareVersion(img), GetParam().firmware);
    EXPECT_EQ(OptionRomVersion(img), GetParam().option_rom);
}

const Case kCases[] = {
    {"BuiltImage", test::FullImage, "120921_00_00_01", "1.07"},
    {"NoSignature", [] { return Bytes(0x1000, 0); }, std::nullopt, std::nullopt},
    {"HeaderCutShort",
     [] {
         Bytes img = test::FullImage();
         img.resize(0x2F0);
         return img;
     },
     std::nullopt, std::nullopt},
    {"NoFirmwareSection", OptionRomOnlyImage, std::nullopt, "2.05"},
    {"PciDataAt0x1C",
     [] {
         Bytes img = OptionRomOnlyImage();
         WriteU16(img, kO + kPciDataPointerOffset, 0x1C);
         img[kO + 0x2E] = 0x05;
         img[kO + 0x2F] = 0x02;
         return img;
     },
     std::nullopt, "2.05"},
    {"FirmwareVersionBytesAreHexDigits",
     [] {
         Bytes img = test::FullImage();
         const uint8_t v[] = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
         std::copy(std::begin(v), std::end(v), img.begin() + FwAt(img) + kFwVersionOffset);
         return img;
     },
     "0A0B0C_0D_0E_0F", "1.07"},
    {"ErasedOffsetsMeanAbsent",
     [] {
         Bytes img = test::FullImage();
         WriteU32(img, kHdrFwOffset, kErasedWord);
         WriteU32(img, kHdrOpromOffset, kErasedWord);
         return img;
     },
     std::nullopt, std::nullopt},
    {"FlashLargerThanImageStillShowsVersions",
     [] {
         Bytes img = test::FullImage();
         img.resize(512 * 1024, 0xFF);
         return img;
     },
     "120921_00_00_01", "1.07"},
    {"PciDataPointerWrapsAt16Bits",
     [] {
         Bytes img = OptionRomOnlyImage();
         WriteU16(img, kO + kPciDataPointerOffset, 0xFFEE);  // revision at O+0 (low), O+1 (high)
         return img;
     },
     std::nullopt, "aa.55"},
    {"PciDataBeyondTheEnd",
     [] {
         Bytes img = OptionRomOnlyImage();
         WriteU16(img, kO + kPciDataPointerOffset, 0x7000);
         return img;
     },
     std::nullopt, std::nullopt},
    {"OptionRomOffsetAtLastByte",
     [] {
         Bytes img = OptionRomOnlyImage();
         WriteU32(img, kHdrOpromOffset, static_cast<uint32_t>(img.size() - 1));
         return img;
     },
     std::nullopt, std::nullopt},
    {"FirmwareVersionBytesPastTheEnd",
     [] {
         Bytes img = test::FullImage();
         WriteU32(img, kHdrFwOffset, static_cast<uint32_t>(img.size() - kFwVersionOffset - 2));
         return img;
     },
     std::nullopt, "1.07"},
};

INSTANTIATE_TEST_SUITE_P(Versions, ImageVersionsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param_info) { return param_info.param.name; });

class ShowImageVersionsTest : public testing::Test {
protected:
    ShowImageVersionsTest() {
        for (auto& r : ui.records) {
            r.fw_version = "old fw";
            r.oprom_version = "old oprom";
        }
    }
    test::RecordingDialog ui;
    ImageDialog dialog = ui.dialog();
};

TEST_F(ShowImageVersionsTest, FlashVersionsGoToTheDeviceBoxAndTheSlotsRecord) {
    ShowImageVersions(test::FullImage(), dialog, VersionTarget::kFlash, 2);
    EXPECT_EQ(ui.device_lines, (std::vector<std::string>{"OPROM Version: 1.07", "FW Version: 120921_00_00_01"}));
    EXPECT_EQ(ui.records[2].oprom_version, "1.07");
    EXPECT_EQ(ui.records[2].fw_version, "120921_00_00_01");
    EXPECT_EQ(ui.records[1].fw_version, "old fw");
    EXPECT_EQ(ui.fw_label, "unchanged");
}

TEST_F(ShowImageVersionsTest, FlashVersionNotFoundLeavesTheRecordsText) {
    ShowImageVersions(OptionRomOnlyImage(), dialog, VersionTarget::kFlash, 0);
    EXPECT_EQ(ui.device_lines, (std::vector<std::string>{"OPROM Version: 2.05", "FW Version: NA"}));
    EXPECT_EQ(ui.records[0].oprom_version, "2.05");
    EXPECT_EQ(ui.records[0].fw_version, "old fw");
}

TEST_F(ShowImageVersionsTest, FlashWithoutHeaderShowsNaAndKeepsTheRecord) {
    ShowImageVersions(Bytes(0x1000, 0xFF), dialog, VersionTarget::kFlash, 0);
    EXPECT_EQ(ui.device_lines, (std::vector<std::string>{"OPROM Version: NA", "FW Version: NA"}));
    EXPECT_EQ(ui.records[0].oprom_version, "old oprom");
    EXPECT_EQ(ui.records[0].fw_version, "old fw");
}

TEST_F(ShowImageVersionsTest, FlashWhoseImageBreaksTheRulesShowsNoVersion) {
    // Programming runs upwards from address 0: an update stopped inside the firmware
    // section leaves the header and the version bytes in place over a broken image.
    Bytes flash = test::FullImage();
    const size_t fw = FwAt(flash);
    flash.resize(512 * 1024, 0xFF);
    std::fill(flash.begin() + static_cast<ptrdiff_t>(fw + 0x80), flash.end(), 0xFF);
    ASSERT_EQ(FirmwareVersion(flash), "120921_00_00_01");

    ShowImageVersions(flash, dialog, VersionTarget::kFlash, 1);
    EXPECT_EQ(ui.device_lines, (std::vector<std::string>{"OPROM Version: NA", "FW Version: NA"}));
    EXPECT_EQ(ui.records[1].fw_version, "old fw");
    EXPECT_EQ(ui.records[1].oprom_version, "old oprom");
}

TEST_F(ShowImageVersionsTest, ImageFileVersionsGoToTheLabelsOnly) {
    ShowImageVersions(test::FullImage(), dialog, VersionTarget::kImageFile, 0);
    EXPECT_EQ(ui.oprom_label, "OPROM Version: 1.07");
    EXPECT_EQ(ui.fw_label, "FW Version: 120921_00_00_01");
    EXPECT_TRUE(ui.device_lines.empty());
    EXPECT_EQ(ui.records[0].fw_version, "old fw");
}

TEST_F(ShowImageVersionsTest, ImageFileWithoutHeaderShowsNaOnTheLabelsAndInTheDeviceBox) {
    ShowImageVersions(test::FullImage(), dialog, VersionTarget::kImageFile, 0);
    ShowImageVersions(Bytes(0x1000, 0), dialog, VersionTarget::kImageFile, 0);
    EXPECT_EQ(ui.oprom_label, "OPROM Version: NA");
    EXPECT_EQ(ui.fw_label, "FW Version: NA");
    EXPECT_EQ(ui.device_lines, (std::vector<std::string>{"OPROM Version: NA", "FW Version: NA"}));
    EXPECT_EQ(ui.records[0].fw_version, "old fw");
}

TEST_F(ShowImageVersionsTest, SlotOutsideTheRecordsChangesNoRecord) {
    ShowImageVersions(test::FullImage(), dialog, VersionTarget::kFlash, 4);
    ShowImageVersions(test::FullImage(), dialog, VersionTarget::kFlash, -1);
    EXPECT_EQ(ui.device_lines.size(), 4u);
    for (const auto& r : ui.records) EXPECT_EQ(r.fw_version, "old fw");
}

}  // namespace
}  // namespace zeq::image
