// Text from outside (a command-line word) made safe to echo on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace zeq {

// `text` with every control byte (C0, DEL, and the C1 controls U+0080..U+009F), and
// every byte that is not part of valid UTF-8, written as \xHH; the rest as it is. A
// terminal then shows what was typed instead of acting on escape sequences in it.
std::string EscapedForTerminal(std::string_view text);

}  // namespace zeq
