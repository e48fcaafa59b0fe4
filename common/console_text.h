// Text for a Linux console. The system's texts end their lines in CR LF, the form its
// settings and log files keep; a terminal or a pipe reading standard output or error
// wants LF (`cut` would leave the CR in the last field). Every console stream of the
// tool is written through here, so the texts themselves stay as the system has them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zeq {

// Every CR LF becomes LF; a CR on its own is kept.
std::string ConsoleLineEnds(std::string_view text);

// Writes `text` with console line ends, in one write.
void WriteConsoleText(std::FILE* out, std::string_view text);
// The same, ended with a line feed unless it already ends with one: a message box or a
// message-area line on a console.
void WriteConsoleLine(std::FILE* out, std::string_view text);

}  // namespace zeq
