// The console face. With a command line the program writes to standard output,
// unbuffered; without one it is detached and writes nothing there at all.
#pragma once

#include <cstdio>

namespace zeq {

void AttachConsoleOutput();
// For "--json": standard output (descriptor 1) is pointed at standard error from now
// on, so that every usual line goes there; the returned descriptor (-1: none could be
// had) is standard output as it was, kept for the JSON report alone.
int SetStandardOutputAsideForJson();
// Standard output goes nowhere from now on (lower layers print SPI time-outs there).
void DetachConsole();
// Standard output (`out`: the program's console writer), with console line ends
// (common/console_text.h).
void ConsolePrint(std::FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace zeq
