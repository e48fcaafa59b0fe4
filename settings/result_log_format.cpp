#include "settings/result_log_format.h"

#include <algorithm>

#include "common/string_printf.h"

namespace zeq {
namespace {

constexpr const char* kNotRun = " ";  // a column of an operation the settings did not ask for

const char* PassOrFail(const ControllerRecord& record) {
    return record.result_ok == 1 ? "PASS" : "FAIL";
}

// A tab would open a column of its own and a CR or LF a row of its own; every
// control character in a text column becomes a blank.
std::string Field(std::string_view text) {
    std::string field(text);
    for (char& c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return field;
}

}  // namespace

std::string ResultLogFileName(const LocalTime& time) {
    return StringPrintf("%.4d%.2d%.2d.log", time.year, time.month, time.day);
}

std::string ResultLogHeader(const CIni& settings) {
    std::string header = "Date\tTime\t#H\tfirmware version\t";
    if (settings.serialnumber_enable != 0) header += "Serial Number\t";
    header +=
        "Bus\tDevice\tFunction\tSSID\tSVID\tcompare ROM\terase ROM\tfw update\tUpdateFWFile\t"
        "OPROM version\r\n";
    return header;
}

std::vector<std::string> ResultLogRows(const CIni& settings, const ControllerRecords& records,
                                       int controller_count, const LocalTime& time) {
    const bool check = settings.fw_check_enable != 0;
    const bool erase =
        settings.fw_update_enable != 0 && settings.erase_all_content_of_spi_flash_rom_only != 0;
    const bool update = settings.fw_update_enable != 0 && settings.update_rom != 0;

    std::vector<std::string> rows;
    const int count = std::clamp(controller_count, 0, kMaxControllers);
    for (int slot = 0; slot < count; ++slot) {
        const ControllerRecord& record = records[static_cast<size_t>(slot)];
        std::string row = StringPrintf("%.4d%.2d%.2d\t%.2d:%.2d:%.2d\t%d\t%s\t", time.year,
                                       time.month, time.day, time.hour, time.minute, time.second,
                                       slot, Field(record.fw_version).c_str());
        if (settings.serialnumber_enable != 0) {
            // The serial stamped into this controller by this run, and nothing else: a
            // controller that received none (its scan was cancelled, it failed before the
            // stamp) gets an empty field, never another board's nor the settings' one.
            row += StringPrintf("%s\t", Field(record.stamped_serial).c_str());
        }
        row +=
            StringPrintf("%d\t%d\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\r\n", record.bus, record.device,
                         record.function, Field(record.ssid).c_str(), Field(record.svid).c_str(),
                         check ? PassOrFail(record) : kNotRun, erase ? PassOrFail(record) : kNotRun,
                         update ? PassOrFail(record) : kNotRun,
                         update ? Field(settings.load_fw.str()).c_str() : kNotRun,
                         Field(record.oprom_version).c_str());
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zeq
