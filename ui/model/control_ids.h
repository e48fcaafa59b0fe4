// The control ids of the production dialog (template 102). They are the model's keys,
// so code and tests name a control the way the front ends do: 1012 is "Start".
#pragma once

namespace zeq::ui {

using ControlId = int;

namespace id {
inline constexpr ControlId kOk = 1;
inline constexpr ControlId kCancel = 2;  // closes the program like the close box
inline constexpr ControlId kSaveIni = 1000;
inline constexpr ControlId kLoadIni = 1001;
inline constexpr ControlId kIniPath = 1002;
inline constexpr ControlId kFwUpdateEnable = 1003;
inline constexpr ControlId kLoadFw = 1004;
inline constexpr ControlId kFwPath = 1005;
inline constexpr ControlId kEraseBox = 1006;
inline constexpr ControlId kUpdateBox = 1007;
inline constexpr ControlId kRegisterTableBox = 1008;
inline constexpr ControlId kStart = 1012;
inline constexpr ControlId kDevice1 = 1014;  // device boxes 1014..1017, slot = id - kDevice1
inline constexpr ControlId kDevice2 = 1015;
inline constexpr ControlId kDevice3 = 1016;
inline constexpr ControlId kDevice4 = 1017;
inline constexpr ControlId kDeviceGroup = 1018;
inline constexpr ControlId kMessageArea = 1020;
inline constexpr ControlId kSkipCustomerConfig = 1021;
inline constexpr ControlId kSkipFirmwareRecord = 1022;
inline constexpr ControlId kFwVersionLabel = 1024;
inline constexpr ControlId kOpromVersionLabel = 1025;
inline constexpr ControlId kDeviceBox = 1027;
inline constexpr ControlId kReScan = 1028;
inline constexpr ControlId kProgressBar = 1031;
inline constexpr ControlId kSubSys = 1032;
inline constexpr ControlId kSsidLabel = 1034;
inline constexpr ControlId kSvidLabel = 1035;
inline constexpr ControlId kSsidBox = 1036;
inline constexpr ControlId kSvidBox = 1037;
inline constexpr ControlId kSaveFwImage = 1038;
inline constexpr ControlId kLockButton = 1039;
inline constexpr ControlId kPort1Group = 1040;
inline constexpr ControlId kPort0Group = 1041;
inline constexpr ControlId kSetModeGroup = 1042;
inline constexpr ControlId kPassPicture = 1043;
inline constexpr ControlId kFailPicture = 1044;
inline constexpr ControlId kFwCheckEnable = 1045;
inline constexpr ControlId kSerialGroup = 1046;
inline constexpr ControlId kSerialNumberEnable = 1047;
inline constexpr ControlId kSerialLabel = 1048;
inline constexpr ControlId kSerialBox = 1049;
inline constexpr ControlId kReadSn = 1050;
inline constexpr ControlId kSaveLog = 1077;
inline constexpr ControlId kBarCodeScan = 1078;
inline constexpr ControlId kSetPort0 = 1080;
inline constexpr ControlId kSetPort1 = 1089;
inline constexpr ControlId kPort0 = 1090;
inline constexpr ControlId kGenPort0 = 1094;
inline constexpr ControlId kGenLabel0 = 1095;
inline constexpr ControlId kGenLabel1 = 1096;
inline constexpr ControlId kGenPort1 = 1097;
inline constexpr ControlId kModePort0 = 1098;
inline constexpr ControlId kModePort1 = 1099;
inline constexpr ControlId kModeLabel0 = 1100;
inline constexpr ControlId kModeLabel1 = 1101;
inline constexpr ControlId kPort1 = 1102;
inline constexpr ControlId kCreateNewFile = 1103;
}  // namespace id

// Not a control: names the dialog window itself (caption, size) in change notices.
inline constexpr ControlId kWindowId = 0;

}  // namespace zeq::ui
