#include "image/image_validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image/image_layout.h"
#include "test_images.h"

namespace zeq::image {
namespace {

using test::SetHeaderWord;

Bytes OptionRomOnlyImage() {
    ImageParts parts;
    parts.option_rom = MakeOptionRom(2, 5);
    return BuildImage(parts);
}

Bytes NoSignature(size_t size) { return Bytes(size, 0x00); }

struct Case {
    std::string name;
    std::function<Bytes()> make;
    std::function<void(Bytes&)> corrupt;
    ImageRule expected;
};

void Nothing(Bytes&) {}

void FlipByte(Bytes& img, size_t at) {
    img[at] ^= 0x01;
}

class ImageValidationTest : public testing::TestWithParam<Case> {};

TEST_P(ImageValidationTest, NamesTheFirstRuleBroken) {
    const Case& c = GetParam();
    Bytes img = c.make();
    c.corrupt(img);
    EXPECT_EQ(CheckImage(img), c.expected) << DescribeRule(CheckImage(img));
    EXPECT_EQ(ValidateImage(img), c.expected == ImageRule::kValid ? kStatusOk : kStatusInvalid);
}

const Case kCases[] = {
    {"BuiltImageIsValid", test::FullImage, Nothing, ImageRule::kValid},
    {"OptionRomWithoutTableAndFirmwareIsValid", OptionRomOnlyImage, Nothing, ImageRule::kValid},
    {"NoSignatureIsValidWithoutFurtherChecks", [] { return NoSignature(0x1000); }, Nothing, ImageRule::kValid},
    {"EmptyFileIsValid", [] { return Bytes{}; }, Nothing, ImageRule::kValid},
    {"FileEndingInsideTheSignatureIsValid",
     [] {
         Bytes img = test::FullImage();
         img.resize(kHeaderOffset + kSignatureSize - 1);
         return img;
     },
     Nothing, ImageRule::kValid},
    {"SignatureButFileEndsInsideTheHeader",
     [] {
         Bytes img = test::FullImage();
         img.resize(kHdrSum);
         return img;
     },
     Nothing, ImageRule::kHeaderTruncated},
    {"HeaderSumOffByOne", test::FullImage, [](Bytes& img) { img[kHdrSum] += 1; }, ImageRule::kHeaderSum},
    {"HeaderSumCheckedBeforeBrokenSections", test::FullImage,
     [](Bytes& img) {
         FlipByte(img, kOptionRomOffset + 0x100);
         img[kHdrSum] += 1;
     },
     ImageRule::kHeaderSum},
    {"ImageLengthOneLessThanFile", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrImageLength, static_cast<uint32_t>(img.size() - 1)); },
     ImageRule::kImageLength},
    {"FileLongerThanImageLength", test::FullImage, [](Bytes& img) { img.push_back(0xFF); }, ImageRule::kImageLength},
    {"OptionRomAt0x1000", test::FullImage, [](Bytes& img) { SetHeaderWord(img, kHdrOpromOffset, 0x1000); },
     ImageRule::kOptionRomOffset},
    {"OptionRomRunningPastTheEnd", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrOpromLength, static_cast<uint32_t>(img.size())); },
     ImageRule::kOptionRomOutside},
    {"OptionRomLengthThatWouldWrap", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrOpromLength, 0xFFFFF000); }, ImageRule::kOptionRomOutside},
    {"OptionRomByteChanged", test::FullImage, [](Bytes& img) { FlipByte(img, kOptionRomOffset + 0x7FF); },
     ImageRule::kOptionRomCrc},
    {"SecondTableAt0x180", test::FullImage, [](Bytes& img) { SetHeaderWord(img, kHdrTableOffset, 0x180); },
     ImageRule::kTableOffset},
    {"SecondTableLength0x80", test::FullImage, [](Bytes& img) { SetHeaderWord(img, kHdrTableLength, 0x80); },
     ImageRule::kTableLength},
    {"SecondTableByteChanged", test::FullImage, [](Bytes& img) { FlipByte(img, kSecondTableOffset + 0xFF); },
     ImageRule::kTableCrc},
    {"SecondTableWithoutFirmware", test::FullImage, [](Bytes& img) { SetHeaderWord(img, kHdrFwOffset, 0); },
     ImageRule::kTableWithoutFirmware},
    {"FirmwareWithoutSecondTable", test::FullImage, [](Bytes& img) { SetHeaderWord(img, kHdrTableOffset, 0); },
     ImageRule::kFirmwareWithoutTable},
    {"FirmwareOffsetPastTheEnd", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrFwOffset, 0xFFFFFFF0); }, ImageRule::kFirmwareOutside},
    {"FirmwareByteChanged", test::FullImage,
     [](Bytes& img) { FlipByte(img, test::HeaderWord(img, kHdrFwOffset) + kFwVersionOffset); },
     ImageRule::kFirmwareCrc},
    {"ExtraSectionRunningPastTheEnd", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrExtraLength, 0x10000); }, ImageRule::kExtraOutside},
    {"ExtraSectionByteChanged", test::FullImage, [](Bytes& img) { FlipByte(img, img.size() - 1); },
     ImageRule::kExtraCrc},
    {"ExtraSectionNotCheckedWithoutFirmware", OptionRomOnlyImage,
     [](Bytes& img) {
         SetHeaderWord(img, kHdrExtraOffset, 0xFFFFFFF0);
         SetHeaderWord(img, kHdrExtraLength, 0x100);
     },
     ImageRule::kValid},
};

INSTANTIATE_TEST_SUITE_P(Rules, ImageValidationTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param_info) { return param_info.param.name; });

TEST(ImageBuilderTest, SealingAfterAChangeMakesTheImageValidAgain) {
    Bytes img = test::FullImage();
    FlipByte(img, test::HeaderWord(img, kHdrFwOffset) + 0x20);
    ASSERT_EQ(CheckImage(img), ImageRule::kFirmwareCrc);
    SealImage(img);
    EXPECT_EQ(CheckImage(img), ImageRule::kValid);
}

}  // namespace
}  // namespace zeq::image
