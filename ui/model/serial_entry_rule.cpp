#include "ui/model/serial_entry_rule.h"

#include <cctype>

namespace zeq::ui {

std::string FilterSerialEntry(std::string_view typed) {
    constexpr size_t kReadMax = 126;  // the box's text is read up to this length
    constexpr size_t kDigitsMax = 16;
    std::string serial;
    for (char c : typed.substr(0, kReadMax)) {
        if (serial.size() == kDigitsMax) break;
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            serial += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return serial;
}

bool SerialEntryComplete(std::string_view serial, int32_t sn_numbers) {
    const size_t needed = sn_numbers != 0 ? static_cast<size_t>(sn_numbers) : 12;
    return sn_numbers >= 0 && serial.size() >= needed;
}

}  // namespace zeq::ui
