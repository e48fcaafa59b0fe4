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
    Mutate([&](Deferred&) {
        load_fw = settings_.load_fw.str();
        PutText(id::kFwPath, load_fw);
    });
    // The name is used as it stands, as every later reader of `load_fw` opens it.
    if (hooks_.check_image && FileAccessible(load_fw)) hooks_.check_image(load_fw);
    Mutate([&](Deferred&) { ShowSettingsLocked(); });
}

void DialogModel::ShowSettingsLocked() {
    CIni& s = settings_;
    if (s.update_rom == 1) {
        PutChecked(id::kUpdateBox, true);
        PutEnabled(id::kSkipCustomerConfig, false);
        PutEnabled(id::kSkipFirmwareRecord, false);
        s.erase_all_content_of_spi_flash_rom_only = 0;
    } else {
        PutChecked(id::kUpdateBox, false);
        for (ControlId box : {id::kSkipCustomerConfig, id::kSkipFirmwareRecord}) {
            PutEnabled(box, false);
            PutChecked(box, false);
        }
        s.skip_customer_config_table = 0;
        s.skip_firmware_record_table = 0;
    }
    PutChecked(id::kRegisterTableBox, s.register_table_only == 1);
    PutChecked(id::kEraseBox, s.erase_all_content_of_spi_flash_rom_only == 1);

    if (s.fw_update_enable == 1) {
        PutChecked(id::kFwUpdateEnable, true);
        s.fw_check_enable = 0;
        // The check box follows its cleared flag, so the dialog never shows both chosen.
        PutChecked(id::kFwCheckEnable, false);
    } else {
        PutChecked(id::kFwUpdateEnable, false);
        LockRunControlsLocked();
        if (s.fw_check_enable == 1) {
            PutChecked(id::kFwCheckEnable, true);
            PutEnabled(id::kLoadFw, true);
        } else {
            PutChecked(id::kFwCheckEnable, false);
        }
    }

    PutChecked(id::kSubSys, s.subsys_enable == 1);
    PutEditable(id::kSsidBox, s.subsys_enable == 1);
    PutEditable(id::kSvidBox, s.subsys_enable == 1);
    PutText(id::kSvidBox, s.svid.str());
    PutText(id::kSsidBox, s.ssid.str());

    PutChecked(id::kSerialNumberEnable, s.serialnumber_enable != 0);
    PutChecked(id::kBarCodeScan, s.BarCode_enable != 0);
    PutText(id::kSerialBox, s.ATA_Serial.str());

    PutChecked(id::kPort0, s.setmode_port0_enable == 1);
    if (s.setmode_port0_enable != 1) {
        for (ControlId control : {id::kGenPort0, id::kModePort0, id::kSetPort0}) PutEnabled(control, false);
    }
    PutChecked(id::kPort1, s.setmode_port1_enable == 1);
    if (s.setmode_port1_enable != 1) {
        for (ControlId control : {id::kGenPort1, id::kModePort1, id::kSetPort1}) PutEnabled(control, false);
    }
    FillList(id::kGenPort0, text::kSataGenItems, s.setmode_gen_port0);
    FillList(id::kModePort0, text::kSetModeItems, s.setmode_mode_port0);
    FillList(id::kGenPort1, text::kSataGenItems, s.setmode_gen_port1);
    FillList(id::kModePort1, text::kSetModeItems, s.setmode_mode_port1);

    // Every other box that stands for a flag shows the flag too: a box left checked from
    // before a load would show an operation or a controller the next run leaves out.
    for (const FlagBox& row : kPlainFlagBoxes) PutChecked(row.box, s.*row.flag != 0);
    for (std::size_t slot = 0; slot < kDeviceBoxes.size(); ++slot) {
        PutChecked(kDeviceBoxes[slot], s.device_select[slot] != 0);
    }
}

}  // namespace zeq::ui
