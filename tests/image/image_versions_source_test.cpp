// The version rules over bytes read on demand: what they read, and what a read that
// fails costs (only the version it was reading, or every version when the flash's
// image rules could not be checked).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "image/image_header.h"
#include "image/image_versions.h"
#include "test_images.h"

namespace zeq::image {
namespace {

constexpr size_t kFlashSize = 512 * 1024;

// A flash in memory whose reads starting at `failing_at` fail; it notes how far reads go.
class FlakyFlash final : public ByteSource {
  public:
    FlakyFlash(std::span<const uint8_t> bytes, std::optional<uint64_t> failing_at)
        : bytes_(bytes), failing_at_(failing_at) {}
    uint64_t size() const override { return bytes_.size(); }
    bool Read(uint64_t offset, std::span<uint8_t> out) override {
        if (offset == failing_at_) return false;
        bytes_read += out.size();
        end_read = std::max(end_read, offset + out.size());
        return bytes_.Read(offset, out);
    }
    uint64_t bytes_read = 0;
    uint64_t end_read = 0;  // one past the last byte read

  private:
    SpanSource bytes_;
    std::optional<uint64_t> failing_at_;
};

Bytes InFlash(Bytes image) {
    image.resize(kFlashSize, 0xFF);
    return image;
}

size_t FwAt() {
    return test::HeaderWord(test::FullImage(), kHdrFwOffset);
}

// MakeOptionRom puts its PCI data structure at 0x1C: the revision is at 0x2E-0x2F.
constexpr uint64_t kRevisionLow = kOptionRomOffset + 0x1C + kPciDataRevisionOffset;

struct FailureCase {
    const char* name;
    uint64_t failing_at;
    VersionSource source;
    std::optional<std::string> option_rom;
    std::optional<std::string> firmware;
};

const FailureCase kFailures[] = {
    {"HeaderOfAFlash", kHeaderOffset, VersionSource::kFlash, std::nullopt, std::nullopt},
    {"HeaderFieldsOfAFlash", kHeaderOffset + kSignatureSize, VersionSource::kFlash, std::nullopt,
     std::nullopt},
    {"HeaderOfAFile", kHeaderOffset, VersionSource::kImageFile, std::nullopt, std::nullopt},
    {"PciDataPointer", kOptionRomOffset + kPciDataPointerOffset, VersionSource::kFlash,
     std::nullopt, "120921_00_00_01"},
    {"RevisionLowByte", kRevisionLow, VersionSource::kFlash, std::nullopt, "120921_00_00_01"},
    {"RevisionHighByte", kRevisionLow + 1, VersionSource::kFlash, std::nullopt, "120921_00_00_01"},
    {"FirmwareVersionBytes", FwAt() + kFwVersionOffset, VersionSource::kFlash, "1.07",
     std::nullopt},
    // The flash's image rules read the section for its CRC: unchecked, it shows nothing.
    {"FirmwareSectionOfAFlash", FwAt(), VersionSource::kFlash, std::nullopt, std::nullopt},
    {"OptionRomSectionOfAFlash", kOptionRomOffset, VersionSource::kFlash, std::nullopt,
     std::nullopt},
    {"SecondTableOfAFlash", 0x100, VersionSource::kFlash, std::nullopt, std::nullopt},
    // An image file's versions do not depend on its CRCs.
    {"FirmwareSectionOfAFile", FwAt(), VersionSource::kImageFile, "1.07", "120921_00_00_01"},
};

class VersionReadFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(VersionReadFailure, OnlyTheVersionsMadeOfTheUnreadBytesAreMissing) {
    const Bytes flash = InFlash(test::FullImage());
    FlakyFlash source(flash, GetParam().failing_at);
    const ImageVersions versions = ReadImageVersions(source, GetParam().source);
    EXPECT_EQ(versions.option_rom, GetParam().option_rom);
    EXPECT_EQ(versions.firmware, GetParam().firmware);
}

INSTANTIATE_TEST_SUITE_P(Reads, VersionReadFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& param_info) {
                             return param_info.param.name;
                         });

TEST(VersionReads, NothingFailingGivesTheVersionsOfTheWholeBuffer) {
    const Bytes flash = InFlash(test::FullImage());
    FlakyFlash source(flash, std::nullopt);
    const ImageVersions sparse = ReadImageVersions(source, VersionSource::kFlash);
    const ImageVersions whole = ReadImageVersions(flash, VersionSource::kFlash);
    EXPECT_EQ(sparse.option_rom, "1.07");
    EXPECT_EQ(sparse.firmware, "120921_00_00_01");
    EXPECT_EQ(sparse.option_rom, whole.option_rom);
    EXPECT_EQ(sparse.firmware, whole.firmware);
    EXPECT_EQ(sparse.has_header, whole.has_header);
}

TEST(VersionReads, AFlashWithoutTheHeaderCostsItsSignatureOnly) {
    const Bytes blank(kFlashSize, 0xFF);
    FlakyFlash source(blank, std::nullopt);
    const ImageVersions versions = ReadImageVersions(source, VersionSource::kFlash);
    EXPECT_FALSE(versions.has_header);
    EXPECT_EQ(source.bytes_read, kSignatureSize);
    EXPECT_EQ(source.end_read, kHeaderOffset + kSignatureSize);
}

TEST(VersionReads, AFlashHoldingAnImageIsReadNoFurtherThanTheImage) {
    const Bytes image = test::FullImage();
    const Bytes flash = InFlash(image);
    FlakyFlash source(flash, std::nullopt);
    ReadImageVersions(source, VersionSource::kFlash);
    EXPECT_LE(source.end_read, image.size());
    // Each byte the image rules check once, the header three times: by the versions,
    // the flash rule and the image rule.
    EXPECT_LE(source.bytes_read, image.size() + 3 * kHeaderSize);
}

TEST(VersionReads, AHeaderThatBreaksTheRulesStopsTheReadingThere) {
    Bytes image = test::FullImage();
    image[kHdrSum] ^= 1;
    const Bytes flash = InFlash(image);
    FlakyFlash source(flash, std::nullopt);
    const ImageVersions versions = ReadImageVersions(source, VersionSource::kFlash);
    EXPECT_TRUE(versions.has_header);
    EXPECT_EQ(versions.firmware, std::nullopt);
    EXPECT_LE(source.end_read, kHeaderOffset + kHeaderSize);
}

}  // namespace
}  // namespace zeq::image
