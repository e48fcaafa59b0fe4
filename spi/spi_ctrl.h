// CSPICtrl: moves bytes between the program and a controller's SPI flash through
// the SPI master's register window: grant handshake, chip select, busy wait and
// 1-to-4-byte data cycles. It knows no flash commands. It keeps no data: each
// operation takes the call's SPI context (see spi/spi_context.h) and the slot's
// SPI controller record.
//
// Calling order for one device operation: SpiControllerInit, SpiGetGrant, any number
// of commands (select, one output cycle with the opcode and address, further cycles,
// deselect), SpiReleaseGrant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/status.h"
#include "hw/controller_record.h"
#include "spi/spi_context.h"
#include "spi/spi_controller_record.h"

namespace zeq {

class CSPICtrl {
  public:
    // One data cycle moves 1 to this many bytes.
    static constexpr size_t kMaxCycleBytes = 4;

    virtual ~CSPICtrl() = default;

    // Fills `record` for the controller at `controller`'s bus address, through
    // `context`, and clears the context's stuck-master flag for a new operation. -1
    // when the memory base reads 0 (the record is complete anyway and the window
    // still works), else 0.
    Status SpiControllerInit(SpiContext& context, SpiControllerRecord& record, int slot,
                             const ControllerRecord& controller) const;

    // One window access to the 32-bit register at `address` (a memory address inside
    // the controller's register space).
    uint32_t SpiRegRead(SpiContext& context, const SpiControllerRecord& record,
                        uint32_t address) const;
    void SpiRegWrite(SpiContext& context, const SpiControllerRecord& record, uint32_t address,
                     uint32_t value) const;

    // Asks for the SPI bus and waits up to 3 s for it. -9 (request withdrawn) when
    // it does not come or the worker is stopped.
    Status SpiGetGrant(SpiContext& context, const SpiControllerRecord& record) const;
    void SpiReleaseGrant(SpiContext& context, const SpiControllerRecord& record) const;

    void SpiChipSelect(SpiContext& context, const SpiControllerRecord& record) const;
    void SpiChipDeselect(SpiContext& context, const SpiControllerRecord& record) const;

    // Waits up to 1 s for the running cycle to end; 0 or -9.
    Status SpiIdle(SpiContext& context, const SpiControllerRecord& record) const;

    // One input cycle of buffer.size() bytes (1-4); the buffer is written only on
    // success. 0, -9, or -10 for a size outside 1-4 (no cycle started).
    Status SpiReadData(SpiContext& context, const SpiControllerRecord& record,
                       std::span<uint8_t> buffer) const;
    // One output cycle of bytes.size() bytes (1-4). 0, -9 or -10 as above.
    Status SpiWriteData(SpiContext& context, const SpiControllerRecord& record,
                        std::span<const uint8_t> bytes) const;

    // SATA link mode registers of the controller at `controller`'s bus address,
    // through physical memory access. 0, -10 (argument), -9 (stopped) or the
    // failing memory access's code.
    Status SetModeTestDisable(const SpiContext& context, const ControllerRecord& controller) const;
    // port 0-1, generation 1-3, mode 1-5.
    Status SetModeTest(const SpiContext& context, const ControllerRecord& controller, int port,
                       int generation, int mode) const;

  private:
    uint32_t ReadControl(SpiContext& context, const SpiControllerRecord& record) const;
    void WriteControl(SpiContext& context, const SpiControllerRecord& record, uint32_t value) const;
    // Starts a cycle: rewrites the control register's low byte, bits 8-31 as read.
    void StartCycle(SpiContext& context, const SpiControllerRecord& record,
                    uint32_t low_byte) const;
};

}  // namespace zeq
