// Images for the tests, made with the image tool's own builder.
#pragma once

#include <cstdint>
#include <span>

#include "image/image_builder.h"
#include "image/image_layout.h"
#include "image/le_bytes.h"

namespace zeq::test {

// Option ROM 1.07, firmware 12 09 21 00 00 01 with the second table, a further
// section, and one register entry.
inline image::ImageParts FullParts() {
    image::ImageParts parts;
    parts.registers = {{0x1234, 0x0100}};
    parts.option_rom = image::MakeOptionRom(0x01, 0x07);
    parts.firmware = image::Bytes(0x400, 0x5C);
    parts.firmware_version = image::FirmwareVersionBytes{0x12, 0x09, 0x21, 0x00, 0x00, 0x01};
    parts.second_table = image::Bytes(0x100, 0x77);
    parts.extra = image::Bytes(0x80, 0x3E);
    return parts;
}

inline image::Bytes FullImage() {
    return image::BuildImage(FullParts());
}

inline uint32_t HeaderWord(std::span<const uint8_t> img, size_t at) {
    return *image::ReadU32(img, at);
}

// Changes one header word and fixes the header sum, so only the rule about that
// word can break.
inline void SetHeaderWord(std::span<uint8_t> img, size_t at, uint32_t value) {
    image::WriteU32(img, at, value);
    image::SealHeaderSum(img);
}

}  // namespace zeq::test
