// Every text that the image checks and the customisation show, exactly as the
// operator sees it. Formats take the arguments named in their comments.
#pragma once

namespace zeq::image {

// Message area (control 1020).
inline constexpr char kMsgBeginCheckFile[] = "Begin to check the firmware bin file....";
inline constexpr char kMsgBeginLoadFirmware[] = "Begin to load the firmware....";
inline constexpr char kMsgCantOpenFile[] = "Can't open file: %s!!!";  // path
inline constexpr char kMsgAllocFail[] = "Allocate memory for SPI ROM file fail!!!";
inline constexpr char kMsgNotValidImage[] = "%s is not a valid ZEQ742X/R SPI ROM file!!!";  // path
// path, TooLargeReason ("is 41943040000 bytes, more than 524288")
inline constexpr char kMsgImageTooLarge[] =
    "%s is not a valid ZEQ742X/R SPI ROM file: it %s, the size of the largest flash part!!!";
inline constexpr char kMsgCheckFileEnd[] = "Get the firmware bin file version and OPTION ROM version....END!!";
inline constexpr char kMsgNoNeedToSave[] = "Don't need to save new ROM";
inline constexpr char kMsgSavedFile[] = "Success Save file:[ %s] ";  // path; the blank is part of it

// Message boxes.
inline constexpr char kBoxSelectAnother[] = "%s is not valid. Please select another ZEQ742X/R file";  // path
inline constexpr char kBoxRegisterTableFull[] = "Register Table is not enough to add SSID/ SVID !!";
// The dialog's own texts for a non-hexadecimal ID; used here when one comes from a
// settings file, which the dialog's edit boxes never checked.
inline constexpr char kBoxInvalidSvid[] = "Invalid SVID\r\n";
inline constexpr char kBoxInvalidSsid[] = "Invalid SSID\r\n";

// Version texts: device box lines and labels 1024 and 1025.
inline constexpr char kFwVersionPrefix[] = "FW Version: ";
inline constexpr char kOpromVersionPrefix[] = "OPROM Version: ";
inline constexpr char kVersionNotAvailable[] = "NA";

}  // namespace zeq::image
