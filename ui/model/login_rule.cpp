/*
 * Trims leading and trailing white space from the typed text, then compares it, ignoring letter
 * case, against two fixed passwords. The first password grants level 1 only, and the second grants
 * both levels. Anything else grants nothing, including an empty or all-space entry.
 */
#include "ui/model/login_rule.h"

#include <cctype>

namespace zeq::ui {
namespace {

constexpr std::string_view kLevel1Password = "QUILTER";
constexpr std::string_view kLevel2Password = "MARVOS";

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // A length mismatch fails before any character is compared, so a prefix of a password never
    // matches.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

UnlockLevels CheckPassword(std::string_view typed) {
    while (!typed.empty() && IsSpace(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && IsSpace(typed.back())) typed.remove_suffix(1);
    if (typed.empty()) return {};
    if (EqualsIgnoringCase(typed, kLevel1Password)) return {true, false};
    if (EqualsIgnoringCase(typed, kLevel2Password)) return {true, true};
    return {};
}

}  // namespace zeq::ui
