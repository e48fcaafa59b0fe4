/*
 * Drives CheckImage over a table of built images, each optionally corrupted, and expects the first
 * rule broken. ValidateImage must agree, giving kStatusOk only for kValid and kStatusInvalid
 * otherwise. Later tests check CheckFlashImage on a 64 KB flash read-back, where the image is
 * followed by erased 0xFF bytes. They also cover IsRawWholeChipImage together with the RawImage
 * modes for files without a header signature, and SealImage making a changed image valid again.
 * Images come from test::FullImage and BuildImage, and header words are changed through
 * SetHeaderWord so that only the intended rule breaks.
 */
#include "image/image_validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image/image_layout.h"
#include "test_images.h"

namespace zeq::image {
namespace {

using test::SetHeaderWord;

// An image with only an option ROM: no second table and no firmware section.
Bytes OptionRomOnlyImage() {
    ImageParts parts;
    parts.option_rom = MakeOptionRom(2, 5);
    return BuildImage(parts);
}

// All zeros, so no header signature anywhere.
Bytes NoSignature(size_t size) {
    return Bytes(size, 0x00);
}

// A header with no section at all, cut to 0x400 bytes (image_length and sum fixed).
Bytes HeaderOnlyImage() {
    // Built with no sections, then cut to 0x400 bytes with image_length rewritten to match, so the
    // length rule passes.
    Bytes img = BuildImage({});
    img.resize(0x400);
    SetHeaderWord(img, kHdrImageLength, 0x400);
    return img;
}

// Describes an empty section at `offset` with the given CRC (the header sum fixed).
void EmptySection(Bytes& img, size_t descriptor, uint32_t offset, uint32_t crc) {
    // The offset and length go in with plain writes; the final SetHeaderWord writes the CRC and
    // fixes the sum over all three words, so it must come last.
    WriteU32(img, descriptor, offset);
    WriteU32(img, descriptor + 4, 0);
    SetHeaderWord(img, descriptor + 8, crc);
}

struct Case {
    std::string name;
    std::function<Bytes()> make;
    std::function<void(Bytes&)> corrupt;
    // The first rule CheckImage should report for the corrupted image.
    ImageRule expected;
};

void Nothing(Bytes&) {}

// Flipping the lowest bit is enough to change a section's CRC.
void FlipByte(Bytes& img, size_t at) {
    img[at] ^= 0x01;
}

class ImageValidationTest : public testing::TestWithParam<Case> {};

// `corrupt` runs after `make`; on a mismatch, DescribeRule prints the rule actually reported.
TEST_P(ImageValidationTest, NamesTheFirstRuleBroken) {
    const Case& c = GetParam();
    Bytes img = c.make();
    c.corrupt(img);
    EXPECT_EQ(CheckImage(img), c.expected) << DescribeRule(CheckImage(img));
    EXPECT_EQ(ValidateImage(img), c.expected == ImageRule::kValid ? kStatusOk : kStatusInvalid);
}

// Several cases pin the order of checks: a header-sum error wins over a broken section, and a file
// cut before the signature ends has no signature rather than a truncated header.
const Case kCases[] = {
    {"BuiltImageIsValid", test::FullImage, Nothing, ImageRule::kValid},
    {"OptionRomWithoutTableAndFirmwareIsValid", OptionRomOnlyImage, Nothing, ImageRule::kValid},
    {"NoSignatureIsNoImage", [] { return NoSignature(0x1000); }, Nothing, ImageRule::kNoSignature},
    {"EmptyFileIsNoImage", [] { return Bytes{}; }, Nothing, ImageRule::kNoSignature},
    {"SignatureOverwrittenIsNoImage", test::FullImage,
     [](Bytes& img) { img[kHeaderOffset] ^= 0xFF; }, ImageRule::kNoSignature},
    {"FileEndingInsideTheSignatureIsNoImage",
     [] {
         Bytes img = test::FullImage();
         // One byte short of the full signature.
         img.resize(kHeaderOffset + kSignatureSize - 1);
         return img;
     },
     Nothing, ImageRule::kNoSignature},
    {"SignatureButFileEndsInsideTheHeader",
     [] {
         Bytes img = test::FullImage();
         // The signature is whole, but the file ends where the header sum would be.
         img.resize(kHdrSum);
         return img;
     },
     Nothing, ImageRule::kHeaderTruncated},
    {"HeaderSumOffByOne", test::FullImage, [](Bytes& img) { img[kHdrSum] += 1; },
     ImageRule::kHeaderSum},
    {"HeaderSumCheckedBeforeBrokenSections", test::FullImage,
     [](Bytes& img) {
         // Both the option ROM and the header sum are broken; the sum is reported.
         FlipByte(img, kOptionRomOffset + 0x100);
         img[kHdrSum] += 1;
     },
     ImageRule::kHeaderSum},
    {"ImageLengthOneLessThanFile", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrImageLength, static_cast<uint32_t>(img.size() - 1)); },
     ImageRule::kImageLength},
    {"FileLongerThanImageLength", test::FullImage, [](Bytes& img) { img.push_back(0xFF); },
     ImageRule::kImageLength},
    {"OptionRomAt0x1000", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrOpromOffset, 0x1000); }, ImageRule::kOptionRomOffset},
    {"OptionRomRunningPastTheEnd", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrOpromLength, static_cast<uint32_t>(img.size())); },
     ImageRule::kOptionRomOutside},
    {"OptionRomLengthThatWouldWrap", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrOpromLength, 0xFFFFF000); },
     ImageRule::kOptionRomOutside},
    {"OptionRomByteChanged", test::FullImage,
     [](Bytes& img) { FlipByte(img, kOptionRomOffset + 0x7FF); }, ImageRule::kOptionRomCrc},
    {"SecondTableAt0x180", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrTableOffset, 0x180); }, ImageRule::kTableOffset},
    {"SecondTableLength0x80", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrTableLength, 0x80); }, ImageRule::kTableLength},
    {"SecondTableByteChanged", test::FullImage,
     [](Bytes& img) { FlipByte(img, kSecondTableOffset + 0xFF); }, ImageRule::kTableCrc},
    {"SecondTableWithoutFirmware", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrFwOffset, 0); }, ImageRule::kTableWithoutFirmware},
    {"FirmwareWithoutSecondTable", test::FullImage,
     [](Bytes& img) { SetHeaderWord(img, kHdrTableOffset, 0); }, ImageRule::kFirmwareWithoutTable},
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
         // Without firmware, an extra section far outside the file is never looked at.
         SetHeaderWord(img, kHdrExtraOffset, 0xFFFFFFF0);
         SetHeaderWord(img, kHdrExtraLength, 0x100);
     },
     ImageRule::kValid},
    // A section of length 0 covers no bytes, so it never runs past the end and its
    // CRC is that of nothing: 0.
    {"EmptyOptionRomPastTheEndOfAShortFile", HeaderOnlyImage,
     [](Bytes& img) { EmptySection(img, kHdrOpromOffset, kOptionRomOffset, 0); },
     ImageRule::kValid},
    {"EmptyFirmwareWithItsOffsetPastTheEnd", test::FullImage,
     [](Bytes& img) { EmptySection(img, kHdrFwOffset, 0xFFFFFFF0, 0); }, ImageRule::kValid},
    {"EmptyExtraSectionPastTheEnd", test::FullImage,
     [](Bytes& img) { EmptySection(img, kHdrExtraOffset, 0x7FFFFFFF, 0); }, ImageRule::kValid},
    {"EmptySectionWithACrcOtherThanZero", test::FullImage,
     [](Bytes& img) { EmptySection(img, kHdrExtraOffset, 0x7FFFFFFF, 0x1234); },
     ImageRule::kExtraCrc},
};

INSTANTIATE_TEST_SUITE_P(Rules, ImageValidationTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param_info) {
                             return param_info.param.name;
                         });

// A flash read back: the image, then what the chip erase left (0xFF) up to 64 KB.
Bytes OnFlash(Bytes img) {
    // resize pads with 0xFF up to 64 KB; an image already longer than that would be cut.
    img.resize(64 * 1024, 0xFF);
    return img;
}

TEST(FlashImageTest, ChecksTheImageInTheFirstImageLengthBytesOfTheFlash) {
    const Bytes image = test::FullImage();
    const size_t fw = test::HeaderWord(image, kHdrFwOffset);
    struct FlashCase {
        const char* name;
        Bytes flash;
        ImageRule expected;
    };
    Bytes cut_short = OnFlash(image);  // programming stopped inside the firmware section
    // Everything from 0x100 bytes into the firmware section onward is left erased, so the firmware
    // CRC fails.
    std::fill(cut_short.begin() + static_cast<ptrdiff_t>(fw + 0x100), cut_short.end(), 0xFF);
    Bytes too_long = OnFlash(image);
    // SetHeaderWord keeps the sum right, so only the length one byte past the chip is wrong.
    SetHeaderWord(too_long, kHdrImageLength, 64 * 1024 + 1);
    Bytes bad_sum = OnFlash(image);
    bad_sum[kHdrSum] += 1;
    Bytes bad_sum_and_length = too_long;
    // Copies too_long and then breaks the sum: the sum is reported before the length.
    bad_sum_and_length[kHdrSum] += 1;
    // "image filling the whole chip" passes the image without padding, so the flash is exactly
    // image_length bytes.
    const FlashCase cases[] = {
        {"valid image, erased rest", OnFlash(image), ImageRule::kValid},
        {"image filling the whole chip", image, ImageRule::kValid},
        {"erased chip", Bytes(64 * 1024, 0xFF), ImageRule::kNoSignature},
        {"update cut short", cut_short, ImageRule::kFirmwareCrc},
        {"image_length beyond the chip", too_long, ImageRule::kImageLength},
        {"header sum wrong", bad_sum, ImageRule::kHeaderSum},
        {"header sum wrong and length beyond the chip", bad_sum_and_length, ImageRule::kHeaderSum},
    };
    for (const FlashCase& c : cases) {
        EXPECT_EQ(CheckFlashImage(c.flash), c.expected)
            << c.name << ": " << DescribeRule(CheckFlashImage(c.flash));
    }
}

// A file without the header signature passes only as a whole chip's contents (its
// length a flash part's capacity), and only when raw images are accepted.
TEST(RawImageTest, OnlyAWholeChipWithoutHeaderPassesAndOnlyWhenAccepted) {
    Bytes broken = test::FullImage();
    broken[kHeaderOffset] ^= 0xFF;
    // A whole chip's size, but its signature is intact, so the broken sum makes it a broken image
    // rather than a raw one.
    Bytes whole_chip_with_broken_header = OnFlash(test::FullImage());
    whole_chip_with_broken_header[kHdrSum] += 1;
    struct RawCase {
        const char* name;
        Bytes image;
        bool raw;     // IsRawWholeChipImage
        bool passes;  // with RawImage::kAccepted
    };
    // Of the sizes tried, only 64 KB and 512 KB count as whole chips; 64 KB + 1 and 96 KB do not.
    // A valid image is not raw, yet passes.
    const RawCase cases[] = {
        {"empty", Bytes{}, false, false},
        {"1 byte", Bytes(1, 0xFF), false, false},
        {"1000 bytes", Bytes(1000, 0x5A), false, false},
        {"a good image with its signature broken", broken, false, false},
        {"64 KB erased", Bytes(64 * 1024, 0xFF), true, true},
        {"512 KB of zeros", Bytes(512 * 1024, 0x00), true, true},
        {"one byte more than 64 KB", Bytes(64 * 1024 + 1, 0xFF), false, false},
        {"96 KB", Bytes(96 * 1024, 0xFF), false, false},
        {"a valid image", test::FullImage(), false, true},
        // The header decides: a whole chip with a broken header is a broken image.
        {"a whole chip whose header is broken", whole_chip_with_broken_header, false, false},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsRawWholeChipImage(c.image), c.raw);
        EXPECT_EQ(ValidateImage(c.image, RawImage::kAccepted),
                  c.passes ? kStatusOk : kStatusInvalid);
        // Only a valid image passes when raw images are not accepted.
        EXPECT_EQ(ValidateImage(c.image),
                  c.name == std::string("a valid image") ? kStatusOk : kStatusInvalid);
        // Calling ValidateImage without a mode behaves like RawImage::kRefused.
        EXPECT_EQ(ValidateImage(c.image, RawImage::kRefused), ValidateImage(c.image));
    }
}

TEST(ImageBuilderTest, SealingAfterAChangeMakesTheImageValidAgain) {
    Bytes img = test::FullImage();
    // A firmware byte changed 0x20 into the section breaks its CRC until SealImage recomputes the
    // checks.
    FlipByte(img, test::HeaderWord(img, kHdrFwOffset) + 0x20);
    ASSERT_EQ(CheckImage(img), ImageRule::kFirmwareCrc);
    SealImage(img);
    EXPECT_EQ(CheckImage(img), ImageRule::kValid);
}

}  // namespace
}  // namespace zeq::image
