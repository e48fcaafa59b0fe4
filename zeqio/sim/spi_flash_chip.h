// A simulated SPI NOR flash chip: a state machine fed one byte at a time between a
// chip-select fall and rise. Read-type commands answer while selected; program,
// erase and status writes run when chip select rises. Driver mistakes are ignored
// as the silicon ignores them, and counted in ChipEvents for tests.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "zeqio/sim/chip_catalogue.h"
#include "zeqio/sim/flash_array.h"
#include "zeqio/sim/machine_config.h"
#include "zeqio/sim/sim_counters.h"
#include "zeqio/sim/sim_time.h"

namespace zeqio::sim {

// Status byte 1 bits every part shares.
inline constexpr uint8_t kStatusRegBusy = 0x01;
inline constexpr uint8_t kStatusRegWriteEnable = 0x02;
inline constexpr uint8_t kStatusRegAai = 0x40;  // SST: auto-address-increment programming active

// In `instant` timing an erase, program or status write reads busy this many times.
inline constexpr uint32_t kInstantBusyReads = 2;

class SpiFlashChip {
  public:
    // `info` nullptr: the generic chip. `array` must hold the configured size.
    SpiFlashChip(const FlashConfig& config, const ChipInfo* info, std::unique_ptr<FlashArray> array,
                 SimTime& time);

    void Select();
    // One byte each way: `mosi` in, the byte the chip drives out back (0xFF: not driven).
    uint8_t Clock(uint8_t mosi);
    void Deselect();

    const ChipEvents& events() const { return events_; }
    const FlashArray& array() const { return *array_; }

  private:
    struct IdPattern {
        std::array<uint8_t, 3> bytes{};
        uint8_t period = 0;  // 0: no answer
        bool address_picks_start = false;
    };

    void BeginCommand(uint8_t opcode);
    bool Decodes(uint8_t opcode) const;
    bool IsChipErase(uint8_t opcode) const;
    uint8_t ReadArrayByte();
    uint8_t StatusRead();
    bool BusyNow();
    void StartBusy(uint32_t duration_us, bool never_ends);

    void ExecuteStatusWrite();
    void ExecuteProgram();
    void ExecuteAai();
    void ExecuteErase(uint32_t length, uint32_t duration_us);
    void ExecuteChipErase();
    bool WriteEnabledFor(uint8_t opcode);
    bool Protected(uint32_t first, uint32_t length) const;
    bool AnyProtection() const;
    uint8_t Status1() const;

    const ChipFamily& family_;
    const IdBytes jedec_id_;
    IdPattern id_pattern_;
    std::unique_ptr<FlashArray> array_;
    const uint32_t size_mask_;
    const uint32_t size_kb_;
    SimTime& time_;
    const bool instant_;
    const FlashFaults faults_;
    std::vector<uint32_t> flips_pending_;

    // Persistent chip state.
    uint8_t status1_;  // bits 2-7 as stored; busy and latch come from the fields below
    uint8_t status2_ = 0;
    bool sectors_protected_ = false;  // kGlobalSectors parts
    bool write_enabled_ = false;
    bool status_write_armed_ = false;  // 0x50 was the previous command
    bool aai_active_ = false;
    uint32_t aai_address_ = 0;
    bool busy_ = false;
    bool busy_forever_ = false;
    uint64_t busy_until_us_ = 0;
    uint32_t busy_reads_left_ = 0;

    // The command in progress.
    bool selected_ = false;
    bool ignored_ = false;  // refused at its opcode: the rest is not looked at
    bool status_write_by_ewsr_ = false;
    uint8_t opcode_ = 0;
    uint32_t bytes_ = 0;  // bytes clocked since selection, opcode included
    uint32_t address_ = 0;
    std::array<uint8_t, 2> status_data_{};
    std::array<uint8_t, 256> page_{};  // page-program latch, 0xFF where nothing was sent
    std::array<uint8_t, 2> aai_data_{};

    ChipEvents events_;
};

}  // namespace zeqio::sim
