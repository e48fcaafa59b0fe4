// Firmware version patterns: an upper-case 'X' in the pattern stands for whatever
// character the actual version has there ("1209XX_00_00_00").
#pragma once

#include <string_view>

#include "common/status.h"

namespace zeq {

// 0 when the pattern matches `actual` (letter case ignored), -2 when it does not,
// -1 when either text has 16 or more characters.
Status CompareVersionPattern(std::string_view pattern, std::string_view actual);

}  // namespace zeq
