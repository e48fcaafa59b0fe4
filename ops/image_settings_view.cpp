#include "ops/image_settings_view.h"

namespace zeq {

image::ImageSettings ImageSettingsFrom(const CIni& s) {
    image::ImageSettings v;
    v.load_fw = s.load_fw.str();
    v.subsys_enable = s.subsys_enable;
    v.svid = s.svid.str();
    v.ssid = s.ssid.str();
    v.serialnumber_enable = s.serialnumber_enable;
    v.BarCode_enable = s.BarCode_enable;
    v.ATA_Serial = s.ATA_Serial.str();
    v.skip_customer_config_table = s.skip_customer_config_table;
    v.skip_firmware_record_table = s.skip_firmware_record_table;
    v.update_rom = s.update_rom;
    v.register_table_only = s.register_table_only;
    return v;
}

}  // namespace zeq
