#include "zeqio/sim/chip_catalogue.h"

#include <array>

namespace zeqio::sim {
namespace {

constexpr std::array kChips = {
    ChipInfo{"MX25L4006E", {0xC2, 0x20, 0x13}, {0x12, 0x12, 0x12}, 512},
    ChipInfo{"W25X40CL", {0xEF, 0x30, 0x13}, {0x12, 0x12, 0x12}, 512},
    ChipInfo{"EN25F40", {0x1C, 0x31, 0x13}, {0x12, 0x12, 0x12}, 512},
    ChipInfo{"25VF040B", {0xBF, 0x25, 0x8D}, {0xBF, 0x8D, 0xBF}, 512},
};

}  // namespace

const ChipInfo* FindChip(std::string_view name) {
    for (const ChipInfo& chip : kChips) {
        if (chip.name == name) return &chip;
    }
    return nullptr;
}

}  // namespace zeqio::sim
