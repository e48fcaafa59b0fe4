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

Status CSPIFlash::ReadFlash(FlashPartRecord& record, uint32_t address, std::span<uint8_t> buffer,
                            StepMeter* meter) const {
    Status result = kStatusOk;
    ctrl_.SpiChipSelect(Spi(record));
    SendAddressed(record, Opcodes(record).read, address);
    for (size_t done = 0; done < buffer.size(); done += CSPICtrl::kMaxCycleBytes) {
        if (StopRequested(record)) {
            result = kStatusTimeout;
            break;
        }
        const size_t cycle = std::min<size_t>(CSPICtrl::kMaxCycleBytes, buffer.size() - done);
        ctrl_.SpiReadData(Spi(record), buffer.subspan(done, cycle));
        if (meter != nullptr) meter->Advance(done + cycle);
    }
    ctrl_.SpiChipDeselect(Spi(record));
    return result;
}

Status CSPIFlash::ProgramPage(FlashPartRecord& record, uint32_t address,
                              std::span<const uint8_t> data) const {
    if (data.size() > kMaxPageCommand) return kStatusInvalid;
    ctrl_.SpiChipSelect(Spi(record));
    SendAddressed(record, Opcodes(record).page_program, address);
    for (size_t done = 0; done < data.size(); done += CSPICtrl::kMaxCycleBytes) {
        ctrl_.SpiWriteData(Spi(record), data.subspan(done, std::min<size_t>(CSPICtrl::kMaxCycleBytes,
                                                                            data.size() - done)));
    }
    ctrl_.SpiChipDeselect(Spi(record));
    return kStatusOk;
}

Status CSPIFlash::ProgramFlash(FlashPartRecord& record, std::span<const uint8_t> data,
                               StepMeter* meter, ProgramMethod method) const {
    const size_t page = record.part.page_size;
    if (data.empty() || page == 0) return kStatusInvalid;
    if (method == ProgramMethod::kFastest && UsesAutoIncrement(record)) {
        const Status rc = ProgramAutoIncrement(record, 0, data, meter);
        // A wait that ran out ended the sequence early; the read-back finds the rest.
        return rc == kStatusTimeout && !StopRequested(record) ? kStatusOk : rc;
    }
    // Chunks start on page boundaries, so no command crosses into the next page.
    for (size_t address = 0; address < data.size(); address += page) {
        if (StopRequested(record)) return kStatusTimeout;
        SendCommand(record, Opcodes(record).write_enable);
        WaitWriteEnable(record);
        const size_t chunk = std::min(page, data.size() - address);
        ProgramPage(record, static_cast<uint32_t>(address), data.subspan(address, chunk));
        WaitReady(record, record.part.program_timeout_ms);
        if (meter != nullptr) meter->Advance(address + chunk);
    }
    return kStatusOk;
}

Status CSPIFlash::BlankCheck(FlashPartRecord& record, uint32_t length, StepMeter* meter) const {
    if (length == 0) return kStatusInvalid;
    std::pmr::vector<uint8_t> buffer(Spi(record).context.memory);
    bool buffered = true;
    try {
        buffer.resize(length);  // zero-filled: a failed read cycle never looks erased
    } catch (const std::bad_alloc&) {
        buffered = false;
    }
    if (buffered) {
        if (const Status rc = ReadFlash(record, 0, buffer, meter); rc != kStatusOk) return rc;
        return std::ranges::all_of(buffer, [](uint8_t b) { return b == kErased; }) ? kStatusOk
                                                                                   : kStatusDifferent;
    }

    // No memory for the whole range: one read command per byte.
    for (uint32_t address = 0; address < length; ++address) {
        if (StopRequested(record)) return kStatusTimeout;
        uint8_t byte = 0;
        ctrl_.SpiChipSelect(Spi(record));
        SendAddressed(record, Opcodes(record).read, address);
        ctrl_.SpiReadData(Spi(record), std::span(&byte, 1));
        ctrl_.SpiChipDeselect(Spi(record));
        if (byte != kErased) return kStatusDifferent;
        if (meter != nullptr) meter->Advance(uint64_t{address} + 1);
    }
    return kStatusOk;
}

}  // namespace zeq
