// The production dialog's own texts, exactly as the operator sees them (the control
// captions are in the control table).
#pragma once

#include <string_view>

#include "ops/link_mode_names.h"
#include "ops/operation_messages.h"

namespace zeq::ui::text {

// The lock button shows what pressing it does; the trailing blank is part of the text.
inline constexpr std::string_view kUnlock = "Unlock";
inline constexpr std::string_view kLock = "Lock ";

// Starting texts of the message area and the device box; the device box is also reset
// to its heading before each rescan.
inline constexpr std::string_view kMessageAreaStart = kMessageAreaTitle;
inline constexpr std::string_view kDeviceListHeading = "Detect ZEQ742X/R devices :";

// The link mode lists; a stored index selects one of these.
inline constexpr auto& kSataGenItems = kSataGenNames;
inline constexpr auto& kSetModeItems = kSetModeNames;

// Message boxes of the edit box checks.
inline constexpr std::string_view kInvalidSsid = kBoxInvalidSsid;
inline constexpr std::string_view kInvalidSvid = kBoxInvalidSvid;
inline constexpr std::string_view kTooManyCharacters = "Type Too Much Character\r\n";

// The file choosers: both open in the program directory.
inline constexpr std::string_view kIniFileFilter = "(*.ini)|*.ini||";
inline constexpr std::string_view kFirmwareFileFilter = "(*.*)|*.*||";

// Trace line of "Start" (function name and line fill the first two fields).
inline constexpr const char* kTraceStartBegin = "\r\n%s:%d:^ Start begin\r\n";

}  // namespace zeq::ui::text
