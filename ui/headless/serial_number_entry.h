// The headless serial-number entry: one typed entry per line from a stream, with the
// entry box's rules applied to each line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zeq {

// Reads lines (each one typed entry followed by Enter) until one is accepted.
// True with the serial in `serial`; false at the end of input (the dialog's Cancel).
bool ReadSerialNumberLines(std::FILE* in, int32_t sn_numbers, std::string& serial);

}  // namespace zeq
