// The program's name as it shows it: the caption of the boxes asked before its window
// exists and the opening word of its console lines.
#pragma once

namespace zeq {

inline constexpr const char* kProgramName = "742xRTORVELIN";

}  // namespace zeq
