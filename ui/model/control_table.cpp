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

// Each row: id, kind, text, place in dialog units, visible at creation, read-only at
// creation, typing limit, auto mode role and place.
//
// The window reads top to bottom: the image versions; the lock, subsystem IDs and the
// device list; the operation choice and the device boxes; the link mode ports; the
// serial number and the result picture; the INI file and log choice; the message area
// beside "Start". The lock and subsystem ID controls stay where the auto mode layout,
// which keeps them, leaves room for them (inside 600 x 400 pixels, clear of the moved
// labels, device box and message area). PASS and FAIL share one place: only one of
// them is ever shown. The register-table and skip boxes are never shown but keep
// places of their own.
// clang-format off
constexpr std::array kRows = std::to_array<ControlRow>({
    {id::kSaveIni, K::kButton, "Save ini", {7, 256, 40, 14}, kShown, kRw, 0, A::kHide, {}},
    {id::kLoadIni, K::kButton, "Load ini", {50, 256, 40, 14}, kShown, kRw, 0, A::kHide, {}},
    {id::kIniPath, K::kEdit, "", {93, 257, 170, 12}, kShown, kRw, 0, A::kHide, {}},
    {id::kFwUpdateEnable, K::kCheckBox, "FW Update Enable", {7, 78, 85, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kLoadFw, K::kButton, "Load FW", {7, 92, 40, 14}, kShown, kRw, 0, A::kHide, {}},
    {id::kFwPath, K::kEdit, "", {50, 93, 137, 12}, kShown, kRo, 0, A::kHide, {}},
    {id::kEraseBox, K::kCheckBox, "Erase all content of SPI flash ROM only", {7, 118, 185, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kUpdateBox, K::kCheckBox, "Update ZEQ742X/R SPI flash ROM", {7, 130, 185, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kRegisterTableBox, K::kCheckBox, "Update ZEQ742X/R SPI flash ROM register table only", {7, 142, 230, 10}, kHidden, kRw, 0,
     A::kHide, {}},
    {id::kStart, K::kButton, "Start", {292, 274, 88, 26}, kShown, kRw, 0, A::kHide, {}},
    {id::kCreateNewFile, K::kDefaultButton, "Create New File", {292, 304, 88, 14}, kShown, kRw, 0, A::kHide, {}},
    {id::kDevice1, K::kCheckBox, "1st device", {204, 88, 58, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kDevice2, K::kCheckBox, "2nd device", {265, 88, 58, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kDevice3, K::kCheckBox, "3rd device", {204, 100, 58, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kDevice4, K::kCheckBox, "4th device", {265, 100, 58, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kDeviceGroup, K::kGroupBox, "Select the deivce", {197, 76, 130, 38}, kShown, kRw, 0, A::kHide, {}},
    {id::kMessageArea, K::kMultiLineEdit, "", {7, 274, 280, 66}, kShown, kRw, 0, A::kMove, PixelPoint{15, 180}},
    {id::kSkipCustomerConfig, K::kCheckBox, "Don't update Customer Configuration Table", {197, 118, 183, 10}, kHidden, kRw, 0, A::kHide,
     {}},
    {id::kSkipFirmwareRecord, K::kCheckBox, "Don't update Firmware Record Table", {197, 130, 183, 10}, kHidden, kRw, 0, A::kHide, {}},
    {id::kFwVersionLabel, K::kStatic, "FW Version:", {7, 5, 150, 9}, kShown, kRw, 0, A::kMove, PixelPoint{15, 20}},
    {id::kOpromVersionLabel, K::kStatic, "OPROM Version:", {197, 5, 120, 9}, kShown, kRw, 0, A::kMove, PixelPoint{330, 20}},
    {id::kDeviceBox, K::kMultiLineEdit, "", {197, 18, 171, 54}, kShown, kRw, 0, A::kMove, PixelPoint{300, 40}},
    {id::kReScan, K::kButton, "Re-Scan", {335, 80, 45, 14}, kShown, kRw, 0, A::kHide, {}},
    {id::kProgressBar, K::kProgressBar, "", {7, 343, 280, 9}, kHidden, kRw, 0, A::kShowAndMove, PixelPoint{15, 340}},
    {id::kSubSys, K::kCheckBox, "Sub_Sys", {7, 42, 50, 10}, kShown, kRw, 0, A::kKeep, {}},
    {id::kSsidLabel, K::kStatic, "SSID", {7, 58, 20, 8}, kShown, kRw, 0, A::kKeep, {}},
    {id::kSvidLabel, K::kStatic, "SVID", {68, 58, 20, 8}, kShown, kRw, 0, A::kKeep, {}},
    {id::kSsidBox, K::kEdit, "", {29, 56, 32, 12}, kShown, kRw, 4, A::kKeep, {}},
    {id::kSvidBox, K::kEdit, "", {90, 56, 32, 12}, kShown, kRw, 4, A::kKeep, {}},
    {id::kSaveFwImage, K::kCheckBox, "Save FW Image", {64, 24, 80, 10}, kShown, kRw, 0, A::kKeep, {}},
    {id::kLockButton, K::kButton, "Unlock", {7, 22, 50, 14}, kShown, kRw, 0, A::kKeep, {}},
    {id::kSetModeGroup, K::kGroupBox, "Set Mode", {7, 156, 373, 52}, kShown, kRw, 0, A::kHide, {}},
    {id::kPort0Group, K::kGroupBox, "", {13, 166, 178, 38}, kShown, kRw, 0, A::kHide, {}},
    {id::kPort1Group, K::kGroupBox, "", {197, 166, 177, 38}, kShown, kRw, 0, A::kHide, {}},
    {id::kPort0, K::kCheckBox, "Port 0", {19, 176, 40, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kPort1, K::kCheckBox, "Port 1", {203, 176, 40, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kGenLabel0, K::kStatic, "SATA Gen", {19, 189, 36, 8}, kShown, kRw, 0, A::kHide, {}},
    {id::kGenLabel1, K::kStatic, "SATA Gen", {203, 189, 36, 8}, kShown, kRw, 0, A::kHide, {}},
    {id::kGenPort0, K::kComboBox, "", {57, 187, 40, 13}, kShown, kRw, 0, A::kHide, {}},
    {id::kGenPort1, K::kComboBox, "", {241, 187, 40, 13}, kShown, kRw, 0, A::kHide, {}},
    {id::kModeLabel0, K::kStatic, "Set Mode", {101, 189, 34, 8}, kShown, kRw, 0, A::kHide, {}},
    {id::kModeLabel1, K::kStatic, "Set Mode", {285, 189, 34, 8}, kShown, kRw, 0, A::kHide, {}},
    {id::kModePort0, K::kComboBox, "", {137, 187, 48, 13}, kShown, kRw, 0, A::kHide, {}},
    {id::kModePort1, K::kComboBox, "", {321, 187, 48, 13}, kShown, kRw, 0, A::kHide, {}},
    {id::kSetPort0, K::kButton, "Set", {149, 172, 36, 14}, kShown, kRw, 0, A::kHide, {}},
    {id::kSetPort1, K::kButton, "Set", {332, 172, 36, 14}, kShown, kRw, 0, A::kHide, {}},
    {id::kSaveLog, K::kCheckBox, "SaveLog", {270, 258, 46, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kBarCodeScan, K::kCheckBox, "BarCodeScan", {318, 258, 62, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kPassPicture, K::kPicture, "", {197, 212, 112, 38}, kShown, kRw, 0, A::kKeep, {}},
    {id::kFailPicture, K::kPicture, "", {197, 212, 112, 38}, kShown, kRw, 0, A::kKeep, {}},
    {id::kFwCheckEnable, K::kCheckBox, "FW Check Enable", {97, 78, 85, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kSerialGroup, K::kGroupBox, "", {7, 212, 185, 40}, kShown, kRw, 0, A::kHide, {}},
    {id::kSerialNumberEnable, K::kCheckBox, "SerialNumber Enable", {13, 222, 90, 10}, kShown, kRw, 0, A::kHide, {}},
    {id::kSerialLabel, K::kStatic, "ATA Seriral Number", {13, 237, 75, 8}, kShown, kRw, 0, A::kHide, {}},
    {id::kSerialBox, K::kEdit, "", {90, 235, 90, 12}, kShown, kRw, 0, A::kHide, {}},
    {id::kReadSn, K::kButton, "READ SN", {130, 220, 50, 14}, kShown, kRw, 0, A::kHide, {}},
    {id::kOk, K::kButton, "確定", {292, 322, 40, 14}, kHidden, kRw, 0, A::kKeep, {}},
    {id::kCancel, K::kButton, "取消", {340, 322, 40, 14}, kHidden, kRw, 0, A::kKeep, {}},
});
// clang-format on

}  // namespace

std::span<const ControlRow> ControlTable() {
    return kRows;
}

namespace {
// Windows' rounding of a dialog-unit edge: the nearest pixel, halves away from zero.
int Scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
}
}  // namespace

PixelRect ToPixels(const DialogRect& rect, DialogBase base) {
    const int left = Scale(rect.x, base.x, 4);
    const int top = Scale(rect.y, base.y, 8);
    const int right = Scale(rect.x + rect.width, base.x, 4);
    const int bottom = Scale(rect.y + rect.height, base.y, 8);
    return PixelRect{left, top, right - left, bottom - top};
}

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
