// The grant handshake: the program asks the controller for the SPI bus with the
// request bit and owns the bus while the controller shows the grant bit.
#include "common/wait.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_messages.h"
#include "spi/spi_registers.h"

namespace zeq {
namespace {
// The controller hands over the bus once its own flash access is done; 3 s is far
// beyond any access it makes.
constexpr uint64_t kGrantLimitMs = 3000;
}  // namespace

Status CSPICtrl::SpiGetGrant(SpiContext& context, const SpiControllerRecord& record) const {
    WriteControl(context, record, ReadControl(context, record) | spi_reg::kCtlGrantRequest);

    uint32_t control = 0;
    const WaitResult waited = PollUntil(*context.clock, kGrantLimitMs, context.stop, [&] {
        control = ReadControl(context, record);
        return (control & spi_reg::kCtlGrant) != 0;
    });
    if (waited == WaitResult::kReady) return kStatusOk;
    if (waited == WaitResult::kTimedOut) {
        spi_text::ShowGrantTimeout(context.out, 0,
                                   static_cast<uint8_t>(control >> spi_reg::kCtlArbiterShift));
    }
    // A request left standing would keep the controller off its own flash.
    SpiReleaseGrant(context, record);
    return kStatusTimeout;
}

void CSPICtrl::SpiReleaseGrant(SpiContext& context, const SpiControllerRecord& record) const {
    WriteControl(context, record, ReadControl(context, record) & ~spi_reg::kCtlGrantRequest);
}

}  // namespace zeq
