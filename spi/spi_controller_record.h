// The SPI controller record: one per controller slot, what the scan and
// CSPICtrl::SpiControllerInit found at the slot's bus address. It holds no state of
// an operation: that travels in the call's SpiContext.
#pragma once

#include <array>
#include <cstdint>

#include "hw/controller_record.h"

namespace zeq {

struct SpiControllerRecord {
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
    uint16_t vendor_id = 0;
    uint16_t device_id = 0;
    uint32_t base_address = 0;  // memory base, flag bits cleared
    uint32_t spi_base = 0;      // base_address + 0xA00: the SPI data register
};

using SpiControllerRecords = std::array<SpiControllerRecord, kMaxControllers>;

}  // namespace zeq
