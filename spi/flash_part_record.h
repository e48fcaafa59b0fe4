// The flash part record: one per controller slot, beside the slot's SPI controller
// record. Valid after IdentifyFlash returned 0; rebuilt by every identification.
#pragma once

#include <array>
#include <cstdint>

#include "hw/controller_record.h"
#include "spi/flash_parts.h"
#include "spi/spi_controller_record.h"

namespace zeq {

inline constexpr uint8_t kPartInList = 0x00;
inline constexpr uint8_t kPartNotInList = 0xFF;  // the part's ID is not in the table: defaults used

struct FlashPartRecord {
    // The slot's SPI controller record; set by the slot session before identifying.
    const SpiControllerRecord* spi = nullptr;
    // jedec_id as read, then the rest of the matching row (or the defaults).
    FlashPartRow part{};
    uint8_t not_in_list = kPartInList;
};

using FlashPartRecords = std::array<FlashPartRecord, kMaxControllers>;

}  // namespace zeq
