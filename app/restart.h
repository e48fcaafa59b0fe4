// Restarting the machine after an update. On a simulated machine the request is
// written to <machine>/restart.log and the host is left alone.
#pragma once

#include <functional>

namespace zeq {

inline constexpr const char* kRestartMessage = "Please wait to restart your computer....";

// silent: restart at once, closing applications by force. Otherwise: show the
// message and restart after 8 seconds. Returns at once. `refused` runs when the
// request fails: before the return when it cannot be made (no restart command, a
// simulated machine's log that cannot be written), or later, on a thread of its own,
// when the restart command ends with a failure (the system refused the restart).
void RestartMachine(bool silent, std::function<void()> refused);

}  // namespace zeq
