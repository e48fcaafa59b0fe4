// Feeds arbitrary bytes to the INI loader, in pieces whose size the first byte
// picks, then checks that a saved record reads back as it was saved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/string_printf.h"
#include "settings/ini.h"
#include "settings/ini_format.h"
#include "settings/ini_layout.h"
#include "settings/ini_loader.h"

namespace {

// No firmware file is ever found here, so fw_update_enable fails the load.
constexpr const char* kProgramDirectory = "/nonexistent-zeq-fuzz";

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// What one load told: each kind of message at most once.
struct Told {
    int serial_length = 0;  // SN_Numbers out of range
    int version = 0;        // a version mismatch, maybe after an invalid line
};

// The serial-length message a load of `record` gives, or "" when it gives none.
std::string SerialLengthMessage(const zeq::CIni& record) {
    if (record.SN_Numbers > zeq::kIniSnNumbersMax)
        return zeq::StringPrintf(zeq::kIniSnNumbersAboveMaxFormat, record.SN_Numbers,
                                 zeq::kIniSnNumbersMax);
    if (record.SN_Numbers < 0)
        return zeq::StringPrintf(zeq::kIniSnNumbersNegativeFormat, record.SN_Numbers);
    return "";
}

void CheckMessage(const std::string& text, const zeq::CIni& record, Told& told) {
    Require(text.size() >= 2 && text.ends_with("\r\n"));
    if (text == SerialLengthMessage(record)) {
        ++told.serial_length;
        return;
    }
    Require(text.starts_with(zeq::kIniInvalidLineMessage) ||
            text.starts_with(zeq::kIniVersionMismatchText));
    ++told.version;
}

bool Load(zeq::CIni& record, std::string_view text, size_t piece) {
    zeq::IniLoader loader(record);
    while (!text.empty()) {
        size_t n = piece < text.size() ? piece : text.size();
        loader.Feed(text.substr(0, n));
        text.remove_prefix(n);
    }
    Told told;
    const bool ok = loader.Finish(kProgramDirectory, [&](const std::string& message) {
        CheckMessage(message, record, told);
    });
    Require(told.serial_length <= 1 && told.version <= 1);
    Require(!ok || told.version == 0);
    return ok;
}

bool SameNumbers(const zeq::CIni& a, const zeq::CIni& b) {
    return a.ver == b.ver && a.fw_update_enable == b.fw_update_enable &&
           a.fw_check_enable == b.fw_check_enable &&
           a.erase_all_content_of_spi_flash_rom_only == b.erase_all_content_of_spi_flash_rom_only &&
           a.update_rom == b.update_rom && a.Show_result_PIC == b.Show_result_PIC &&
           a.Show_reset_MSG == b.Show_reset_MSG && a.device_select == b.device_select &&
           a.subsys_enable == b.subsys_enable && a.serialnumber_enable == b.serialnumber_enable &&
           a.BarCode_enable == b.BarCode_enable && a.SN_Numbers == b.SN_Numbers &&
           a.setmode_port0_enable == b.setmode_port0_enable &&
           a.setmode_port1_enable == b.setmode_port1_enable &&
           a.setmode_gen_port0 == b.setmode_gen_port0 &&
           a.setmode_gen_port1 == b.setmode_gen_port1 &&
           a.setmode_mode_port0 == b.setmode_mode_port0 &&
           a.setmode_mode_port1 == b.setmode_mode_port1 && a.savelog_enable == b.savelog_enable;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = static_cast<size_t>(data[0]) + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    zeq::CIni loaded;
    const bool ok = Load(loaded, text, piece);
    Require(!ok || loaded.ver == zeq::kIniVersionCurrent || loaded.ver == zeq::kIniVersionAutoMode);
    Require(loaded.svid.size() <= 254 && loaded.ATA_Serial.size() <= 255);

    // Whatever was loaded saves to a text that reads back with the same numbers,
    // and saving that again changes nothing.
    const std::string saved = zeq::FormatIniText(loaded);
    zeq::CIni reloaded;
    Load(reloaded, saved, saved.size());
    Require(SameNumbers(loaded, reloaded));
    const std::string saved_again = zeq::FormatIniText(reloaded);
    zeq::CIni third;
    Load(third, saved_again, saved_again.size());
    Require(zeq::FormatIniText(third) == saved_again);
    return 0;
}
