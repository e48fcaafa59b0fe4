// Building valid images from their parts: used by the image tool, the tests and the
// fuzz seeds, so that no image from elsewhere is needed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/register_table.h"

namespace zeq::image {

using Bytes = std::vector<uint8_t>;
using FirmwareVersionBytes = std::array<uint8_t, 6>;

struct ImageParts {
    // At most 63; with 63 there is no room left for the end marker.
    std::vector<RegisterEntry> registers;
    std::optional<Bytes> option_rom;  // placed at 0x2000
    std::optional<Bytes> firmware;    // follows the option ROM
    // Written 0x10 bytes into the firmware (which grows to hold them if needed).
    std::optional<FirmwareVersionBytes> firmware_version;
    // The second table section (0x100-0x1FF, at most 256 bytes, zero-padded). Always
    // described when there is firmware, as a valid image needs both or neither.
    std::optional<Bytes> second_table;
    std::optional<Bytes> extra;  // the further section, after the firmware
};

// A complete image: header with signature, descriptors, CRCs, length and sum.
// Unused bytes read 0xFF, as in an erased flash.
Bytes BuildImage(const ImageParts& parts);

// A PCI expansion ROM of `size` bytes (at least 0x40) whose data structure carries
// the code revision major.minor, e.g. (1, 0x07) for version 1.07.
Bytes MakeOptionRom(uint8_t major, uint8_t minor, size_t size = 0x800);

// Recomputes, from the descriptors in the header, the CRC of every section that lies
// inside the image, then image_length and the header sum. Lets a test change one
// field and keep everything else consistent. Does nothing without a complete header.
void SealImage(std::span<uint8_t> image);

// Recomputes only the header sum (byte 0x2FF).
void SealHeaderSum(std::span<uint8_t> image);

}  // namespace zeq::image
