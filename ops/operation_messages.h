// The narration of the device operations, the image checks and the dialog's own
// hardware commands, exactly as the operator reads it. Each text is defined here once.
#pragma once

namespace zeq {

// The texts of the common start (controller, grant, flash identification) differ
// between the operations; the version report's carry the slot as "dev%2d".
struct StartTexts {
    const char* init_fail;
    const char* init_pass;  // nullptr: no line
    const char* grant_fail;
    const char* grant_pass;
    const char* no_flash;
    const char* flash_found;
    const char* not_in_list;  // the three ID bytes (after the slot when with_slot)
    const char* try_text;
    const char* part_found;  // name and capacity in KB (after the slot when with_slot)
    bool with_slot;
};

inline constexpr StartTexts kReadTexts = {
    "Initialize SPI controller fail!!!",
    "Initialize SPI controller pass!!!",
    "Get SPI control Grant fail!!!",
    "Get SPI control Grant pass!!!",
    "Can't detect SPI flash ROM!!!",
    "Detect SPI flash ROM normally!!!",
    "Find a SPI flash ROM ID : %02Xh, %02Xh, %02Xh is not in Supported List!!!",
    "Try to read...",
    "Find a SPI flash ROM: %s, Capacity = %d Kbytes",
    false,
};

inline constexpr StartTexts kEraseTexts = {
    kReadTexts.init_fail,   kReadTexts.init_pass,
    kReadTexts.grant_fail,  kReadTexts.grant_pass,
    kReadTexts.no_flash,    kReadTexts.flash_found,
    kReadTexts.not_in_list, "Try to erase...",
    kReadTexts.part_found,  false,
};

inline constexpr const char* kTryToProgramText = "Try to program...";

inline constexpr StartTexts kUpdateTexts = {
    kReadTexts.init_fail,
    nullptr,
    kReadTexts.grant_fail,
    nullptr,
    "Can't detect SPI flash ROM on ZEQ742X/R!!!",
    nullptr,
    kReadTexts.not_in_list,
    kTryToProgramText,
    kReadTexts.part_found,
    false,
};

inline constexpr StartTexts kReportTexts = {
    "Initialize SPI controller dev%2d fail!!!",
    nullptr,
    "Get SPI control dev%2d Grant fail!!!",
    nullptr,
    "Can't detect SPI flash ROM dev%2d on ZEQ742X/R!!!",
    nullptr,
    "Find a SPI flash ROM dev%2d ID : %02Xh, %02Xh, %02Xh is not in Supported List!!!",
    kTryToProgramText,
    "Find a SPI flash ROM dev%2d: %s, Capacity = %d Kbytes",
    true,
};

inline constexpr const char* kMsgBeginRead = "Begin to read SPI rom....";
inline constexpr const char* kMsgBeginErase = "Begin to erase SPI rom....";
inline constexpr const char* kMsgBeginFirmwareFormat =
    "Begin to %s the firmware....";  // "update" / "check"
inline constexpr const char* kMsgBeginReport = "Begin to read SPI ROM and show the meesages....";
inline constexpr const char* kMsgAllocFail = "Allocate memory for SPI ROM file fail!!!";
inline constexpr const char* kMsgReadFail = "Read SPI flash ROM FAIL!!!";
inline constexpr const char* kMsgReadPass = "Read SPI flash ROM......PASS";
inline constexpr const char* kMsgCantOpenFormat = "Can't open file: %s!!!";
inline constexpr const char* kMsgSavedFormat = "Success Save file:[ %s] ";
inline constexpr const char* kMsgEraseFail = "Erase SPI flash ROM......FAIL!!!";
inline constexpr const char* kMsgErasePass = "Erase SPI flash ROM......PASS";
inline constexpr const char* kMsgNotValidFormat = "%s is not a valid ZEQ742X/R SPI ROM file!!!";
// path, TooLargeReason ("is 41943040000 bytes, more than 524288")
inline constexpr const char* kMsgImageTooLarge =
    "%s is not a valid ZEQ742X/R SPI ROM file: it %s, the size of the largest flash part!!!";
// The line after kMsgNotValidFormat for a file without the header signature.
inline constexpr const char* kMsgNoSignatureEmpty =
    "No image header signature at 0x200: the file is empty";
// size, "byte" / "bytes"
inline constexpr const char* kMsgNoSignatureSizeFormat =
    "No image header signature at 0x200, and %zu %s is no flash part's size";
// KB
inline constexpr const char* kMsgNoSignatureWholeChipFormat =
    "No image header signature at 0x200: a whole chip's contents (%u KB) is used only when asked "
    "for "
    "(--raw-image, or Yes to the question at Start)";
// The chosen file is a whole chip's contents: the run asks before it uses it. path
inline constexpr const char* kMsgRawImageChosenFormat =
    "%s has no image header: Start asks before it is used as a whole chip's contents";
// Asked as a run in the window starts, default No. path
inline constexpr const char* kRawImageQuestionFormat =
    "%s has no image header.\r\nUse it in this run as a whole chip's contents (a raw image)?";
inline constexpr const char* kBoxScanFailed = "\r\n\r\nScan BarCode Failed!!!!!!\r\n\r\n";
inline constexpr const char* kMsgSerialAddedFormat = "Add ATA Serial Number[%s]";
inline constexpr const char* kMsgSerialNoRoomFormat = "%s is too short to add ATA Serial Number!!!";
// The controller's slot, PCI bus, device and function: a run asks once per board.
inline constexpr const char* kMsgSerialNotScannedFormat =
    "Scan BarCode Failed, SPI flash ROM is not updated!!! Controller %d : PCI bus %02d, device "
    "%02d function %02d";
inline constexpr const char* kMsgSerialNotInRegisterTable =
    "Updating the register table only can't add ATA Serial Number!!!";
inline constexpr const char* kMsgRegisterTableUnknownCapacity =
    "The capacity of SPI flash ROM is unknown, can't update register table only!!!";
inline constexpr const char* kMsgStartFormat = "%s SPI flash ROM start:";  // "update" / "check"
inline constexpr const char* kMsgControllerFormat =
    "Controller %d : PCI bus %02d, device %02d function %02d ...";
inline constexpr const char* kMsgTooSmall =
    "The capacity of SPI flash ROM is less than ZEQ742X/R SPI ROM file!!!";
inline constexpr const char* kMsgReadCustomerTableFail =
    "Read Customer Configuration Table FAIL!!!";
inline constexpr const char* kMsgReadRecordTableFail = "Read Firmware Record Table FAIL!!!";
inline constexpr const char* kMsgUpdatePass = "Update SPI flash ROM......PASS!!!";
inline constexpr const char* kMsgUpdateFail = "Update SPI flash ROM......FAIL!!!";
inline constexpr const char* kMsgComparePass = "Compare SPI flash ROM......PASS!!!";
inline constexpr const char* kMsgCompareFail = "Compare SPI flash ROM......FAIL!!!";
inline constexpr const char* kMsgReportDoneFormat =
    "Get SPI controller dev%2d SPI ROM version done!!!";
inline constexpr const char* kSavedRomFormat = "Dev_%d.rom";

// The image file check and "Create New File".
inline constexpr const char* kMsgBeginCheckFile = "Begin to check the firmware bin file....";
inline constexpr const char* kMsgBeginLoadFirmware = "Begin to load the firmware....";
inline constexpr const char* kMsgCheckFileEnd =
    "Get the firmware bin file version and OPTION ROM version....END!!";
inline constexpr const char* kMsgNoNeedToSave = "Don't need to save new ROM";
inline constexpr const char* kBoxSelectAnother =
    "%s is not valid. Please select another ZEQ742X/R file";  // path
inline constexpr const char* kBoxRegisterTableFull =
    "Register Table is not enough to add SSID/ SVID !!";
// The dialog's texts for an ID that is not hexadecimal; shown here too when one comes
// from a settings file, which the dialog's edit boxes never checked.
inline constexpr const char* kBoxInvalidSvid = "Invalid SVID\r\n";
inline constexpr const char* kBoxInvalidSsid = "Invalid SSID\r\n";

// Version texts: device box lines and labels 1024 and 1025.
inline constexpr const char* kFwVersionPrefix = "FW Version: ";
inline constexpr const char* kOpromVersionPrefix = "OPROM Version: ";
inline constexpr const char* kVersionNotAvailable = "NA";

}  // namespace zeq

namespace zeq {

// The message area's first line: the dialog starts with it and "Set" starts it afresh.
inline constexpr const char* kMessageAreaTitle = "Message:";

// "Set" (link mode of one port on every controller).
inline constexpr const char* kMsgSetModeNoController =
    "There is not any 742x controller be found!!\r\n";
inline constexpr const char* kMsgSetModeBeginFormat =
    "Begin to SetMode Port[%d]SATA Gen[%d] Mode : ";  // port, gen + 1
inline constexpr const char* kMsgSetModeUnknownMode = " Unknowned";
inline constexpr const char* kMsgSetModeDisableFailFormat = "SetModeTest Disable [%d] Failed [%d]";
inline constexpr const char* kMsgSetModeFailFormat = "SetModeTest [%d] Failed [%d]";
inline constexpr const char* kMsgSetModeSuccessFormat =
    "SetModeTest Port %d [%d] Success!!";  // port, slot
inline constexpr const char* kTraceSetModePort1 =
    "\r\n%s:%d:^ 742xController[%d], Set Mode Successful!!!\r\n";

// "READ SN" (the serial number stamped in each controller's flash).
inline constexpr const char* kMsgSerialNumberFormat = "Dev[%d] Serial Number: %s\r\n";
inline constexpr const char* kMsgNoSerialNumberFormat = "Dev[%d] No Serial Number!!\r\n";

}  // namespace zeq
