#include "ui/model/serial_entry_rule.h"

#include <cctype>

#include "ui/model/control_ids.h"
#include "ui/model/control_table.h"

namespace zeq::ui {

std::string FilterSerialEntry(std::string_view typed) {
    constexpr size_t kReadMax = 126;  // the box's text is read up to this length
    std::string serial;
    for (char c : typed.substr(0, kReadMax)) {
        if (serial.size() == static_cast<size_t>(kSerialEntryMaxDigits)) break;
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            serial += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return serial;
}

int32_t SerialEntryRequiredLength(int32_t sn_numbers) {
    constexpr int32_t kDefaultLength = 12;
    return sn_numbers > 0 ? sn_numbers : kDefaultLength;
}

bool SerialEntryComplete(std::string_view serial, int32_t sn_numbers) {
    return serial.size() >= static_cast<size_t>(SerialEntryRequiredLength(sn_numbers));
}

std::string SerialEntryController(int slot) {
    constexpr int kSlots = 4;
    if (slot < 0 || slot >= kSlots) return {};
    return "the " + std::string(TemplateText(id::kDevice1 + slot)) + " (slot " + std::to_string(slot) + ")";
}

}  // namespace zeq::ui
