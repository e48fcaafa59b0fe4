// Bounded little-endian access to image bytes: a read that would pass the end of the
// buffer gives nothing instead of reading past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zeq::image {

// True when [offset, offset + length) lies inside a buffer of `size` bytes; 64-bit
// arithmetic so that offsets near 4 GiB cannot wrap.
constexpr bool SpanFits(uint64_t offset, uint64_t length, size_t size) {
    return offset <= size && length <= size - offset;
}

inline std::optional<uint16_t> ReadU16(std::span<const uint8_t> bytes, uint64_t offset) {
    if (!SpanFits(offset, 2, bytes.size())) return std::nullopt;
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::optional<uint32_t> ReadU32(std::span<const uint8_t> bytes, uint64_t offset) {
    if (!SpanFits(offset, 4, bytes.size())) return std::nullopt;
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// The caller has checked that the four bytes fit.
inline void WriteU32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void WriteU16(std::span<uint8_t> bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Low 8 bits of the sum of bytes [from, from + count); the caller has checked the bounds.
inline uint8_t ByteSum(std::span<const uint8_t> bytes, size_t from, size_t count) {
    unsigned sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += bytes[i];
    return static_cast<uint8_t>(sum);
}

}  // namespace zeq::image
