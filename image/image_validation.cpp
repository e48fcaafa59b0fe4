#include "image/image_validation.h"

#include "common/flash_limits.h"

#include "image/crc32.h"
#include "image/image_header.h"
#include "image/image_layout.h"
#include "image/le_bytes.h"

namespace zeq::image {
namespace {

// A section of length 0 covers no bytes: its CRC is that of nothing (0), wherever
// its offset points.
bool CrcMatches(std::span<const uint8_t> image, const SectionSpan& s) {
    const auto bytes = s.length == 0 ? std::span<const uint8_t>{} : image.subspan(s.offset, s.length);
    return CGetCrc().Crc32(bytes) == s.crc;
}

bool Inside(std::span<const uint8_t> image, const SectionSpan& s) {
    return s.length == 0 || SpanFits(s.offset, s.length, image.size());
}

}  // namespace

ImageRule CheckImage(std::span<const uint8_t> image) {
    switch (FindHeader(image)) {
        case HeaderState::kAbsent: return ImageRule::kNoSignature;
        case HeaderState::kTruncated: return ImageRule::kHeaderTruncated;
        case HeaderState::kPresent: break;
    }
    const ImageHeader h = *ReadImageHeader(image);
    if (h.computed_sum != h.header_sum) return ImageRule::kHeaderSum;
    if (h.image_length != image.size()) return ImageRule::kImageLength;

    if (h.oprom.present()) {
        if (h.oprom.offset != kOptionRomOffset) return ImageRule::kOptionRomOffset;
        if (!Inside(image, h.oprom)) return ImageRule::kOptionRomOutside;
        if (!CrcMatches(image, h.oprom)) return ImageRule::kOptionRomCrc;
    }
    if (h.table.present()) {
        if (h.table.offset != kSecondTableOffset) return ImageRule::kTableOffset;
        if (h.table.length != kSecondTableLength) return ImageRule::kTableLength;
        if (!CrcMatches(image, h.table)) return ImageRule::kTableCrc;  // inside: the header follows it
    }
    if (h.table.present() && !h.firmware.present()) return ImageRule::kTableWithoutFirmware;
    if (!h.table.present() && h.firmware.present()) return ImageRule::kFirmwareWithoutTable;

    if (h.firmware.present()) {
        if (!Inside(image, h.firmware)) return ImageRule::kFirmwareOutside;
        if (!CrcMatches(image, h.firmware)) return ImageRule::kFirmwareCrc;
        if (h.extra.present()) {
            if (!Inside(image, h.extra)) return ImageRule::kExtraOutside;
            if (!CrcMatches(image, h.extra)) return ImageRule::kExtraCrc;
        }
    }
    return ImageRule::kValid;
}

ImageRule CheckFlashImage(std::span<const uint8_t> flash) {
    const auto header = ReadImageHeader(flash);
    if (!header) return CheckImage(flash);
    if (header->image_length > flash.size()) {
        return header->computed_sum != header->header_sum ? ImageRule::kHeaderSum : ImageRule::kImageLength;
    }
    return CheckImage(flash.first(header->image_length));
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
        case ImageRule::kValid: return "valid";
        case ImageRule::kNoSignature: return "no image header signature at 0x200";
        case ImageRule::kHeaderTruncated: return "the file ends inside the image header";
        case ImageRule::kHeaderSum: return "header sum (byte 0x2FF) does not match bytes 0x200-0x2FE";
        case ImageRule::kImageLength: return "image_length differs from the file length";
        case ImageRule::kOptionRomOffset: return "oprom_offset is neither 0 nor 0x2000";
        case ImageRule::kOptionRomOutside: return "the option ROM section runs past the end of the file";
        case ImageRule::kOptionRomCrc: return "oprom_crc does not match the option ROM section";
        case ImageRule::kTableOffset: return "table_offset is neither 0 nor 0x100";
        case ImageRule::kTableLength: return "table_length is not 0x100";
        case ImageRule::kTableCrc: return "table_crc does not match bytes 0x100-0x1FF";
        case ImageRule::kTableWithoutFirmware: return "second table section present without a firmware section";
        case ImageRule::kFirmwareWithoutTable: return "firmware section present without the second table section";
        case ImageRule::kFirmwareOutside: return "the firmware section runs past the end of the file";
        case ImageRule::kFirmwareCrc: return "fw_crc does not match the firmware section";
        case ImageRule::kExtraOutside: return "the further section runs past the end of the file";
        case ImageRule::kExtraCrc: return "extra_crc does not match the further section";
    }
    return "unknown rule";
}

}  // namespace zeq::image
