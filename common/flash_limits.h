// The largest flash part any supported controller carries. No image larger than it
// can ever be written, so a file past it is refused before it is read into memory.
// The parts table (spi/flash_parts.h) checks at compile time that this is its
// largest capacity, including the size assumed for a part it does not know.
#pragma once

#include <cstdint>

namespace zeq {

inline constexpr uint32_t kLargestFlashPartBytes = 512 * 1024;

}  // namespace zeq
