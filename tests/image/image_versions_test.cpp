#include "image/image_versions.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "test_images.h"

namespace zeq::image {
namespace {

constexpr size_t kO = kOptionRomOffset;

Bytes SmallOptionRomOnlyImage() {
    ImageParts parts;
    parts.option_rom = MakeOptionRom(2, 5, 0x100);
    return BuildImage(parts);
}

size_t FwAt(const Bytes& img) {
    return test::HeaderWord(img, kHdrFwOffset);
}

struct VersionCase {
    std::string name;
    std::function<Bytes()> make;
    std::optional<std::string> firmware;
    std::optional<std::string> option_rom;
};

class ImageVersionsTest : public testing::TestWithParam<VersionCase> {};

TEST_P(ImageVersionsTest, FindsOrMissesEachVersion) {
    const Bytes img = GetParam().make();
    EXPECT_EQ(FirmwareVersion(img), GetParam().firmware);
    EXPECT_EQ(OptionRomVersion(img), GetParam().option_rom);
}

const VersionCase kVersionCases[] = {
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
         Bytes img = SmallOptionRomOnlyImage();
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
         Bytes img = SmallOptionRomOnlyImage();
         WriteU16(img, kO + kPciDataPointerOffset, 0xFFEE);  // revision at O+0 (low), O+1 (high)
         return img;
     },
     std::nullopt, "aa.55"},
    {"PciDataBeyondTheEnd",
     [] {
         Bytes img = SmallOptionRomOnlyImage();
         WriteU16(img, kO + kPciDataPointerOffset, 0x7000);
         return img;
     },
     std::nullopt, std::nullopt},
    {"OptionRomOffsetAtLastByte",
     [] {
         Bytes img = SmallOptionRomOnlyImage();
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

INSTANTIATE_TEST_SUITE_P(Versions, ImageVersionsTest, testing::ValuesIn(kVersionCases),
                         [](const testing::TestParamInfo<VersionCase>& param_info) {
                             return param_info.param.name;
                         });

TEST(ReadImageVersionsTest, AFlashWhoseImageBreaksTheRulesCarriesNoVersionAnImageFileStill) {
    // Programming runs upwards from address 0: an update stopped inside the firmware
    // section leaves the header and the version bytes in place over a broken image.
    Bytes flash = test::FullImage();
    const size_t fw = FwAt(flash);
    flash.resize(512 * 1024, 0xFF);
    std::fill(flash.begin() + static_cast<ptrdiff_t>(fw + 0x80), flash.end(), 0xFF);

    const ImageVersions from_flash = ReadImageVersions(flash, VersionSource::kFlash);
    EXPECT_TRUE(from_flash.has_header);
    EXPECT_EQ(from_flash.firmware, std::nullopt);
    EXPECT_EQ(from_flash.option_rom, std::nullopt);
    const ImageVersions from_file = ReadImageVersions(flash, VersionSource::kImageFile);
    EXPECT_EQ(from_file.firmware, "120921_00_00_01");
    EXPECT_EQ(from_file.option_rom, "1.07");
    EXPECT_FALSE(ReadImageVersions(Bytes(0x1000, 0), VersionSource::kImageFile).has_header);
}

}  // namespace
}  // namespace zeq::image
