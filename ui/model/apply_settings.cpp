// Showing the whole settings record in the controls (start-up and "Load ini").
#include <array>
#include <cstdint>

#include "common/file_util.h"
#include "ui/model/dialog_model.h"
#include "ui/model/dialog_texts.h"

namespace zeq::ui {
namespace {

// Check boxes whose check mark is nothing but a flag of the record.
struct FlagBox {
    ControlId box;
    uint8_t CIni::*flag;
};
constexpr std::array kPlainFlagBoxes = {
    FlagBox{id::kSaveFwImage, &CIni::save_fw_image},
    FlagBox{id::kSkipCustomerConfig, &CIni::skip_customer_config_table},
    FlagBox{id::kSkipFirmwareRecord, &CIni::skip_firmware_record_table},
    FlagBox{id::kSaveLog, &CIni::savelog_enable},
};

constexpr std::array<ControlId, 4> kDeviceBoxes = {id::kDevice1, id::kDevice2, id::kDevice3, id::kDevice4};

}  // namespace

void DialogModel::ApplySettingsToControls() {
    std::string load_fw;
    store_.Change([&](Edit& e, Deferred&) {
        load_fw = settings_.load_fw.str();
        e.PutText(id::kFwPath, load_fw);
    });
    // The name is used as it stands, as every later reader of `load_fw` opens it.
    if (hooks_.check_image && FileAccessible(load_fw)) hooks_.check_image(load_fw);
    store_.Change([&](Edit& e, Deferred&) { ShowSettingsLocked(e); });
}

void DialogModel::ShowSettingsLocked(Edit& e) {
    CIni& s = settings_;
    if (s.update_rom == 1) {
        e.PutChecked(id::kUpdateBox, true);
        e.PutEnabled(id::kSkipCustomerConfig, false);
        e.PutEnabled(id::kSkipFirmwareRecord, false);
        s.erase_all_content_of_spi_flash_rom_only = 0;
    } else {
        e.PutChecked(id::kUpdateBox, false);
        for (ControlId box : {id::kSkipCustomerConfig, id::kSkipFirmwareRecord}) {
            e.PutEnabled(box, false);
            e.PutChecked(box, false);
        }
        s.skip_customer_config_table = 0;
        s.skip_firmware_record_table = 0;
    }
    e.PutChecked(id::kRegisterTableBox, s.register_table_only == 1);
    e.PutChecked(id::kEraseBox, s.erase_all_content_of_spi_flash_rom_only == 1);

    if (s.fw_update_enable == 1) {
        e.PutChecked(id::kFwUpdateEnable, true);
        s.fw_check_enable = 0;
        // The check box follows its cleared flag, so the dialog never shows both chosen.
        e.PutChecked(id::kFwCheckEnable, false);
    } else {
        e.PutChecked(id::kFwUpdateEnable, false);
        LockRunControlsLocked(e);
        if (s.fw_check_enable == 1) {
            e.PutChecked(id::kFwCheckEnable, true);
            e.PutEnabled(id::kLoadFw, true);
        } else {
            e.PutChecked(id::kFwCheckEnable, false);
        }
    }

    e.PutChecked(id::kSubSys, s.subsys_enable == 1);
    e.PutEditable(id::kSsidBox, s.subsys_enable == 1);
    e.PutEditable(id::kSvidBox, s.subsys_enable == 1);
    e.PutText(id::kSvidBox, s.svid.str());
    e.PutText(id::kSsidBox, s.ssid.str());

    e.PutChecked(id::kSerialNumberEnable, s.serialnumber_enable != 0);
    e.PutChecked(id::kBarCodeScan, s.BarCode_enable != 0);
    e.PutText(id::kSerialBox, s.ATA_Serial.str());

    e.PutChecked(id::kPort0, s.setmode_port0_enable == 1);
    if (s.setmode_port0_enable != 1) {
        for (ControlId control : {id::kGenPort0, id::kModePort0, id::kSetPort0}) e.PutEnabled(control, false);
    }
    e.PutChecked(id::kPort1, s.setmode_port1_enable == 1);
    if (s.setmode_port1_enable != 1) {
        for (ControlId control : {id::kGenPort1, id::kModePort1, id::kSetPort1}) e.PutEnabled(control, false);
    }
    e.FillList(id::kGenPort0, text::kSataGenItems, s.setmode_gen_port0);
    e.FillList(id::kModePort0, text::kSetModeItems, s.setmode_mode_port0);
    e.FillList(id::kGenPort1, text::kSataGenItems, s.setmode_gen_port1);
    e.FillList(id::kModePort1, text::kSetModeItems, s.setmode_mode_port1);

    // Every other box that stands for a flag shows the flag too: a box left checked from
    // before a load would show an operation or a controller the next run leaves out.
    for (const FlagBox& row : kPlainFlagBoxes) e.PutChecked(row.box, s.*row.flag != 0);
    for (std::size_t slot = 0; slot < kDeviceBoxes.size(); ++slot) {
        e.PutChecked(kDeviceBoxes[slot], s.device_select[slot] != 0);
    }
}

}  // namespace zeq::ui
