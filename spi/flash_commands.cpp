// One-byte commands, the status register, its waits, protection clear and chip erase.
#include <array>

#include "common/wait.h"
#include "spi/spi_flash.h"

namespace zeq {
namespace {
// Status register bits.
constexpr uint8_t kStatusRegBusy = 1u << 0;  // write in progress: program, erase or status write
constexpr uint8_t kStatusRegWriteEnable =
    1u << 1;  // write enable latch; the chip clears it after a write
// The write enable latch sets as soon as the command ends, and a status write takes
// at most tens of ms on every supported part; both are given 1 s.
constexpr uint32_t kWriteEnableLimitMs = 1000;
constexpr uint32_t kStatusWriteLimitMs = 1000;
}  // namespace

const OpcodeSet& CSPIFlash::Opcodes(const FlashPartRecord& record) {
    const uint8_t set = record.part.opcode_set;
    return kOpcodeSets[set < kOpcodeSets.size() ? set : 0];
}

void CSPIFlash::SendCommand(SpiContext& context, FlashPartRecord& record, uint8_t opcode) const {
    ctrl_.SpiChipSelect(context, Spi(record));
    ctrl_.SpiWriteData(context, Spi(record), std::span(&opcode, 1));
    ctrl_.SpiChipDeselect(context, Spi(record));
}

void CSPIFlash::SendAddressed(SpiContext& context, FlashPartRecord& record, uint8_t opcode,
                              uint32_t address) const {
    const std::array<uint8_t, 4> bytes = {opcode, static_cast<uint8_t>(address >> 16),
                                          static_cast<uint8_t>(address >> 8),
                                          static_cast<uint8_t>(address)};
    ctrl_.SpiWriteData(context, Spi(record), bytes);
}

// The chip repeats its status for as long as it stays selected, each byte a fresh
// sample. A full input cycle costs the same accesses as one byte, and its last byte is
// the newest, so a busy wait sees the end of a write one poll sooner.
Status CSPIFlash::ReadStatus(SpiContext& context, FlashPartRecord& record, uint8_t& status) const {
    const uint8_t opcode = Opcodes(record).read_status;
    std::array<uint8_t, CSPICtrl::kMaxCycleBytes> samples{};
    ctrl_.SpiChipSelect(context, Spi(record));
    ctrl_.SpiWriteData(context, Spi(record), std::span(&opcode, 1));
    // waits for the output cycle first
    const Status rc = ctrl_.SpiReadData(context, Spi(record), samples);
    ctrl_.SpiChipDeselect(context, Spi(record));
    if (rc == kStatusOk) status = samples.back();
    return kStatusOk;
}

Status CSPIFlash::WriteStatus(SpiContext& context, FlashPartRecord& record,
                              std::span<const uint8_t> status) const {
    if (status.empty() || status.size() > 2) return kStatusInvalid;
    std::array<uint8_t, 3> bytes = {Opcodes(record).write_status, 0, 0};
    for (size_t k = 0; k < status.size(); ++k) bytes[k + 1] = status[k];
    ctrl_.SpiChipSelect(context, Spi(record));
    ctrl_.SpiWriteData(context, Spi(record), std::span(bytes.data(), status.size() + 1));
    ctrl_.SpiChipDeselect(context, Spi(record));
    return kStatusOk;
}

// Reads the status until `done(status)`; more than `limit_ms` gives -9. `initial`
// is what a status read that fails leaves in place, chosen so that it never
// counts as done. The time is noted before the first read, so the limit covers the
// whole wait, and each pass tests the status before the time: a read that finds the
// chip done counts even when it ends past the limit (a worker descheduled under
// load), so a finished erase or program is never reported as a time-out, while a
// chip that stays busy still gives -9 once the limit has passed.
template <class Done>
Status CSPIFlash::WaitStatus(SpiContext& context, FlashPartRecord& record, uint64_t limit_ms,
                             uint8_t initial, Done done) const {
    uint8_t status = initial;
    bool stuck = false;
    // PollUntil gives up at elapsed >= limit; the limits here are "more than" limits.
    const WaitResult waited = PollUntil(*context.clock, limit_ms + 1, context.stop, [&] {
        ReadStatus(context, record, status);
        // A master that no longer ends its cycles (or a device that is gone)
        // will not show the status change: waiting out the limit, page after
        // page, would hold the run for hours.
        stuck = context.master_stuck;
        return stuck || done(status);
    });
    return waited == WaitResult::kReady && !stuck ? kStatusOk : kStatusTimeout;
}

Status CSPIFlash::WaitWriteEnable(SpiContext& context, FlashPartRecord& record) const {
    return WaitStatus(context, record, kWriteEnableLimitMs, 0x00,
                      [](uint8_t status) { return (status & kStatusRegWriteEnable) != 0; });
}

Status CSPIFlash::WaitReady(SpiContext& context, FlashPartRecord& record,
                            uint32_t timeout_ms) const {
    return WaitStatus(context, record, timeout_ms, 0xFF,
                      [](uint8_t status) { return (status & kStatusRegBusy) == 0; });
}

Status CSPIFlash::ClearProtection(SpiContext& context, FlashPartRecord& record) const {
    if (record.part.needs_ewsr == 0) {
        SendCommand(context, record, Opcodes(record).write_enable);
        WaitWriteEnable(context, record);  // a missing latch shows as protection left set
    } else {
        SendCommand(context, record, Opcodes(record).enable_write_status);
    }
    static constexpr std::array<uint8_t, 2> kUnprotected = {0, 0};
    WriteStatus(context, record,
                std::span(kUnprotected.data(), record.part.status_bytes == 2 ? 2 : 1));
    return WaitReady(context, record, kStatusWriteLimitMs);
}

Status CSPIFlash::ChipErase(SpiContext& context, FlashPartRecord& record) const {
    SendCommand(context, record, Opcodes(record).write_enable);
    WaitWriteEnable(context,
                    record);  // without the latch the erase is ignored; the blank check sees it
    SendCommand(context, record, Opcodes(record).chip_erase);
    return WaitReady(context, record, record.part.erase_timeout_ms);
}

}  // namespace zeq
