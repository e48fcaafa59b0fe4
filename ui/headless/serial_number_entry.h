// The headless serial-number entry: one typed entry per line from a file descriptor
// (standard input), with the entry box's rules applied to each line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stop_token>
#include <string>

#include "ui/model/serial_entry_rule.h"

namespace zeq {

// What the window shows, as one line: which controller, and what Enter needs.
std::string SerialEntryPrompt(const ui::SerialEntryBoard& board, int32_t sn_numbers);

// Reads lines (each one typed entry followed by Enter: CR, LF or CR LF) until one is
// accepted; an empty line is no entry (the LF of a CR LF read as a line of its own).
// Each line follows the window's rule (FilterSerialEntry, SerialEntryComplete); a line
// that is not typed text (SerialEntryIsTypedText) is refused with a line saying so, and
// the prompt asks again.
// Before the first line and after each refused one, writes the prompt to `prompt_out`
// (none when null). True with the serial in `serial`; false at the end of input or
// when `stop` is requested, even while nothing arrives (both are the dialog's Cancel).
// Reads byte by byte, so the lines after the accepted one stay for the next entry.
bool ReadSerialNumberLines(int fd, int32_t sn_numbers, std::string& serial,
                           std::stop_token stop = {}, std::FILE* prompt_out = nullptr,
                           const std::string& prompt = {});

}  // namespace zeq
