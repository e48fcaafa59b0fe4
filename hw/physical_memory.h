// Physical memory access for the controller registers that live only in the
// memory-mapped register space (the link mode registers).
#pragma once

#include <cstdint>

#include "common/clock.h"
#include "hw/io_library.h"

namespace zeq {

// Every mapping covers this many bytes, whatever the access.
inline constexpr uint32_t kPhysicalWindow = 4096;

// Copies `size` bytes (a multiple of 4) from `physical` into `destination`, one
// library call per byte. 0 on success; otherwise the failing ReadMEM's code, with
// the destination untouched. A size that is not a multiple of 4 returns -10.
int ReadPhysical(IoLibrary& io, uint8_t* destination, uint32_t size, uint32_t physical);

// Writes one byte. The register block needs settling time around a byte store:
// 100 ms before a store through an unaligned address, 100 ms after a good store.
// 0 on success, otherwise WriteMEM's code.
int WritePhysicalByte(IoLibrary& io, Clock& clock, uint32_t physical, const uint8_t* value);

}  // namespace zeq
