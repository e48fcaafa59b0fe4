#include "image/register_table.h"

#include "image/le_bytes.h"

namespace zeq::image {

std::optional<size_t> FindEndMarker(std::span<const uint8_t> image) {
    for (size_t k = 0; k < kRegisterTableMaxEntries; ++k) {
        const auto word = ReadU32(image, RegisterEntryOffset(k));
        if (!word) return std::nullopt;
        if (*word == kRegisterTableEndMarker) return k;
    }
    return std::nullopt;
}

RegisterTable ReadRegisterTable(std::span<const uint8_t> image) {
    RegisterTable table;
    table.marker = FindEndMarker(image);
    for (size_t k = 0; k < table.marker.value_or(kRegisterTableMaxEntries); ++k) {
        const size_t at = RegisterEntryOffset(k);
        const auto value = ReadU16(image, at);
        const auto reg = ReadU16(image, at + 2);
        if (!value || !reg) break;
        table.entries.push_back({*value, *reg});
    }
    return table;
}

}  // namespace zeq::image
