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

bool EqualOutside(std::span<const uint8_t> flash, std::span<const uint8_t> image, FlashRange skipped) {
    const size_t n = image.size();
    const size_t begin = std::min<size_t>(skipped.offset, n);
    const size_t end = std::min<size_t>(size_t{skipped.offset} + skipped.length, n);
    if (!std::ranges::equal(flash.first(begin), image.first(begin))) return false;
    return std::ranges::equal(flash.subspan(end, n - end), image.subspan(end));
}
}  // namespace

Status CSPIFlash::ClearProtectionWithRetries(FlashPartRecord& record) const {
    Status rc = kStatusOk;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (StopRequested(record)) return kStatusTimeout;
        rc = ClearProtection(record);
        if (rc == kStatusOk) break;
    }
    return rc;
}

Status CSPIFlash::EraseAndVerify(FlashPartRecord& record) const {
    Status rc = ClearProtectionWithRetries(record);
    if (rc != kStatusOk) return rc;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (StopRequested(record)) return kStatusTimeout;
        rc = ChipErase(record);
        if (rc != kStatusOk) continue;
        rc = BlankCheck(record, uint32_t{record.part.capacity_kb} * 1024);
        if (rc == kStatusOk) break;
    }
    return rc;
}

Status CSPIFlash::UpdateFlash(FlashPartRecord& record, std::span<const uint8_t> image) const {
    // Nothing to write must not cost the chip its contents.
    if (image.empty()) return kStatusInvalid;
    Status rc = ClearProtectionWithRetries(record);
    if (rc != kStatusOk) return rc;
    auto readback = TryBuffer(Spi(record).context.memory, image.size());
    if (!readback) return kStatusNoMemory;

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (StopRequested(record)) return kStatusTimeout;
        if ((rc = ChipErase(record)) != kStatusOk) continue;
        if ((rc = BlankCheck(record, static_cast<uint32_t>(image.size()))) != kStatusOk) continue;
        if ((rc = ProgramFlash(record, image)) != kStatusOk) continue;
        if ((rc = ReadFlash(record, 0, *readback)) != kStatusOk) continue;
        rc = std::ranges::equal(*readback, image) ? kStatusOk : kStatusDifferent;
        if (rc == kStatusOk) break;
    }
    return rc;
}

Status CSPIFlash::CompareFlash(FlashPartRecord& record, std::span<const uint8_t> image,
                               FlashRange skipped) const {
    Status rc = ClearProtectionWithRetries(record);
    if (rc != kStatusOk) return rc;
    auto flash = TryBuffer(Spi(record).context.memory, image.size());
    if (!flash) return kStatusNoMemory;
    if (image.empty()) return kStatusInvalid;

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (StopRequested(record)) return kStatusTimeout;
        if ((rc = ReadFlash(record, 0, *flash)) != kStatusOk) continue;
        rc = EqualOutside(*flash, image, skipped) ? kStatusOk : kStatusDifferent;
        if (rc == kStatusOk) break;
    }
    return rc;
}

}  // namespace zeq
