#include "ops/version_pattern.h"

#include <array>
#include <cctype>

namespace zeq {

Status CompareVersionPattern(std::string_view pattern, std::string_view actual) {
    constexpr size_t kTextMax = 16;  // both texts live in 16-byte buffers
    if (pattern.size() >= kTextMax || actual.size() >= kTextMax) return kStatusFail;
    std::array<char, kTextMax> want{};
    std::array<char, kTextMax> have{};
    pattern.copy(want.data(), pattern.size());
    actual.copy(have.data(), actual.size());
    // An 'X' takes the actual character; past the actual text's end that is its
    // terminating zero, which ends the pattern there.
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (want[i] == 'X') want[i] = have[i];
    }
    for (size_t i = 0; i < kTextMax; ++i) {
        const int a = std::toupper(static_cast<unsigned char>(want[i]));
        const int b = std::toupper(static_cast<unsigned char>(have[i]));
        if (a != b) return kStatusVersionMismatch;
        if (a == 0) break;
    }
    return kStatusOk;
}

}  // namespace zeq
