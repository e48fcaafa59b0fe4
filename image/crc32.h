// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF,
// final complement), the checksum of every image section.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zeq {

class CGetCrc {
  public:
    virtual ~CGetCrc() = default;

    // `previous`: the CRC of the bytes before these, for a section taken piece by
    // piece (0 for the first piece).
    uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t previous = 0) const;
    uint32_t Crc32(const uint8_t* bytes, size_t n) const { return Crc32(std::span(bytes, n)); }

  private:
    // Built once at compile time: the table never changes, so workers and the dialog
    // thread can share one CGetCrc without racing on it.
    static const std::array<uint32_t, 256> kTable;
};

}  // namespace zeq
