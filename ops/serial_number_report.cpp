#include "ops/serial_number_report.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "image/serial_stamp.h"
#include "ops/operation_messages.h"
#include "common/string_printf.h"

namespace zeq {
namespace {

// The stamp lies in the customer configuration table, inside the first kilobyte.
constexpr uint32_t kSerialReadLimit = 1024;

enum class SlotEnd { kNext, kStop };

SlotEnd ReadOne(const ControllerAccess& a, MessageArea& messages, int slot, const std::stop_token& stop) {
    SpiControllerRecord& spi = a.spi_records[static_cast<size_t>(slot)];
    FlashPartRecord& part = a.flash_records[static_cast<size_t>(slot)];
    const StartTexts& t = kReadTexts;

    messages.AddMessage(kMsgBeginRead);
    const SpiContext context{&a.io, &a.clock, stop, a.console};
    const bool initialised = a.spi.SpiControllerInit(spi, slot, a.utility.record(slot), context) == kStatusOk;
    messages.AddMessage(initialised ? t.init_pass : t.init_fail);

    bool granted = true;
    for (int attempt = 0; attempt < 3 && granted; ++attempt) granted = a.spi.SpiGetGrant(spi) == kStatusOk;
    messages.AddMessage(granted ? t.grant_pass : t.grant_fail);

    part.spi = &spi;
    const bool identified = a.flash.IdentifyFlash(part) == kStatusOk;
    if (!identified) {
        a.spi.SpiReleaseGrant(spi);
        messages.AddMessage(t.no_flash);
        // The record still describes whatever the slot held before: nothing to report
        // of it, and no flash to read.
        messages.AddMessage(kMsgReadFail);
        return SlotEnd::kNext;
    }
    messages.AddMessage(t.flash_found);
    const auto& id = part.part.jedec_id;
    if (part.not_in_list == kPartNotInList) {
        messages.AddMessage(StringPrintf(t.not_in_list, id[0], id[1], id[2]));
        messages.AddMessage(t.try_text);
    } else {
        const std::string name(PartName(part.part));
        messages.AddMessage(StringPrintf(t.part_found, name.c_str(), int{part.part.capacity_kb}));
    }

    const uint32_t length = std::min<uint32_t>(uint32_t{part.part.capacity_kb} * 1024, kSerialReadLimit);
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(length);
    } catch (const std::bad_alloc&) {
        messages.AddMessage(kMsgAllocFail);
        a.spi.SpiReleaseGrant(spi);
        messages.ScrollMessagesToEnd();
        return SlotEnd::kStop;
    }
    // Without the grant the cycles would reach no chip (or disturb the controller's
    // own access): the read counts as failed.
    if (length == 0 || !granted || a.flash.ReadFlash(part, 0, buffer) != kStatusOk) {
        messages.AddMessage(kMsgReadFail);
        a.spi.SpiReleaseGrant(spi);
        return SlotEnd::kNext;
    }
    const std::optional<std::string> serial = image::ReadSerialStamp(buffer);
    messages.AddMessage(serial ? StringPrintf(kMsgSerialNumberFormat, slot, serial->c_str())
                               : StringPrintf(kMsgNoSerialNumberFormat, slot));
    a.spi.SpiReleaseGrant(spi);
    messages.ScrollMessagesToEnd();
    return SlotEnd::kNext;
}

}  // namespace

void ReadSerialNumbers(const ControllerAccess& access, MessageArea& messages, std::stop_token stop) {
    const int count = std::min<int>(access.utility.controller_count(), kMaxControllers);
    for (int slot = 0; slot < count; ++slot) {
        if (ReadOne(access, messages, slot, stop) == SlotEnd::kStop) return;
    }
}

}  // namespace zeq
