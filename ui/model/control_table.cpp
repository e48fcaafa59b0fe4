#include "ui/model/control_table.h"

#include <array>

namespace zeq::ui {
namespace {

using K = ControlKind;
using A = AutoMode;

constexpr bool kShown = true;
constexpr bool kHidden = false;
constexpr bool kRw = false;
constexpr bool kRo = true;

// Each row: id, kind, text, visible at creation, read-only at creation, typing limit,
// auto mode role and place.
constexpr std::array kRows = std::to_array<ControlRow>({
    {id::kSaveIni, K::kButton, "Save ini", kShown, kRw, 0, A::kHide, {}},
    {id::kLoadIni, K::kButton, "Load ini", kShown, kRw, 0, A::kHide, {}},
    {id::kIniPath, K::kEdit, "", kShown, kRw, 0, A::kHide, {}},
    {id::kFwUpdateEnable, K::kCheckBox, "FW Update Enable", kShown, kRw, 0, A::kHide, {}},
    {id::kLoadFw, K::kButton, "Load FW", kShown, kRw, 0, A::kHide, {}},
    {id::kFwPath, K::kEdit, "", kShown, kRo, 0, A::kHide, {}},
    {id::kEraseBox, K::kCheckBox, "Erase all content of SPI flash ROM only", kShown, kRw, 0, A::kHide, {}},
    {id::kUpdateBox, K::kCheckBox, "Update ZEQ742X/R SPI flash ROM", kShown, kRw, 0, A::kHide, {}},
    {id::kRegisterTableBox, K::kCheckBox, "Update ZEQ742X/R SPI flash ROM register table only", kHidden, kRw, 0,
     A::kHide, {}},
    {id::kStart, K::kButton, "Start", kShown, kRw, 0, A::kHide, {}},
    {id::kCreateNewFile, K::kDefaultButton, "Create New File", kShown, kRw, 0, A::kHide, {}},
    {id::kDevice1, K::kCheckBox, "1st device", kShown, kRw, 0, A::kHide, {}},
    {id::kDevice2, K::kCheckBox, "2nd device", kShown, kRw, 0, A::kHide, {}},
    {id::kDevice3, K::kCheckBox, "3rd device", kShown, kRw, 0, A::kHide, {}},
    {id::kDevice4, K::kCheckBox, "4th device", kShown, kRw, 0, A::kHide, {}},
    {id::kDeviceGroup, K::kGroupBox, "Select the deivce", kShown, kRw, 0, A::kHide, {}},
    {id::kMessageArea, K::kMultiLineEdit, "", kShown, kRw, 0, A::kMove, PixelPoint{15, 180}},
    {id::kSkipCustomerConfig, K::kCheckBox, "Don't update Customer Configuration Table", kHidden, kRw, 0, A::kHide,
     {}},
    {id::kSkipFirmwareRecord, K::kCheckBox, "Don't update Firmware Record Table", kHidden, kRw, 0, A::kHide, {}},
    {id::kFwVersionLabel, K::kStatic, "FW Version:", kShown, kRw, 0, A::kMove, PixelPoint{15, 20}},
    {id::kOpromVersionLabel, K::kStatic, "OPROM Version:", kShown, kRw, 0, A::kMove, PixelPoint{330, 20}},
    {id::kDeviceBox, K::kMultiLineEdit, "", kShown, kRw, 0, A::kMove, PixelPoint{300, 40}},
    {id::kReScan, K::kButton, "Re-Scan", kShown, kRw, 0, A::kHide, {}},
    {id::kProgressBar, K::kProgressBar, "", kHidden, kRw, 0, A::kShowAndMove, PixelPoint{15, 340}},
    {id::kSubSys, K::kCheckBox, "Sub_Sys", kShown, kRw, 0, A::kKeep, {}},
    {id::kSsidLabel, K::kStatic, "SSID", kShown, kRw, 0, A::kKeep, {}},
    {id::kSvidLabel, K::kStatic, "SVID", kShown, kRw, 0, A::kKeep, {}},
    {id::kSsidBox, K::kEdit, "", kShown, kRw, 4, A::kKeep, {}},
    {id::kSvidBox, K::kEdit, "", kShown, kRw, 4, A::kKeep, {}},
    {id::kSaveFwImage, K::kCheckBox, "Save FW Image", kShown, kRw, 0, A::kKeep, {}},
    {id::kLockButton, K::kButton, "Unlock", kShown, kRw, 0, A::kKeep, {}},
    {id::kSetModeGroup, K::kGroupBox, "Set Mode", kShown, kRw, 0, A::kHide, {}},
    {id::kPort0Group, K::kGroupBox, "", kShown, kRw, 0, A::kHide, {}},
    {id::kPort1Group, K::kGroupBox, "", kShown, kRw, 0, A::kHide, {}},
    {id::kPort0, K::kCheckBox, "Port 0", kShown, kRw, 0, A::kHide, {}},
    {id::kPort1, K::kCheckBox, "Port 1", kShown, kRw, 0, A::kHide, {}},
    {id::kGenLabel0, K::kStatic, "SATA Gen", kShown, kRw, 0, A::kHide, {}},
    {id::kGenLabel1, K::kStatic, "SATA Gen", kShown, kRw, 0, A::kHide, {}},
    {id::kGenPort0, K::kComboBox, "", kShown, kRw, 0, A::kHide, {}},
    {id::kGenPort1, K::kComboBox, "", kShown, kRw, 0, A::kHide, {}},
    {id::kModeLabel0, K::kStatic, "Set Mode", kShown, kRw, 0, A::kHide, {}},
    {id::kModeLabel1, K::kStatic, "Set Mode", kShown, kRw, 0, A::kHide, {}},
    {id::kModePort0, K::kComboBox, "", kShown, kRw, 0, A::kHide, {}},
    {id::kModePort1, K::kComboBox, "", kShown, kRw, 0, A::kHide, {}},
    {id::kSetPort0, K::kButton, "Set", kShown, kRw, 0, A::kHide, {}},
    {id::kSetPort1, K::kButton, "Set", kShown, kRw, 0, A::kHide, {}},
    {id::kSaveLog, K::kCheckBox, "SaveLog", kShown, kRw, 0, A::kHide, {}},
    {id::kBarCodeScan, K::kCheckBox, "BarCodeScan", kShown, kRw, 0, A::kHide, {}},
    {id::kPassPicture, K::kPicture, "", kShown, kRw, 0, A::kKeep, {}},
    {id::kFailPicture, K::kPicture, "", kShown, kRw, 0, A::kKeep, {}},
    {id::kFwCheckEnable, K::kCheckBox, "FW Check Enable", kShown, kRw, 0, A::kHide, {}},
    {id::kSerialGroup, K::kGroupBox, "", kShown, kRw, 0, A::kHide, {}},
    {id::kSerialNumberEnable, K::kCheckBox, "SerialNumber Enable", kShown, kRw, 0, A::kHide, {}},
    {id::kSerialLabel, K::kStatic, "ATA Seriral Number", kShown, kRw, 0, A::kHide, {}},
    {id::kSerialBox, K::kEdit, "", kShown, kRw, 0, A::kHide, {}},
    {id::kReadSn, K::kButton, "READ SN", kShown, kRw, 0, A::kHide, {}},
    {id::kOk, K::kButton, "確定", kHidden, kRw, 0, A::kKeep, {}},
    {id::kCancel, K::kButton, "取消", kHidden, kRw, 0, A::kKeep, {}},
});

}  // namespace

std::span<const ControlRow> ControlTable() { return kRows; }

std::optional<std::size_t> ControlIndex(ControlId control) {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (kRows[i].id == control) return i;
    }
    return std::nullopt;
}

std::string_view TemplateText(ControlId control) {
    const auto index = ControlIndex(control);
    return index ? kRows[*index].text : std::string_view();
}

}  // namespace zeq::ui
