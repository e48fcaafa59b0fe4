#include "image/crc32.h"

namespace zeq {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

constexpr uint32_t Reflect(uint32_t value, int bits) {
    uint32_t out = 0;
    for (int i = 0; i < bits; ++i) {
        if (value & (1u << i)) out |= 1u << (bits - 1 - i);
    }
    return out;
}

// The table in its textbook form: each index reflected into the top byte, eight
// shifts with the unreflected polynomial, the word reflected back.
constexpr std::array<uint32_t, 256> BuildTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = Reflect(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit) c = (c << 1) ^ ((c & 0x80000000u) ? kPolynomial : 0);
        table[i] = Reflect(c, 32);
    }
    return table;
}

}  // namespace

constinit const std::array<uint32_t, 256> CGetCrc::kTable = BuildTable();

uint32_t CGetCrc::Crc32(std::span<const uint8_t> bytes, uint32_t previous) const {
    uint32_t c = previous ^ 0xFFFFFFFF;
    for (uint8_t b : bytes) c = (c >> 8) ^ kTable[(c ^ b) & 0xFF];
    return c ^ 0xFFFFFFFF;
}

}  // namespace zeq
