// The validity rules an image file must pass before it is written or compared.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/status.h"
#include "image/byte_source.h"

namespace zeq::image {

// The rules in the order they are checked; CheckImage names the first one broken.
enum class ImageRule {
    kValid,
    kNoSignature,      // bytes 0x200-0x20F are not the header signature (or the file ends first)
    kHeaderTruncated,  // signature present, file ends inside the header
    kHeaderSum,
    kImageLength,       // image_length differs from the file length
    kOptionRomOffset,   // present but not at 0x2000
    kOptionRomOutside,  // runs past the end of the file
    kOptionRomCrc,
    kTableOffset,  // present but not at 0x100
    kTableLength,  // not 0x100
    kTableCrc,
    kTableWithoutFirmware,
    kFirmwareWithoutTable,
    kFirmwareOutside,
    kFirmwareCrc,
    kExtraOutside,
    kExtraCrc,
};

ImageRule CheckImage(std::span<const uint8_t> image);
// The same rules over bytes read on demand: the header, then only what each rule
// checks, and nothing after the first rule broken. nullopt when bytes a rule needed
// could not be read.
std::optional<ImageRule> CheckImage(ByteSource& image);

// The image a flash holds: its first image_length bytes, checked as an image file
// of that length (the rest of the chip is whatever the erase left). A header that
// claims more than the chip holds breaks the length rule. A flash whose update was
// cut short has its header and version bytes programmed but a section CRC wrong.
ImageRule CheckFlashImage(std::span<const uint8_t> flash);
std::optional<ImageRule> CheckFlashImage(ByteSource& flash);

// Whether a file without the header signature may stand for a whole chip's contents
// (a saved flash, a raw restore). Only someone who asked for it may write one.
enum class RawImage { kRefused, kAccepted };

// A file without the header signature whose length is a flash part's capacity: taken
// as a whole chip's contents when raw images are accepted.
bool IsRawWholeChipImage(std::span<const uint8_t> image);

// kStatusOk when the image may be used, kStatusInvalid otherwise. A file without the
// header signature is no image: it passes only as a raw whole-chip image, and only
// when `raw` accepts one.
Status ValidateImage(std::span<const uint8_t> image, RawImage raw = RawImage::kRefused);

// A short English description of the rule, for the image tool.
const char* DescribeRule(ImageRule rule);

}  // namespace zeq::image
