// printf-style formatting into a std::string, for the fixed text formats of the
// settings file and the result log.
#pragma once

#include <string>

namespace zeq {

std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zeq
