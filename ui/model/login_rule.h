// The login window's password check, shared by every face. A wrong or empty password
// grants nothing; the window closes with OK either way and only the levels tell.
#pragma once

#include <string_view>

namespace zeq::ui {

struct UnlockLevels {
    bool level1 = false;  // settings, INI buttons, link mode ports, update and check
    bool level2 = false;  // also "Save FW Image"
    friend bool operator==(const UnlockLevels&, const UnlockLevels&) = default;
};

// The password box holds at most this many characters.
inline constexpr int kPasswordMaxLength = 7;

// Leading and trailing white space is ignored, and letter case.
UnlockLevels CheckPassword(std::string_view typed);

}  // namespace zeq::ui
