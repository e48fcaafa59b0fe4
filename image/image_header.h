// Reading the image header (0x200-0x2FF): the signature and the section descriptors.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image/byte_source.h"

namespace zeq::image {

enum class HeaderState {
    kAbsent,     // no signature at 0x200 (or the file ends before it is complete)
    kTruncated,  // the signature is there but the file ends inside the header
    kPresent,
};

struct SectionSpan {
    uint32_t offset = 0;  // 0: the section is absent
    uint32_t length = 0;
    uint32_t crc = 0;
    bool present() const { return offset != 0; }
};

struct ImageHeader {
    SectionSpan oprom;
    SectionSpan table;
    SectionSpan firmware;
    SectionSpan extra;
    uint32_t image_length = 0;
    uint8_t header_sum = 0;    // as stored at 0x2FF
    uint8_t computed_sum = 0;  // of the bytes 0x200-0x2FE
};

HeaderState FindHeader(std::span<const uint8_t> image);

// The header fields; nothing unless the whole header lies inside the image.
std::optional<ImageHeader> ReadImageHeader(std::span<const uint8_t> image);

// The header as a source holds it, reading only the bytes 0x200-0x2FF (those of them
// the source has); nullopt when they could not be read.
struct SourceHeader {
    HeaderState state = HeaderState::kAbsent;
    std::optional<ImageHeader> fields;  // when the state is kPresent
};
std::optional<SourceHeader> ReadImageHeader(ByteSource& image);

}  // namespace zeq::image
