// CIni: the settings record of the production tool and its INI file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "settings/bounded_text.h"

namespace zeq {

// Shows one message box with an OK button.
using ShowMessageBox = std::function<void(const std::string& text)>;

// Texts are fields of 255 bytes (254 characters), ATA_Serial one of 256.
using IniText = BoundedText<254>;
using IniSerialText = BoundedText<255>;

class CIni {
  public:
    CIni() = default;
    virtual ~CIni() = default;
    CIni(const CIni&) = default;
    CIni& operator=(const CIni&) = default;

    // Writes the record as the INI text to `path`, replacing the file whole (the old
    // file survives a failed write). An existing file that is read-only, a symbolic
    // link, or anything else that fails FileAccessible, is refused. True when the
    // file was written; otherwise `why` (when given) says why not.
    bool SaveIni(const std::string& path, std::string* why = nullptr) const;

    // Clears the record and fills it from `path`. False when the file is missing or
    // fails FileAccessible or cannot be read, or is larger than kIniMaxFileBytes or
    // has a line longer than kIniMaxLineBytes (record cleared; for a file that is
    // there, one message box names it and says why), when an unknown line was met,
    // when the version is neither 24 nor 23 (one message box, values kept), when the
    // firmware file is required but missing, or after more than 37 lines.
    // `program_directory` resolves a relative `load_fw`. `refused` (when given) is set
    // when the file is there but was not read at all (the message box above), so that
    // a caller holding other settings can keep them.
    bool LoadIni(const std::string& path, const std::string& program_directory,
                 const ShowMessageBox& show_message_box, bool* refused = nullptr);

    bool operator==(const CIni&) const = default;

    IniText ini_file_path;
    uint8_t ver = 0;
    uint8_t save_fw_image = 0;
    uint8_t fw_update_enable = 0;
    uint8_t fw_check_enable = 0;
    IniText load_fw;
    uint8_t erase_all_content_of_spi_flash_rom_only = 0;
    uint8_t update_rom = 0;
    uint8_t Show_result_PIC = 0;
    uint8_t Show_reset_MSG = 0;
    uint8_t skip_customer_config_table = 0;
    uint8_t skip_firmware_record_table = 0;
    uint8_t register_table_only = 0;
    std::array<uint8_t, 4> device_select{};
    uint8_t subsys_enable = 0;
    IniText svid;
    IniText ssid;
    uint8_t setmode_port0_enable = 0;
    uint8_t setmode_port1_enable = 0;
    uint8_t setmode_gen_port0 = 0;
    uint8_t setmode_gen_port1 = 0;
    uint8_t setmode_mode_port0 = 0;
    uint8_t setmode_mode_port1 = 0;
    uint8_t savelog_enable = 0;
    IniText savelog_path;
    uint8_t ini_auto_mode = 0;
    uint8_t serialnumber_enable = 0;
    uint8_t BarCode_enable = 0;
    int32_t SN_Numbers = 0;
    IniSerialText ATA_Serial;
    // No key of the file: set only on a run's own copy, when a file without an image
    // header may be used as a whole chip's contents (--raw-image, or Yes when asked).
    uint8_t raw_image_accepted = 0;
};

}  // namespace zeq
