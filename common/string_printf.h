// printf-style formatting into a std::string: the one formatter for the system's
// message, settings-file and result-log formats.
#pragma once

#include <string>

namespace zeq {

std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zeq
