// The controller's SPI master as seen through register window indices 0xA00
// (data) and 0xA04 (control).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "zeqio/sim/machine_config.h"
#include "zeqio/sim/sim_counters.h"
#include "zeqio/sim/spi_flash_chip.h"

namespace zeqio::sim {

// Window indices of the two SPI registers (offsets in the register space).
inline constexpr uint32_t kSpiDataRegister = 0xA00;  // cycle bytes, first in bits 0-7
inline constexpr uint32_t kSpiControlRegister = 0xA04;

// Control register bits.
inline constexpr uint32_t kSpiCountMask = 0x07;    // bytes of the cycle to start, 1 to 4
inline constexpr uint32_t kSpiOutput = 1u << 3;    // 1: bytes go to the flash; 0: they come from it
inline constexpr uint32_t kSpiDeselect = 1u << 4;  // chip select, 1 = deselected
inline constexpr uint32_t kSpiBusy = 1u << 5;  // written 1: start a cycle; reads 1 while it runs
inline constexpr uint32_t kSpiGrantRequest = 1u << 16;  // the host asks for the SPI bus
inline constexpr uint32_t kSpiGrant = 1u << 17;         // read-only: the host owns the bus

// Callers hold the owning controller's lock.
class SpiMaster {
  public:
    // `chip` nullptr: nothing answers on the SPI bus.
    SpiMaster(const ControllerConfig& config, std::unique_ptr<SpiFlashChip> chip);

    uint32_t ReadData() const { return data_; }
    void WriteData(uint32_t value);
    // Not const: the busy bit and a delayed grant are measured in control reads.
    uint32_t ReadControl();
    void WriteControl(uint32_t value);

    SpiCounters counters() const;
    std::vector<uint8_t> flash_bytes() const;

  private:
    struct Cycle {
        uint32_t count = 0;
        bool output = false;
        uint32_t shifted = 0;  // an output cycle's bytes, taken from the data register at its start
    };

    void DriveChipSelect();
    void StartCycle(uint32_t count, bool output);
    void RunCycle(const Cycle& cycle);
    void FinishPendingCycle();

    const bool grant_never_;
    const bool stuck_busy_;
    const uint32_t busy_reads_;   // control reads that show busy after each start
    const uint32_t grant_delay_;  // control reads after a request before the grant shows
    std::unique_ptr<SpiFlashChip> chip_;
    uint32_t data_ = 0;
    uint32_t control_ = kSpiDeselect;  // as written, without the busy and grant bits
    bool granted_ = false;
    bool grant_pending_ = false;
    uint32_t grant_reads_left_ = 0;
    bool cycle_pending_ = false;  // started, still shifting: busy reads 1
    Cycle pending_;
    uint32_t busy_reads_left_ = 0;
    bool selected_ = false;     // chip select as the chip sees it
    bool opcode_next_ = false;  // the next byte on the bus is a command's first
    std::array<uint64_t, 256> commands_{};
    MasterEvents events_;
};

}  // namespace zeqio::sim
