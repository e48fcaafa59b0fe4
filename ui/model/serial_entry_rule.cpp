#include "ui/model/serial_entry_rule.h"

#include <cctype>

#include "common/string_printf.h"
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

bool SerialEntryIsTypedText(std::string_view entry) {
    for (const char c : entry) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\t') continue;
        if (byte < 0x20 || byte >= 0x7F) return false;
    }
    return true;
}

int32_t SerialEntryRequiredLength(int32_t sn_numbers) {
    constexpr int32_t kDefaultLength = 12;
    if (sn_numbers > 0) return sn_numbers;
    return sn_numbers == 0 ? kDefaultLength : 1;
}

bool SerialEntryComplete(std::string_view serial, int32_t sn_numbers) {
    return serial.size() >= static_cast<size_t>(SerialEntryRequiredLength(sn_numbers));
}

std::string SerialEntryDeviceName(int slot) {
    constexpr int kSlots = 4;
    if (slot < 0 || slot >= kSlots) return {};
    return std::string(TemplateText(id::kDevice1 + slot));
}

std::string SerialEntryPciLocation(const SerialEntryBoard& board) {
    if (board.bus < 0 || board.device < 0 || board.function < 0) return {};
    return StringPrintf("PCI bus %02d, device %02d, function %02d", board.bus, board.device,
                        board.function);
}

std::string SerialEntryController(const SerialEntryBoard& board) {
    const std::string name = SerialEntryDeviceName(board.slot);
    if (name.empty()) return {};
    const std::string place = SerialEntryPciLocation(board);
    return "the " + name + " (slot " + std::to_string(board.slot) +
           (place.empty() ? "" : ", " + place) + ")";
}

}  // namespace zeq::ui
