// The production settings that image checks and customisation read, under the
// settings record's own field names. The operations layer fills it from the record.
#pragma once

#include <cstdint>
#include <string>

namespace zeq::image {

struct ImageSettings {
    std::string load_fw;        // image file path
    uint8_t subsys_enable = 0;  // add the subsystem IDs to the register table
    std::string svid;           // subsystem vendor ID, hexadecimal text
    std::string ssid;           // subsystem ID, hexadecimal text
    uint8_t serialnumber_enable = 0;
    uint8_t BarCode_enable = 0;
    std::string ATA_Serial;  // drive serial number; its first 20 bytes are stamped
    uint8_t skip_customer_config_table = 0;
    uint8_t skip_firmware_record_table = 0;
    uint8_t update_rom = 0;
    uint8_t register_table_only = 0;
};

}  // namespace zeq::image
