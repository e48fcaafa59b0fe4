// A flash read that reports its failed cycles.
#include <algorithm>

#include "spi/spi_flash.h"

namespace zeq {

Status CSPIFlash::ReadFlashExact(SpiContext& context, FlashPartRecord& record, uint32_t address,
                                 std::span<uint8_t> buffer) const {
    Status result = kStatusOk;
    ctrl_.SpiChipSelect(context, Spi(record));
    SendAddressed(context, record, Opcodes(record).read, address);
    for (size_t done = 0; done < buffer.size() && result == kStatusOk;
         done += CSPICtrl::kMaxCycleBytes) {
        if (StopRequested(context)) {
            result = kStatusTimeout;
            break;
        }
        const size_t cycle = std::min<size_t>(CSPICtrl::kMaxCycleBytes, buffer.size() - done);
        result = ctrl_.SpiReadData(context, Spi(record), buffer.subspan(done, cycle));
    }
    ctrl_.SpiChipDeselect(context, Spi(record));
    return result;
}

}  // namespace zeq
