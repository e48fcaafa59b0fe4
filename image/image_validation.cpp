#include "image/image_validation.h"

#include <algorithm>
#include <array>

#include "common/flash_limits.h"
#include "image/crc32.h"
#include "image/image_header.h"
#include "image/image_layout.h"
#include "image/le_bytes.h"

namespace zeq::image {
namespace {

// Sections are read in pieces of this size, so a flash's section costs no buffer of
// its own size.
constexpr size_t kCrcPiece = 4096;

// A section of length 0 covers no bytes: its CRC is that of nothing (0), wherever
// its offset points. nullopt: a byte of the section could not be read.
std::optional<bool> CrcMatches(ByteSource& image, const SectionSpan& s) {
    std::array<uint8_t, kCrcPiece> piece;
    uint32_t crc = 0;
    for (uint64_t done = 0; done < s.length;) {
        const auto bytes = std::span(piece).first(
            static_cast<size_t>(std::min<uint64_t>(kCrcPiece, s.length - done)));
        if (!image.Read(s.offset + done, bytes)) return std::nullopt;
        crc = CGetCrc().Crc32(bytes, crc);
        done += bytes.size();
    }
    return crc == s.crc;
}

// kValid when the section's CRC matches, `broken` when it does not, nullopt when
// its bytes could not be read.
std::optional<ImageRule> CrcRule(ByteSource& image, const SectionSpan& s, ImageRule broken) {
    const auto matches = CrcMatches(image, s);
    if (!matches) return std::nullopt;
    return *matches ? ImageRule::kValid : broken;
}

bool Inside(const ByteSource& image, const SectionSpan& s) {
    return s.length == 0 || SpanFits(s.offset, s.length, image.size());
}

}  // namespace

std::optional<ImageRule> CheckImage(ByteSource& image) {
    const auto header = ReadImageHeader(image);
    if (!header) return std::nullopt;
    switch (header->state) {
        case HeaderState::kAbsent:
            return ImageRule::kNoSignature;
        case HeaderState::kTruncated:
            return ImageRule::kHeaderTruncated;
        case HeaderState::kPresent:
            break;
    }
    const ImageHeader& h = *header->fields;
    if (h.computed_sum != h.header_sum) return ImageRule::kHeaderSum;
    if (h.image_length != image.size()) return ImageRule::kImageLength;

    // A CRC rule that is broken, or could not be checked, ends the check.
    std::optional<ImageRule> crc;
    if (h.oprom.present()) {
        if (h.oprom.offset != kOptionRomOffset) return ImageRule::kOptionRomOffset;
        if (!Inside(image, h.oprom)) return ImageRule::kOptionRomOutside;
        if ((crc = CrcRule(image, h.oprom, ImageRule::kOptionRomCrc)) != ImageRule::kValid)
            return crc;
    }
    if (h.table.present()) {
        if (h.table.offset != kSecondTableOffset) return ImageRule::kTableOffset;
        if (h.table.length != kSecondTableLength) return ImageRule::kTableLength;
        // Inside: the header follows it.
        if ((crc = CrcRule(image, h.table, ImageRule::kTableCrc)) != ImageRule::kValid) return crc;
    }
    if (h.table.present() && !h.firmware.present()) return ImageRule::kTableWithoutFirmware;
    if (!h.table.present() && h.firmware.present()) return ImageRule::kFirmwareWithoutTable;

    if (h.firmware.present()) {
        if (!Inside(image, h.firmware)) return ImageRule::kFirmwareOutside;
        if ((crc = CrcRule(image, h.firmware, ImageRule::kFirmwareCrc)) != ImageRule::kValid)
            return crc;
        if (h.extra.present()) {
            if (!Inside(image, h.extra)) return ImageRule::kExtraOutside;
            if ((crc = CrcRule(image, h.extra, ImageRule::kExtraCrc)) != ImageRule::kValid)
                return crc;
        }
    }
    return ImageRule::kValid;
}

ImageRule CheckImage(std::span<const uint8_t> image) {
    SpanSource bytes(image);
    return *CheckImage(bytes);  // memory never fails a read
}

std::optional<ImageRule> CheckFlashImage(ByteSource& flash) {
    const auto header = ReadImageHeader(flash);
    if (!header) return std::nullopt;
    if (!header->fields) return CheckImage(flash);
    const ImageHeader& h = *header->fields;
    if (h.image_length > flash.size()) {
        return h.computed_sum != h.header_sum ? ImageRule::kHeaderSum : ImageRule::kImageLength;
    }
    PrefixSource image(flash, h.image_length);
    return CheckImage(image);
}

ImageRule CheckFlashImage(std::span<const uint8_t> flash) {
    SpanSource bytes(flash);
    return *CheckFlashImage(bytes);
}

bool IsRawWholeChipImage(std::span<const uint8_t> image) {
    return FindHeader(image) == HeaderState::kAbsent && IsFlashPartSize(image.size());
}

Status ValidateImage(std::span<const uint8_t> image, RawImage raw) {
    if (raw == RawImage::kAccepted && IsRawWholeChipImage(image)) return kStatusOk;
    return CheckImage(image) == ImageRule::kValid ? kStatusOk : kStatusInvalid;
}

const char* DescribeRule(ImageRule rule) {
    switch (rule) {
        case ImageRule::kValid:
            return "valid";
        case ImageRule::kNoSignature:
            return "no image header signature at 0x200";
        case ImageRule::kHeaderTruncated:
            return "the file ends inside the image header";
        case ImageRule::kHeaderSum:
            return "header sum (byte 0x2FF) does not match bytes 0x200-0x2FE";
        case ImageRule::kImageLength:
            return "image_length differs from the file length";
        case ImageRule::kOptionRomOffset:
            return "oprom_offset is neither 0 nor 0x2000";
        case ImageRule::kOptionRomOutside:
            return "the option ROM section runs past the end of the file";
        case ImageRule::kOptionRomCrc:
            return "oprom_crc does not match the option ROM section";
        case ImageRule::kTableOffset:
            return "table_offset is neither 0 nor 0x100";
        case ImageRule::kTableLength:
            return "table_length is not 0x100";
        case ImageRule::kTableCrc:
            return "table_crc does not match bytes 0x100-0x1FF";
        case ImageRule::kTableWithoutFirmware:
            return "second table section present without a firmware section";
        case ImageRule::kFirmwareWithoutTable:
            return "firmware section present without the second table section";
        case ImageRule::kFirmwareOutside:
            return "the firmware section runs past the end of the file";
        case ImageRule::kFirmwareCrc:
            return "fw_crc does not match the firmware section";
        case ImageRule::kExtraOutside:
            return "the further section runs past the end of the file";
        case ImageRule::kExtraCrc:
            return "extra_crc does not match the further section";
    }
    return "unknown rule";
}

}  // namespace zeq::image
