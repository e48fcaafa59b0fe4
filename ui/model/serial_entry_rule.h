// The serial-number entry box's rules, shared by every face: what the box keeps of
// typed (or scanned) text, when Enter accepts it, and how the entry names the
// controller it is for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ini_layout.h"

namespace zeq::ui {

// The entry's title: the window's caption, the console prompt's opening words.
inline constexpr const char* kSerialEntryTitle = "Serial Number Entering";

// The box keeps hexadecimal digits only, at most this many, in upper case.
inline constexpr int32_t kSerialEntryMaxDigits = kIniSnNumbersMax;
std::string FilterSerialEntry(std::string_view typed);

// Whether an entry is text a keyboard or a scanner types: printable characters and
// blanks. A window only ever receives such text; an entry read from a stream may hold
// anything, and one with control characters or bytes past ASCII is binary data, never
// a drive label, so it is refused whole instead of having its digits picked out.
bool SerialEntryIsTypedText(std::string_view entry);

// The characters Enter needs: `sn_numbers` when above 0; 12 when it is 0; any
// non-empty entry (1) when it is below 0. Above kSerialEntryMaxDigits no entry can
// ever be accepted.
int32_t SerialEntryRequiredLength(int32_t sn_numbers);
bool SerialEntryComplete(std::string_view serial, int32_t sn_numbers);

// The board an entry is for: its slot (-1: the caller did not say) and, when known
// (not -1), where it sits on the PCI bus.
struct SerialEntryBoard {
    int slot = -1;
    int bus = -1;
    int device = -1;
    int function = -1;
};

// The device box's name, "1st device"; empty for a slot outside 0-3.
std::string SerialEntryDeviceName(int slot);
// "PCI bus 01, device 00, function 00"; empty when the bus is not known.
std::string SerialEntryPciLocation(const SerialEntryBoard& board);
// The controller as one phrase: "the 1st device (slot 0, PCI bus 01, device 00,
// function 00)", or "the 1st device (slot 0)" without its place; empty for a slot
// outside 0-3.
std::string SerialEntryController(const SerialEntryBoard& board);

}  // namespace zeq::ui
