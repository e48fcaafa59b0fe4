// The two lists of a SATA port's link mode, by index; the register routines take the
// index plus one as the generation and the mode.
#pragma once

#include <array>
#include <string_view>

namespace zeq {

inline constexpr std::array<std::string_view, 3> kSataGenNames = {"GEN1", "GEN2", "GEN3"};
inline constexpr std::array<std::string_view, 5> kSetModeNames = {"HFTP", "MFTP", "LFTP", "LBP",
                                                                  "SSOP"};

}  // namespace zeq
