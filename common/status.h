// The program's one status vocabulary: small signed integers returned by every
// operation below the front ends, and (low 8 bits) the process exit status.
#pragma once

namespace zeq {

using Status = int;

inline constexpr Status kStatusOk = 0;
inline constexpr Status kStatusFail = -1;
inline constexpr Status kStatusVersionMismatch = -2;
inline constexpr Status kStatusNoController = -4;
inline constexpr Status kStatusFileError = -5;  // file cannot be opened or found
inline constexpr Status kStatusDifferent = -6;  // verify, blank check or compare found a difference
inline constexpr Status kStatusNoMemory = -8;
inline constexpr Status kStatusTimeout = -9;
inline constexpr Status kStatusInvalid = -10;  // bad argument, invalid image, missing option value

// What the shell sees: the signed code's low 8 bits (-1 -> 255, -10 -> 246).
constexpr int ExitStatusOf(Status code) {
    return static_cast<int>(static_cast<unsigned>(code) & 0xFFu);
}

}  // namespace zeq
