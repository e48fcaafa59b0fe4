// The SATA link mode register routines. They work on the memory-mapped registers
// directly (physical memory access), not through the SPI register window.
#include <optional>

#include "hw/physical_memory.h"
#include "spi/link_mode_registers.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_registers.h"

namespace zeq {
namespace {

// Byte access to the registers at the controller's memory base, which is read
// afresh for every routine (bus address from the controller record).
class LinkRegisters {
  public:
    LinkRegisters(const SpiContext& context, const ControllerRecord& controller)
        : io_(*context.io), clock_(*context.clock) {
        base_ = io_.PCI_Read_DWORD(controller.bus, controller.device, controller.function,
                                   spi_reg::kCfgMemoryBase) &
                ~spi_reg::kMemoryBaseFlags;
    }

    // The register block is read a dword at a time; the first byte is the one wanted.
    Status Read(uint32_t offset, uint8_t& value) {
        uint8_t dword[4] = {0, 0, 0, 0};
        const int rc = ReadPhysical(io_, dword, sizeof dword, base_ + offset);
        if (rc == 0) value = dword[0];
        return rc;
    }
    Status Write(uint32_t offset, uint8_t value) {
        return WritePhysicalByte(io_, clock_, base_ + offset, &value);
    }
    Status Edit(const link_reg::ByteEdit& edit) {
        uint8_t value = 0;
        if (const Status rc = Read(edit.offset, value); rc != kStatusOk) return rc;
        return Write(edit.offset, static_cast<uint8_t>((value & edit.keep) | edit.set));
    }

  private:
    IoLibrary& io_;
    Clock& clock_;
    uint32_t base_ = 0;
};

std::optional<uint8_t> GenerationNibble(int generation) {
    switch (generation) {
        case 1:
            return link_reg::kGen1Nibble;
        case 2:
            return link_reg::kGen2Nibble;
        case 3:
            return link_reg::kGen3Nibble;
        default:
            return std::nullopt;
    }
}

}  // namespace

Status CSPICtrl::SetModeTestDisable(const SpiContext& context,
                                    const ControllerRecord& controller) const {
    LinkRegisters regs(context, controller);

    // Counted reads, not elapsed time: on a loaded machine a time limit would give
    // the ports fewer looks than they are due. Still settling after the last one:
    // the settings are switched off anyway.
    for (int look = 0; look < link_reg::kSettleReads; ++look) {
        uint8_t state = 0;
        if (const Status rc = regs.Read(link_reg::kLinkState, state); rc != kStatusOk) return rc;
        context.clock->sleep_ms(link_reg::kSettlePauseMs);
        if ((state & link_reg::kLinkSettling) == 0) break;
        if (context.stop.stop_requested()) return kStatusTimeout;
    }

    if (const Status rc = regs.Edit({link_reg::kLinkControl, link_reg::kLinkControlKeep, 0});
        rc != kStatusOk) {
        return rc;
    }
    uint8_t state = 0;
    if (const Status rc = regs.Read(link_reg::kLinkState, state); rc != kStatusOk) return rc;
    for (const uint8_t port : {link_reg::kLinkPort0, link_reg::kLinkPort1}) {
        if ((state & port) == 0) continue;
        if (const Status rc = regs.Edit({link_reg::kPortEnable, 0xFF, port}); rc != kStatusOk) {
            return rc;
        }
    }
    return kStatusOk;
}

Status CSPICtrl::SetModeTest(const SpiContext& context, const ControllerRecord& controller,
                             int port, int generation, int mode) const {
    if (port != 0 && port != 1) return kStatusInvalid;
    LinkRegisters regs(context, controller);

    if (const Status rc = regs.Write(link_reg::kPortSelect, static_cast<uint8_t>(port));
        rc != kStatusOk) {
        return rc;
    }
    const std::optional<uint8_t> nibble = GenerationNibble(generation);
    if (!nibble) return kStatusInvalid;
    if (const Status rc = regs.Edit({link_reg::kPortSpeedMode, link_reg::kGenerationKeep,
                                     static_cast<uint8_t>(*nibble << 4)});
        rc != kStatusOk) {
        return rc;
    }

    if (mode < 1 || mode > static_cast<int>(std::size(link_reg::kModeEdits))) return kStatusInvalid;
    const link_reg::ModeEdits& edits = link_reg::kModeEdits[mode - 1];
    for (uint32_t k = 0; k < edits.count; ++k) {
        if (const Status rc = regs.Edit(edits.edits[k]); rc != kStatusOk) return rc;
    }
    return kStatusOk;
}

}  // namespace zeq
