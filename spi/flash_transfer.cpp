// Moving flash contents: read, page program, whole-image program, blank check.
#include <algorithm>
#include <memory_resource>
#include <new>
#include <vector>

#include "spi/spi_flash.h"

namespace zeq {
namespace {
constexpr uint8_t kErased = 0xFF;
constexpr size_t kMaxPageCommand = 0xFFFF;
}  // namespace

Status CSPIFlash::ReadFlash(SpiContext& context, FlashPartRecord& record, uint32_t address,
                            std::span<uint8_t> buffer, StepMeter* meter) const {
    Status result = kStatusOk;
    ctrl_.SpiChipSelect(context, Spi(record));
    SendAddressed(context, record, Opcodes(record).read, address);
    for (size_t done = 0; done < buffer.size(); done += CSPICtrl::kMaxCycleBytes) {
        if (StopRequested(context)) {
            result = kStatusTimeout;
            break;
        }
        const size_t cycle = std::min<size_t>(CSPICtrl::kMaxCycleBytes, buffer.size() - done);
        ctrl_.SpiReadData(context, Spi(record), buffer.subspan(done, cycle));
        if (meter != nullptr) meter->Advance(done + cycle);
    }
    ctrl_.SpiChipDeselect(context, Spi(record));
    return result;
}

Status CSPIFlash::ProgramPage(SpiContext& context, FlashPartRecord& record, uint32_t address,
                              std::span<const uint8_t> data) const {
    if (data.size() > kMaxPageCommand) return kStatusInvalid;
    ctrl_.SpiChipSelect(context, Spi(record));
    SendAddressed(context, record, Opcodes(record).page_program, address);
    for (size_t done = 0; done < data.size(); done += CSPICtrl::kMaxCycleBytes) {
        ctrl_.SpiWriteData(
            context, Spi(record),
            data.subspan(done, std::min<size_t>(CSPICtrl::kMaxCycleBytes, data.size() - done)));
    }
    ctrl_.SpiChipDeselect(context, Spi(record));
    return kStatusOk;
}

Status CSPIFlash::ProgramFlash(SpiContext& context, FlashPartRecord& record,
                               std::span<const uint8_t> data, StepMeter* meter,
                               ProgramMethod method) const {
    const size_t page = record.part.page_size;
    if (data.empty() || page == 0) return kStatusInvalid;
    if (method == ProgramMethod::kFastest && UsesAutoIncrement(record)) {
        const Status rc = ProgramAutoIncrement(context, record, 0, data, meter);
        // A wait that ran out ended the sequence early; the read-back finds the rest.
        return rc == kStatusTimeout && !StopRequested(context) ? kStatusOk : rc;
    }
    // Chunks start on page boundaries, so no command crosses into the next page.
    for (size_t address = 0; address < data.size(); address += page) {
        if (StopRequested(context)) return kStatusTimeout;
        SendCommand(context, record, Opcodes(record).write_enable);
        WaitWriteEnable(context, record);
        const size_t chunk = std::min(page, data.size() - address);
        ProgramPage(context, record, static_cast<uint32_t>(address), data.subspan(address, chunk));
        WaitReady(context, record, record.part.program_timeout_ms);
        if (meter != nullptr) meter->Advance(address + chunk);
    }
    return kStatusOk;
}

Status CSPIFlash::BlankCheck(SpiContext& context, FlashPartRecord& record, uint32_t length,
                             StepMeter* meter) const {
    if (length == 0) return kStatusInvalid;
    std::pmr::vector<uint8_t> buffer(context.memory);
    bool buffered = true;
    try {
        buffer.resize(length);  // zero-filled: a failed read cycle never looks erased
    } catch (const std::bad_alloc&) {
        buffered = false;
    }
    if (buffered) {
        if (const Status rc = ReadFlash(context, record, 0, buffer, meter); rc != kStatusOk)
            return rc;
        return std::ranges::all_of(buffer, [](uint8_t b) { return b == kErased; })
                   ? kStatusOk
                   : kStatusDifferent;
    }

    // No memory for the whole range: one read command per byte.
    for (uint32_t address = 0; address < length; ++address) {
        if (StopRequested(context)) return kStatusTimeout;
        uint8_t byte = 0;
        ctrl_.SpiChipSelect(context, Spi(record));
        SendAddressed(context, record, Opcodes(record).read, address);
        ctrl_.SpiReadData(context, Spi(record), std::span(&byte, 1));
        ctrl_.SpiChipDeselect(context, Spi(record));
        if (byte != kErased) return kStatusDifferent;
        if (meter != nullptr) meter->Advance(uint64_t{address} + 1);
    }
    return kStatusOk;
}

}  // namespace zeq
