// A flash read that reports its failed cycles.
#include <algorithm>

#include "spi/spi_flash.h"

namespace zeq {

Status CSPIFlash::ReadFlashExact(FlashPartRecord& record, uint32_t address, std::span<uint8_t> buffer) const {
    Status result = kStatusOk;
    ctrl_.SpiChipSelect(Spi(record));
    SendAddressed(record, Opcodes(record).read, address);
    for (size_t done = 0; done < buffer.size() && result == kStatusOk; done += CSPICtrl::kMaxCycleBytes) {
        if (StopRequested(record)) {
            result = kStatusTimeout;
            break;
        }
        const size_t cycle = std::min<size_t>(CSPICtrl::kMaxCycleBytes, buffer.size() - done);
        result = ctrl_.SpiReadData(Spi(record), buffer.subspan(done, cycle));
    }
    ctrl_.SpiChipDeselect(Spi(record));
    return result;
}

}  // namespace zeq
