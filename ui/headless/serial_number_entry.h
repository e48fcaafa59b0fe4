// The serial-number entry: what the entry box keeps of typed text, when Enter
// accepts it, and the headless form that reads one entry per line from a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zeq {

// The box keeps hexadecimal digits only, at most 16, in upper case.
std::string FilterSerialEntry(std::string_view typed);

// Enter accepts at least `sn_numbers` characters, or at least 12 when it is 0.
bool SerialEntryComplete(std::string_view serial, int32_t sn_numbers);

// Reads lines (each one typed entry followed by Enter) until one is accepted.
// True with the serial in `serial`; false at the end of input (the dialog's Cancel).
bool ReadSerialNumberLines(std::FILE* in, int32_t sn_numbers, std::string& serial);

}  // namespace zeq
