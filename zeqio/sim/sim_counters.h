// What the simulated machine counts for tests: plain data, shared by the simulation
// and by the inspector through which tests read it.
#pragma once

#include <array>
#include <cstdint>

namespace zeqio::sim {

// Configuration-space accesses to one controller.
struct AccessCounters {
    uint64_t config_reads = 0;
    uint64_t config_writes = 0;
};

// Commands the chip received and did not carry out.
struct ChipEvents {
    uint64_t refused_write_disabled = 0;  // program, erase or status write without its enable
    uint64_t refused_busy = 0;            // any command but read status while busy
    uint64_t refused_protected = 0;       // program or erase aimed at a protected area
    uint64_t refused_malformed = 0;       // wrong number of bytes before chip select rose
    uint64_t unsupported_opcode = 0;      // not a command of this part
};

// What the SPI master was asked to do at the wrong moment.
struct MasterEvents {
    uint64_t starts_while_busy = 0;  // control writes with the start bit while a cycle ran; dropped
    uint64_t writes_while_busy = 0;  // every control or data register write while a cycle ran
    uint64_t cycles_without_grant = 0;  // cycles started while the host did not own the bus
};

struct SpiCounters {
    std::array<uint64_t, 256> commands{};  // commands sent to a selected chip, by opcode
    ChipEvents chip;
    MasterEvents master;
    bool grant_requested =
        false;  // the host's request bit as it stands now: the bus is still asked for
};

}  // namespace zeqio::sim
