// Chip select, the busy wait and the 1-to-4-byte data cycles.
#include "common/wait.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_messages.h"
#include "spi/spi_registers.h"

namespace zeq {
namespace {
// One cycle moves at most four bytes; even at the slowest SPI clock it ends in
// microseconds, so 1 s means the master is stuck.
constexpr uint64_t kIdleLimitMs = 1000;

bool ValidCount(size_t count) {
    return count >= 1 && count <= CSPICtrl::kMaxCycleBytes;
}
}  // namespace

void CSPICtrl::StartCycle(SpiContext& context, const SpiControllerRecord& record,
                          uint32_t low_byte) const {
    WriteControl(context, record,
                 (ReadControl(context, record) & ~spi_reg::kCtlLowByte) | low_byte);
}

void CSPICtrl::SpiChipSelect(SpiContext& context, const SpiControllerRecord& record) const {
    WriteControl(context, record, ReadControl(context, record) & ~spi_reg::kCtlDeselect);
}

void CSPICtrl::SpiChipDeselect(SpiContext& context, const SpiControllerRecord& record) const {
    WriteControl(context, record, ReadControl(context, record) | spi_reg::kCtlDeselect);
}

Status CSPICtrl::SpiIdle(SpiContext& context, const SpiControllerRecord& record) const {
    if (context.master_stuck) return kStatusTimeout;
    uint32_t control = 0;
    const WaitResult waited = PollUntil(*context.clock, kIdleLimitMs, context.stop, [&] {
        control = ReadControl(context, record);
        return (control & spi_reg::kCtlBusy) == 0;
    });
    if (waited == WaitResult::kReady) return kStatusOk;
    if (waited == WaitResult::kTimedOut) {
        spi_text::ShowIdleTimeout(context.out, static_cast<uint8_t>(control));
        context.master_stuck = true;
    }
    return kStatusTimeout;
}

Status CSPICtrl::SpiReadData(SpiContext& context, const SpiControllerRecord& record,
                             std::span<uint8_t> buffer) const {
    if (SpiIdle(context, record) != kStatusOk) return kStatusTimeout;
    if (!ValidCount(buffer.size())) return kStatusInvalid;
    StartCycle(context, record, static_cast<uint32_t>(buffer.size()) | spi_reg::kCtlStartInput);
    if (SpiIdle(context, record) != kStatusOk) return kStatusTimeout;
    const uint32_t data = SpiRegRead(context, record, record.spi_base + spi_reg::kSpiData);
    for (size_t k = 0; k < buffer.size(); ++k) buffer[k] = static_cast<uint8_t>(data >> (8 * k));
    return kStatusOk;
}

Status CSPICtrl::SpiWriteData(SpiContext& context, const SpiControllerRecord& record,
                              std::span<const uint8_t> bytes) const {
    if (SpiIdle(context, record) != kStatusOk) return kStatusTimeout;
    if (!ValidCount(bytes.size())) return kStatusInvalid;
    uint32_t data = 0;
    for (size_t k = 0; k < bytes.size(); ++k) data |= uint32_t{bytes[k]} << (8 * k);
    SpiRegWrite(context, record, record.spi_base + spi_reg::kSpiData, data);
    StartCycle(context, record, static_cast<uint32_t>(bytes.size()) | spi_reg::kCtlStartOutput);
    return SpiIdle(context, record);
}

}  // namespace zeq
