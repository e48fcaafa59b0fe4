// Showing the whole settings record in the controls (start-up and "Load ini").
#include <array>
#include <cstdint>

#include "common/file_checks.h"
#include "ui/model/dialog_model.h"
#include "ui/model/dialog_texts.h"
#include "ui/model/setting_boxes.h"

namespace zeq::ui {
namespace {

constexpr std::array<ControlId, 4> kDeviceBoxes = {id::kDevice1, id::kDevice2, id::kDevice3,
                                                   id::kDevice4};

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
        for (const FlagBox& skip : kSkipBoxes) e.PutEnabled(skip.box, false);
        s.erase_all_content_of_spi_flash_rom_only = 0;
    } else {
        e.PutChecked(id::kUpdateBox, false);
        for (const FlagBox& skip : kSkipBoxes) {
            e.PutEnabled(skip.box, false);
            e.PutChecked(skip.box, false);
            s.*skip.flag = 0;
        }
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

    for (const PortControls& port : kPorts) {
        const bool enabled = s.*port.box.flag == 1;
        e.PutChecked(port.box.box, enabled);
        if (!enabled) {
            for (ControlId control : port.controls) e.PutEnabled(control, false);
        }
    }
    for (const IndexList& list : kIndexLists) e.FillList(list.list, list.items, s.*list.index);

    // Every other box that stands for a flag shows the flag too: a box left checked from
    // before a load would show an operation or a controller the next run leaves out.
    e.PutChecked(id::kSaveFwImage, s.save_fw_image != 0);
    for (const FlagBox& row : kFlagBoxes) e.PutChecked(row.box, s.*row.flag != 0);
    for (std::size_t slot = 0; slot < kDeviceBoxes.size(); ++slot) {
        e.PutChecked(kDeviceBoxes[slot], s.device_select[slot] != 0);
    }
}

}  // namespace zeq::ui
