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
      chip_(std::move(chip)) {}

uint32_t SpiMaster::ReadControl() const {
    return control_ | (stuck_busy_ ? kSpiBusy : 0) | (granted_ ? kSpiGrant : 0);
}

void SpiMaster::WriteControl(uint32_t value) {
    control_ = value & ~(kSpiBusy | kSpiGrant);
    // The controller hands the bus over as soon as it is asked, unless it never does.
    granted_ = (value & kSpiGrantRequest) != 0 && !grant_never_;
    DriveChipSelect();
    // A stuck master never runs the cycle; its busy bit stays set.
    if ((value & kSpiBusy) != 0 && !stuck_busy_) RunCycle(value & kSpiCountMask, (value & kSpiOutput) != 0);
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

// Byte counts 0 and 5-7 move nothing.
void SpiMaster::RunCycle(uint32_t count, bool output) {
    if (count > 4) return;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t shift = 8 * k;
        const uint8_t mosi = output ? static_cast<uint8_t>(data_ >> shift) : kInputFill;
        uint8_t miso = kFloating;
        if (selected_) {
            if (opcode_next_) {
                ++commands_[mosi];
                opcode_next_ = false;
            }
            if (chip_) miso = chip_->Clock(mosi);
        }
        if (!output) data_ = (data_ & ~(0xFFu << shift)) | (uint32_t{miso} << shift);
    }
}

SpiCounters SpiMaster::counters() const {
    SpiCounters c;
    c.commands = commands_;
    if (chip_) c.chip = chip_->events();
    return c;
}

}  // namespace zeqio::sim
