// The serial-number entry box's rules, shared by every face: what the box keeps of
// typed (or scanned) text, and when Enter accepts it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zeq::ui {

// The box keeps hexadecimal digits only, at most 16, in upper case.
std::string FilterSerialEntry(std::string_view typed);

// Enter accepts at least `sn_numbers` characters, or at least 12 when it is 0.
bool SerialEntryComplete(std::string_view serial, int32_t sn_numbers);

}  // namespace zeq::ui
