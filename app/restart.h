// Restarting the machine after an update. On a simulated machine the request is
// written to <machine>/restart.log and the host is left alone.
#pragma once

namespace zeq {

inline constexpr const char* kRestartMessage = "Please wait to restart your computer....";

// silent: restart at once, closing applications by force. Otherwise: show the
// message and restart after 8 seconds. Returns at once; failures are not reported.
void RestartMachine(bool silent);

}  // namespace zeq
