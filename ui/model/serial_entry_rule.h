// The serial-number entry box's rules, shared by every face: what the box keeps of
// typed (or scanned) text, when Enter accepts it, and how the entry names the
// controller it is for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ini_layout.h"

namespace zeq::ui {

// The box keeps hexadecimal digits only, at most this many, in upper case.
inline constexpr int32_t kSerialEntryMaxDigits = kIniSnNumbersMax;
std::string FilterSerialEntry(std::string_view typed);

// The characters Enter needs: `sn_numbers`, or 12 when it is 0 or below. Above
// kSerialEntryMaxDigits no entry can ever be accepted.
int32_t SerialEntryRequiredLength(int32_t sn_numbers);
bool SerialEntryComplete(std::string_view serial, int32_t sn_numbers);

// The controller by its device box's name: "the 1st device (slot 0)"; empty for a
// slot outside 0-3 (the caller did not say).
std::string SerialEntryController(int slot);

}  // namespace zeq::ui
