// The headless serial-number entry: one typed entry per line from a file descriptor
// (standard input), with the entry box's rules applied to each line.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

namespace zeq {

// Reads lines (each one typed entry followed by Enter) until one is accepted.
// True with the serial in `serial`; false at the end of input or when `stop` is
// requested, even while nothing arrives (both are the dialog's Cancel). Reads byte by
// byte, so the lines after the accepted one stay for the next entry.
bool ReadSerialNumberLines(int fd, int32_t sn_numbers, std::string& serial, std::stop_token stop = {});

}  // namespace zeq
