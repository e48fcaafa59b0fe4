// The simulated chips' own catalogue: what each SPI flash part answers and how it
// behaves, kept apart from the tool's parts table so that a wrong row there shows
// up as a failing test instead of being mirrored here.
#pragma once

#include <string_view>

#include "zeqio/sim/machine_config.h"

namespace zeqio::sim {

struct ChipInfo {
    std::string_view name;
    IdBytes jedec_id;      // answer to 0x9F; FF FF FF for parts without the command
    IdBytes signature_id;  // what 0xAB answers, first three bytes
    uint32_t size_kb;
};

// nullptr when the name is not in the catalogue.
const ChipInfo* FindChip(std::string_view name);

}  // namespace zeqio::sim
