// The composite operations the device operations call: erase-and-verify, update
// and compare, each with up to three attempts.
#include <algorithm>
#include <memory_resource>
#include <new>
#include <optional>
#include <vector>

#include "spi/spi_flash.h"

namespace zeq {
namespace {
constexpr int kAttempts = 3;

std::optional<std::pmr::vector<uint8_t>> TryBuffer(std::pmr::memory_resource* memory,
                                                   size_t length) {
    try {
        return std::pmr::vector<uint8_t>(length, memory);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool EqualOutside(std::span<const uint8_t> flash, std::span<const uint8_t> image,
                  FlashRange skipped) {
    const size_t n = image.size();
    const size_t begin = std::min<size_t>(skipped.offset, n);
    const size_t end = std::min<size_t>(size_t{skipped.offset} + skipped.length, n);
    if (!std::ranges::equal(flash.first(begin), image.first(begin))) return false;
    return std::ranges::equal(flash.subspan(end, n - end), image.subspan(end));
}
}  // namespace

Status CSPIFlash::ClearProtectionWithRetries(SpiContext& context, FlashPartRecord& record) const {
    Status rc = kStatusOk;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (StopRequested(context)) return kStatusTimeout;
        rc = ClearProtection(context, record);
        if (rc == kStatusOk) break;
    }
    return rc;
}

Status CSPIFlash::EraseStep(SpiContext& context, FlashPartRecord& record) const {
    // The chip erases on its own: the step is under way, then done.
    StepMeter meter(Progress(context), FlashStep::kErase, 1);
    const Status rc = ChipErase(context, record);
    if (rc == kStatusOk) meter.Advance(1);
    return rc;
}

Status CSPIFlash::EraseAndVerify(SpiContext& context, FlashPartRecord& record) const {
    const OperationProgressEnd progress_end(Progress(context));
    Status rc = ClearProtectionWithRetries(context, record);
    if (rc != kStatusOk) return rc;
    const uint32_t capacity = uint32_t{record.part.capacity_kb} * 1024;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (StopRequested(context)) return kStatusTimeout;
        rc = EraseStep(context, record);
        if (rc != kStatusOk) continue;
        StepMeter blank_check(Progress(context), FlashStep::kBlankCheck, capacity);
        rc = BlankCheck(context, record, capacity, &blank_check);
        if (rc == kStatusOk) break;
    }
    return rc;
}

Status CSPIFlash::UpdateFlash(SpiContext& context, FlashPartRecord& record,
                              std::span<const uint8_t> image) const {
    // Nothing to write must not cost the chip its contents.
    if (image.empty()) return kStatusInvalid;
    const OperationProgressEnd progress_end(Progress(context));
    Status rc = ClearProtectionWithRetries(context, record);
    if (rc != kStatusOk) return rc;
    auto readback = TryBuffer(context.memory, image.size());
    if (!readback) return kStatusNoMemory;
    const auto length = static_cast<uint32_t>(image.size());

    ProgramMethod method = ProgramMethod::kFastest;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (StopRequested(context)) return kStatusTimeout;
        if ((rc = EraseStep(context, record)) != kStatusOk) continue;
        StepMeter blank_check(Progress(context), FlashStep::kBlankCheck, length);
        if ((rc = BlankCheck(context, record, length, &blank_check)) != kStatusOk) continue;
        StepMeter program(Progress(context), FlashStep::kProgram, length);
        if ((rc = ProgramFlash(context, record, image, &program, method)) != kStatusOk) continue;
        StepMeter verify(Progress(context), FlashStep::kVerify, length);
        if ((rc = ReadFlash(context, record, 0, *readback, &verify)) != kStatusOk) continue;
        rc = std::ranges::equal(*readback, image) ? kStatusOk : kStatusDifferent;
        if (rc == kStatusOk) break;
        // A chip that does not take the auto-address-increment sequence as its data
        // sheet says still takes the byte program.
        method = ProgramMethod::kPageCommands;
    }
    return rc;
}

Status CSPIFlash::CompareFlash(SpiContext& context, FlashPartRecord& record,
                               std::span<const uint8_t> image, FlashRange skipped) const {
    const OperationProgressEnd progress_end(Progress(context));
    Status rc = ClearProtectionWithRetries(context, record);
    if (rc != kStatusOk) return rc;
    auto flash = TryBuffer(context.memory, image.size());
    if (!flash) return kStatusNoMemory;
    if (image.empty()) return kStatusInvalid;

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (StopRequested(context)) return kStatusTimeout;
        StepMeter verify(Progress(context), FlashStep::kVerify,
                         static_cast<uint32_t>(image.size()));
        if ((rc = ReadFlash(context, record, 0, *flash, &verify)) != kStatusOk) continue;
        rc = EqualOutside(*flash, image, skipped) ? kStatusOk : kStatusDifferent;
        if (rc == kStatusOk) break;
    }
    return rc;
}

}  // namespace zeq
