// machine.json: the description of a simulated machine, parsed and checked.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zeqio::sim {

using IdBytes = std::array<uint8_t, 3>;  // "FF FF FF" = the part does not answer that command

enum class FlashTiming { kInstant, kDatasheet };
enum class GrantMode { kNormal, kNever };

struct StuckBits {
    uint32_t address = 0;
    uint8_t mask = 0;  // these bits read 0 whatever is written
};

struct FlashFaults {
    bool erase_never_finishes = false;
    bool ignore_program = false;
    std::vector<StuckBits> stuck_zero_bits;
    std::vector<uint32_t> flip_read_once;  // first read of each address returns it inverted
};

struct FlashConfig {
    std::string part;  // name in the chip catalogue; empty: a generic chip
    std::optional<IdBytes> jedec_id;
    std::optional<IdBytes> signature_id;
    uint32_t size_kb = 0;       // resolved: override, else the part's, else 512
    std::string contents_path;  // absolute path of the flash array file
    bool write_protected = false;
    FlashTiming timing = FlashTiming::kInstant;
    FlashFaults faults;
};

struct ControllerConfig {
    uint8_t bus = 0, device = 0, function = 0;
    uint16_t vendor_id = 0x1D42;
    uint16_t device_id = 0;
    uint16_t subsystem_vendor_id = 0;
    uint16_t subsystem_id = 0;
    uint32_t bar = 0;
    uint8_t link_status = 0;
    GrantMode grant = GrantMode::kNormal;
    bool spi_stuck_busy = false;
    uint32_t spi_busy_reads = 0;     // control reads that show busy after each cycle start
    uint32_t grant_delay_reads = 0;  // control reads after a grant request before the grant shows
    bool mmio_fail = false;
    std::map<uint32_t, uint8_t> mmio;  // register offset -> initial byte
    std::optional<FlashConfig> flash;
};

struct DeviceConfig {
    uint8_t bus = 0, device = 0, function = 0;
    uint16_t vendor_id = 0;
    uint16_t device_id = 0;
};

struct MachineConfig {
    std::string dir;
    std::vector<ControllerConfig> controllers;
    std::vector<DeviceConfig> devices;
};

// Size of the controller's memory-mapped register space behind its BAR.
inline constexpr uint32_t kRegisterSpaceSize = 0x1000;

// Reads <dir>/machine.json. On a fault returns nullopt and sets `error` to one line
// naming the file and the fault. Creates missing flash contents files (all 0xFF).
std::optional<MachineConfig> LoadMachineConfig(const std::string& dir, std::string& error);

}  // namespace zeqio::sim
