// The console face. With a command line the program writes to standard output,
// unbuffered; without one it is detached and writes nothing there at all.
#pragma once

namespace zeq {

void AttachConsoleOutput();
// Standard output goes nowhere from now on (lower layers print SPI time-outs there).
void DetachConsole();
// Standard output, with console line ends (common/console_text.h).
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zeq
