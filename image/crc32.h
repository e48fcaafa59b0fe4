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

    uint32_t Crc32(std::span<const uint8_t> bytes) const;
    uint32_t Crc32(const uint8_t* bytes, size_t n) const { return Crc32(std::span(bytes, n)); }

private:
    // Built once at compile time: the table never changes, so workers and the dialog
    // thread can share one CGetCrc without racing on it.
    static const std::array<uint32_t, 256> kTable;
};

}  // namespace zeq
