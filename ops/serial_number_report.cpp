#include "ops/serial_number_report.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "common/string_printf.h"
#include "image/serial_stamp.h"
#include "ops/operation_messages.h"
#include "ops/spi_slot_session.h"

namespace zeq {
namespace {

// The stamp lies in the customer configuration table, inside the first kilobyte.
constexpr uint32_t kSerialReadLimit = 1024;

enum class SlotEnd { kNext, kStop };

SlotEnd ReadOne(const ControllerAccess& a, MessageArea& messages, int slot,
                const std::stop_token& stop) {
    messages.AddMessage(kMsgBeginRead);
    SpiSlotSession session(a, messages, slot, kReadTexts, GrantPolicy::kFlashNeedsGrant, stop);
    if (!session.identified()) {
        // The record still describes whatever the slot held before: nothing to report
        // of it, and no flash to read.
        messages.AddMessage(kMsgReadFail);
        return SlotEnd::kNext;
    }

    const uint32_t length = std::min<uint32_t>(session.CapacityBytes(), kSerialReadLimit);
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(length);
    } catch (const std::bad_alloc&) {
        messages.AddMessage(kMsgAllocFail);
        session.Release();
        messages.ScrollMessagesToEnd();
        return SlotEnd::kStop;
    }
    if (length == 0 || !session.FlashUsable() ||
        a.flash.ReadFlash(session.context(), session.part(), 0, buffer) != kStatusOk) {
        messages.AddMessage(kMsgReadFail);
        return SlotEnd::kNext;
    }
    const std::optional<std::string> serial = image::ReadSerialStamp(buffer);
    messages.AddMessage(serial ? StringPrintf(kMsgSerialNumberFormat, slot, serial->c_str())
                               : StringPrintf(kMsgNoSerialNumberFormat, slot));
    session.Release();
    messages.ScrollMessagesToEnd();
    return SlotEnd::kNext;
}

}  // namespace

void ReadSerialNumbers(const ControllerAccess& access, MessageArea& messages,
                       std::stop_token stop) {
    const int count = std::min<int>(access.utility.controller_count(), kMaxControllers);
    for (int slot = 0; slot < count; ++slot) {
        if (ReadOne(access, messages, slot, stop) == SlotEnd::kStop) return;
    }
}

}  // namespace zeq
