// Debug trace. Lines are formatted printf-style; their format begins with
// "\r\n%s:%d:^ " (function, line, text). Only the text after the first '^' is kept.
// Nothing is printed; when ZEQ_TRACE names a file the kept text is appended there.
#pragma once

#include <string>

namespace zeq {

void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Redirects the trace (empty path: discard). Read from ZEQ_TRACE on first use otherwise.
void SetTraceFile(const std::string& path);

}  // namespace zeq
