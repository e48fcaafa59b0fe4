// The simulated chips' own catalogue: what each SPI flash part answers and how it
// behaves, kept apart from the tool's parts table so that a wrong row there shows
// up as a failing test instead of being mirrored here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "zeqio/sim/chip_family.h"
#include "zeqio/sim/machine_config.h"

namespace zeqio::sim {

struct ChipInfo {
    std::string_view name;
    IdBytes jedec_id;   // answer to 0x9F; FF FF FF from the parts without the command
    uint8_t id_device;  // the signature byte, or the device byte of a two-byte 0xAB answer
    uint32_t size_kb;
    const ChipFamily* family;
};

// Every part the controllers are shipped with, grouped by family.
std::span<const ChipInfo> AllChips();

// nullptr when the name is not in the catalogue.
const ChipInfo* FindChip(std::string_view name);

// The chip of a flash block without `part`: 256-byte pages, chip erase 0xC7 or 0x60,
// one status byte, no enable-write-status, no answer to 0x9F or 0xAB unless given.
const ChipFamily& GenericFamily();

}  // namespace zeqio::sim
