#include "zeqio/sim/spi_master.h"

namespace zeqio::sim {
namespace {

// What the master shifts out while it reads (the line is held low).
constexpr uint8_t kInputFill = 0x00;
// An input byte that no chip drives reads as the pulled-up line.
constexpr uint8_t kFloating = 0xFF;

}  // namespace

SpiMaster::SpiMaster(const ControllerConfig& config, std::unique_ptr<SpiFlashChip> chip)
    : grant_never_(config.grant == GrantMode::kNever),
      stuck_busy_(config.spi_stuck_busy),
      busy_reads_(config.spi_busy_reads),
      grant_delay_(config.grant_delay_reads),
      chip_(std::move(chip)) {}

// A cycle shifts for `busy_reads_` control reads; its bytes reach the chip, and an
// input cycle's bytes the data register, when busy clears. A host that reads the
// data register before then gets the previous cycle's bytes.
uint32_t SpiMaster::ReadControl() {
    bool busy = stuck_busy_;
    if (cycle_pending_) {
        if (busy_reads_left_ > 0) {
            --busy_reads_left_;
            busy = true;
        } else {
            FinishPendingCycle();
        }
    }
    if (grant_pending_) {
        if (grant_reads_left_ > 0) {
            --grant_reads_left_;
        } else {
            grant_pending_ = false;
            granted_ = true;
            DriveChipSelect();
        }
    }
    return control_ | (busy ? kSpiBusy : 0) | (granted_ ? kSpiGrant : 0);
}

void SpiMaster::WriteData(uint32_t value) {
    if (cycle_pending_ || stuck_busy_) ++events_.writes_while_busy;
    data_ = value;  // a running output cycle shifts what it took at its start
}

void SpiMaster::WriteControl(uint32_t value) {
    const bool start = (value & kSpiBusy) != 0;
    const bool busy = cycle_pending_ || stuck_busy_;
    if (busy) {
        ++events_.writes_while_busy;
        if (start) ++events_.starts_while_busy;
        // The shift register runs on regardless of what the host writes meanwhile.
        FinishPendingCycle();
    }
    control_ = value & ~(kSpiBusy | kSpiGrant);
    // The controller hands the bus over when asked: at once, after `grant_delay_`
    // control reads, or never.
    if ((value & kSpiGrantRequest) == 0) {
        granted_ = false;
        grant_pending_ = false;
    } else if (!granted_ && !grant_pending_ && !grant_never_) {
        if (grant_delay_ == 0) {
            granted_ = true;
        } else {
            grant_pending_ = true;
            grant_reads_left_ = grant_delay_;
        }
    }
    DriveChipSelect();
    // A start while a cycle runs is dropped; a stuck master never runs one.
    if (start && !busy) StartCycle(value & kSpiCountMask, (value & kSpiOutput) != 0);
}

// Without the grant the bus stays the controller's: the chip sees no select from the
// host, and a host cycle reaches no chip. Giving the bus back mid-command deselects.
void SpiMaster::DriveChipSelect() {
    const bool select = granted_ && (control_ & kSpiDeselect) == 0;
    if (select == selected_) return;
    selected_ = select;
    if (select) {
        opcode_next_ = true;
        if (chip_) chip_->Select();
    } else if (chip_) {
        chip_->Deselect();
    }
}

void SpiMaster::StartCycle(uint32_t count, bool output) {
    if (!granted_) ++events_.cycles_without_grant;  // it reaches no chip (DriveChipSelect)
    const Cycle cycle{count, output, data_};
    if (busy_reads_ == 0) {
        RunCycle(cycle);  // over before the host can look again
        return;
    }
    pending_ = cycle;
    cycle_pending_ = true;
    busy_reads_left_ = busy_reads_;
}

void SpiMaster::FinishPendingCycle() {
    if (!cycle_pending_) return;
    cycle_pending_ = false;
    busy_reads_left_ = 0;
    RunCycle(pending_);
}

// Byte counts 0 and 5-7 move nothing.
void SpiMaster::RunCycle(const Cycle& cycle) {
    if (cycle.count > 4) return;
    for (uint32_t k = 0; k < cycle.count; ++k) {
        const uint32_t shift = 8 * k;
        const uint8_t mosi =
            cycle.output ? static_cast<uint8_t>(cycle.shifted >> shift) : kInputFill;
        uint8_t miso = kFloating;
        if (selected_) {
            if (opcode_next_) {
                ++commands_[mosi];
                opcode_next_ = false;
            }
            if (chip_) miso = chip_->Clock(mosi);
        }
        if (!cycle.output) data_ = (data_ & ~(0xFFu << shift)) | (uint32_t{miso} << shift);
    }
}

SpiCounters SpiMaster::counters() const {
    SpiCounters c;
    c.commands = commands_;
    if (chip_) c.chip = chip_->events();
    c.master = events_;
    c.grant_requested = (control_ & kSpiGrantRequest) != 0;
    return c;
}

std::vector<uint8_t> SpiMaster::flash_bytes() const {
    if (!chip_) return {};
    const FlashArray& array = chip_->array();
    return std::vector<uint8_t>(array.data(), array.data() + array.size());
}

}  // namespace zeqio::sim
