// The INI file as data: its sections in file order, the keys of each in the order
// they are written, the field each key stores into and how its line is written.
// Both saving and loading walk these tables; nothing else names a key or header.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "settings/ini.h"

namespace zeq {

// The settings file, in the program's folder.
inline constexpr const char* kSettingsFileName = "742XRTORVELIN.ini";

// How a key line is written: "%s=%d\r\n", "%s=%01d\r\n" or "%s=%s\r\n".
enum class IniLineFormat { kNumber, kOneDigitNumber, kText };

// Whether a value read ends at its first '/'. Paths keep their slashes.
enum class IniValueEnd { kAtFirstSlash, kAtEndOfLine };

// The four "device" keys fill one array of the record.
struct DeviceSelectFlag {
    int index;
};

using IniField = std::variant<uint8_t CIni::*, int32_t CIni::*, IniText CIni::*,
                              IniSerialText CIni::*, DeviceSelectFlag>;

struct IniKey {
    std::string_view name;
    IniField field;
    IniLineFormat format = IniLineFormat::kNumber;
    IniValueEnd value_end = IniValueEnd::kAtFirstSlash;
};

struct IniSection {
    std::string_view header;
    std::span<const IniKey> keys;
};

inline constexpr IniKey kVersionKeys[] = {
    {"ver", &CIni::ver},
};

inline constexpr IniKey kFwUpdateKeys[] = {
    {"fw_update_enable", &CIni::fw_update_enable},
    {"fw_check_enable", &CIni::fw_check_enable},
    {"load_fw", &CIni::load_fw, IniLineFormat::kText, IniValueEnd::kAtEndOfLine},
    {"erase_all_content_of_spi_flash_rom_only", &CIni::erase_all_content_of_spi_flash_rom_only},
    {"update_zeq_742x/r_spi_flash_rom", &CIni::update_rom},
    {"Show_result_PIC", &CIni::Show_result_PIC},
    {"Show_reset_MSG", &CIni::Show_reset_MSG},
    {"1st device", DeviceSelectFlag{0}},
    {"2nd devcie", DeviceSelectFlag{1}},  // spelled so in every file, read and written
    {"3rd device", DeviceSelectFlag{2}},
    {"4th device", DeviceSelectFlag{3}},
};

inline constexpr IniKey kConfigKeys[] = {
    {"subsys_enable", &CIni::subsys_enable},
    {"svid", &CIni::svid, IniLineFormat::kText},
    {"ssid", &CIni::ssid, IniLineFormat::kText},
};

inline constexpr IniKey kSerialNumberKeys[] = {
    {"serialnumber_enable", &CIni::serialnumber_enable},
    {"ATA_Serial", &CIni::ATA_Serial, IniLineFormat::kText},
    {"BarCode_enable", &CIni::BarCode_enable},
    {"SN_Numbers", &CIni::SN_Numbers},
};

inline constexpr IniKey kSetmodeKeys[] = {
    {"setmode_port0_enable", &CIni::setmode_port0_enable, IniLineFormat::kOneDigitNumber},
    {"setmode_gen_port0", &CIni::setmode_gen_port0, IniLineFormat::kOneDigitNumber},
    {"setmode_mode_port0", &CIni::setmode_mode_port0, IniLineFormat::kOneDigitNumber},
    {"setmode_port1_enable", &CIni::setmode_port1_enable, IniLineFormat::kOneDigitNumber},
    {"setmode_gen_port1", &CIni::setmode_gen_port1, IniLineFormat::kOneDigitNumber},
    {"setmode_mode_port1", &CIni::setmode_mode_port1, IniLineFormat::kOneDigitNumber},
};

inline constexpr IniKey kLogKeys[] = {
    {"savelog_enable", &CIni::savelog_enable},
    {"savelog_path", &CIni::savelog_path, IniLineFormat::kText, IniValueEnd::kAtEndOfLine},
};

// In file order. Every section after the first is preceded by an empty line.
inline constexpr IniSection kIniSections[] = {
    {"[version]", kVersionKeys}, {"[fw_update_function]", kFwUpdateKeys},
    {"[config]", kConfigKeys},   {"[SERIAL NUMBER]", kSerialNumberKeys},
    {"[setmode]", kSetmodeKeys}, {"[LOG]", kLogKeys},
};

// The versions a file may carry: the current one, and the one that also turns
// auto mode on.
inline constexpr uint8_t kIniVersionCurrent = 24;
inline constexpr uint8_t kIniVersionAutoMode = 23;

// A file written by the program has 33 counted lines; more than this many marks
// the load as failed.
inline constexpr int kIniMaxCountedLines = 37;

// A file written by the program is about 10 KB at most (33 lines, texts of at most
// 255 characters). Far larger files and lines are no settings file; they are
// refused before they are held in memory.
inline constexpr uint64_t kIniMaxFileBytes = 1024 * 1024;
inline constexpr size_t kIniMaxLineBytes = 64 * 1024;

// The one line that says why an existing settings file was not read: path, reason.
inline constexpr const char* kIniNotReadFormat = "The settings file %s was not read: %s";
// The one line that says why the settings were not saved to a file: path, reason.
inline constexpr const char* kIniNotSavedFormat = "The settings file %s was not saved: %s";

inline constexpr std::string_view kIniInvalidLineMessage =
    "Line of Configuration String in INI file is invalid !";
inline constexpr std::string_view kIniVersionMismatchText =
    "Loaded ini file is not match current MP Tool version";
inline constexpr std::string_view kIniVersionHintText = "Please load property file";

// SN_Numbers is the length a scanned serial number needs. The entry keeps at most 16
// hexadecimal digits, so a larger count can never be met; below 0 any non-empty entry
// is taken. The file keeps the value as it is; loading it says so.
inline constexpr int32_t kIniSnNumbersMax = 16;
inline constexpr const char* kIniSnNumbersAboveMaxFormat =
    "SN_Numbers=%d is above %d: no serial number can ever be accepted\r\n";
inline constexpr const char* kIniSnNumbersNegativeFormat =
    "SN_Numbers=%d is below 0: any non-empty serial number is accepted\r\n";

}  // namespace zeq
