// A simulated ZEQ742X/R controller: its configuration space, the register window
// at 0xD0/0xD4, and its memory-mapped register space (with the SPI master inside).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "zeqio/sim/machine_config.h"
#include "zeqio/sim/sim_function.h"
#include "zeqio/sim/spi_master.h"
#include "zeqio/sim/spin_lock.h"

namespace zeqio::sim {

// Configuration-space offsets the controller implements.
inline constexpr uint8_t kCfgId = 0x00;  // vendor ID (bits 0-15), device ID (16-31)
inline constexpr uint8_t kCfgCommand = 0x04;
inline constexpr uint8_t kCfgClass = 0x08;       // class code and revision
inline constexpr uint8_t kCfgBar5 = 0x24;        // memory base of the register space
inline constexpr uint8_t kCfgSubsystem = 0x2C;   // subsystem vendor ID (0-15), subsystem ID (16-31)
inline constexpr uint8_t kCfgLinkStatus = 0x92;  // byte: SATA link status
inline constexpr uint8_t kCfgWindowIndex = 0xD0;  // register offset for the window
inline constexpr uint8_t kCfgWindowData = 0xD4;   // 32-bit register at that offset

class SimController final : public SimFunction {
  public:
    // `chip` nullptr: no flash on the SPI bus.
    SimController(const ControllerConfig& config, std::unique_ptr<SpiFlashChip> chip);

    uint32_t ConfigRead32(uint8_t offset) override;
    void ConfigWrite32(uint8_t offset, uint32_t value) override;

    // Physical access to one byte of the register space; 0 or kMemAccessFailed.
    uint32_t MmioRead8(uint32_t offset, uint8_t& out);
    uint32_t MmioWrite8(uint32_t offset, uint8_t value);

    uint32_t bar() const { return bar_; }
    const ControllerConfig& config() const { return config_; }

    // Inspection (tests and benchmarks).
    AccessCounters counters() const;
    SpiCounters spi_counters() const;
    uint8_t register_byte(uint32_t offset) const;
    // The flash array as it is now; empty when no flash is on the SPI bus.
    std::vector<uint8_t> flash_bytes() const;

  private:
    uint32_t RegRead32(uint32_t offset);  // with mu_ held
    void RegWrite32(uint32_t offset, uint32_t value);

    const ControllerConfig config_;
    const uint32_t bar_;
    std::array<uint32_t, 64> config_space_{};  // read-only apart from the window

    mutable SpinLock mu_;
    uint32_t window_index_ = 0;
    std::array<uint8_t, kRegisterSpaceSize> regs_{};
    SpiMaster spi_;
    AccessCounters counters_;
};

}  // namespace zeqio::sim
