// The production dialog's own texts, exactly as the operator sees them (the control
// captions are in the control table).
#pragma once

#include <array>
#include <string_view>

namespace zeq::ui::text {

// The lock button shows what pressing it does; the trailing blank is part of the text.
inline constexpr std::string_view kUnlock = "Unlock";
inline constexpr std::string_view kLock = "Lock ";

// Starting texts of the message area and the device box; the device box is also reset
// to its heading before each rescan.
inline constexpr std::string_view kMessageAreaStart = "Message:";
inline constexpr std::string_view kDeviceListHeading = "Detect ZEQ742X/R devices :";

// The link mode lists; a stored index selects one of these.
inline constexpr std::array<std::string_view, 3> kSataGenItems = {"GEN1", "GEN2", "GEN3"};
inline constexpr std::array<std::string_view, 5> kSetModeItems = {"HFTP", "MFTP", "LFTP", "LBP", "SSOP"};

// Message boxes of the edit box checks.
inline constexpr std::string_view kInvalidSsid = "Invalid SSID\r\n";
inline constexpr std::string_view kInvalidSvid = "Invalid SVID\r\n";
inline constexpr std::string_view kTooManyCharacters = "Type Too Much Character\r\n";

}  // namespace zeq::ui::text
