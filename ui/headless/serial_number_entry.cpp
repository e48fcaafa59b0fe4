#include "ui/headless/serial_number_entry.h"

#include "ui/model/serial_entry_rule.h"

namespace zeq {

bool ReadSerialNumberLines(std::FILE* in, int32_t sn_numbers, std::string& serial) {
    std::string line;
    for (int c = std::fgetc(in);; c = std::fgetc(in)) {
        if (c == EOF) return false;
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        const std::string entry = ui::FilterSerialEntry(line);
        line.clear();
        if (ui::SerialEntryComplete(entry, sn_numbers)) {
            serial = entry;
            return true;
        }
    }
}

}  // namespace zeq
