// Auto-address-increment programming of the SST parts, whose page program takes one
// byte per command. After one write enable the chip keeps the latch and its own
// address counter: the first command carries the address, each further one only its
// data, and write disable ends the sequence. Until then the chip takes nothing but
// the AAI command, write disable and read status, so every exit sends write disable.
#include <algorithm>
#include <array>

#include "spi/spi_flash.h"

namespace zeq {

bool CSPIFlash::UsesAutoIncrement(const FlashPartRecord& record) {
    return record.part.page_size < 4 && Opcodes(record).aai_program != 0;
}

Status CSPIFlash::ProgramAutoIncrement(SpiContext& context, FlashPartRecord& record,
                                       uint32_t address, std::span<const uint8_t> data,
                                       StepMeter* meter) const {
    const uint8_t opcode = Opcodes(record).aai_program;
    if (data.empty() || opcode == 0) return kStatusInvalid;
    const uint32_t width = AaiBytesPerCommand(opcode);
    const uint64_t end = uint64_t{address} + data.size();
    // The byte at `at`, or 0xFF (programs nothing) outside the data.
    const auto byte_at = [&](uint64_t at) {
        return at >= address && at < end ? data[static_cast<size_t>(at - address)] : uint8_t{0xFF};
    };

    SendCommand(context, record, Opcodes(record).write_enable);
    Status rc =
        WaitWriteEnable(context, record);  // without the latch the chip would refuse the sequence
    uint64_t at = address - address % width;
    for (bool first = true; rc == kStatusOk && at < end; first = false) {
        if (StopRequested(context)) {
            rc = kStatusTimeout;
            break;
        }
        std::array<uint8_t, 3> command = {opcode, byte_at(at), byte_at(at + 1)};
        ctrl_.SpiChipSelect(context, Spi(record));
        if (first) {
            SendAddressed(context, record, opcode, static_cast<uint32_t>(at));
            ctrl_.SpiWriteData(context, Spi(record), std::span(command).subspan(1, width));
        } else {
            ctrl_.SpiWriteData(context, Spi(record), std::span(command).first(1 + width));
        }
        ctrl_.SpiChipDeselect(context, Spi(record));
        rc = WaitReady(context, record, record.part.program_timeout_ms);
        at += width;
        if (meter != nullptr) meter->Advance(std::min(at, end) - address);
    }
    SendCommand(context, record, Opcodes(record).write_disable);
    return rc;
}

}  // namespace zeq
