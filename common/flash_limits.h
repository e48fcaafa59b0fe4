// The capacities of the flash parts any supported controller carries. No image larger
// than the largest can ever be written, so a file past it is refused before it is read
// into memory; and a file without an image header is taken only as a whole chip's
// contents (a saved flash), so its length must be one of these. The parts table
// (spi/flash_parts.h) checks at compile time that this list is exactly its set of
// capacities, including the size assumed for a part it does not know.
#pragma once

#include <array>
#include <cstdint>

namespace zeq {

// Smallest first.
inline constexpr std::array<uint32_t, 4> kFlashPartSizes = {64 * 1024, 128 * 1024, 256 * 1024,
                                                            512 * 1024};

inline constexpr uint32_t kLargestFlashPartBytes = kFlashPartSizes.back();

// Whether `bytes` is the capacity of a supported flash part.
constexpr bool IsFlashPartSize(uint64_t bytes) {
    for (const uint32_t size : kFlashPartSizes) {
        if (bytes == size) return true;
    }
    return false;
}

}  // namespace zeq
