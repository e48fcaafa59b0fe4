// The SPI controller record: one per controller slot, filled by
// CSPICtrl::SpiControllerInit and read by every SPI operation on that slot.
#pragma once

#include <array>
#include <cstdint>

#include "hw/controller_record.h"
#include "spi/spi_context.h"

namespace zeq {

struct SpiControllerRecord {
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
    uint16_t vendor_id = 0;
    uint16_t device_id = 0;
    uint32_t base_address = 0;  // memory base, flag bits cleared
    uint32_t spi_base = 0;      // base_address + 0xA00: the SPI data register
    SpiContext context;
    // Set when a cycle did not end within the idle limit: the master is stuck, or the
    // device is gone and reads all ones. Every later cycle of the operation fails at
    // once instead of waiting out the limit again (a whole-chip read would otherwise
    // take hours); SpiControllerInit clears it for the next operation.
    mutable bool master_stuck = false;
};

using SpiControllerRecords = std::array<SpiControllerRecord, kMaxControllers>;

}  // namespace zeq
