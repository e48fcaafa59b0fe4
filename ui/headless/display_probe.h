// Whether the program can show windows. Decided before any toolkit object exists,
// since a toolkit that cannot reach its display ends the process.
#pragma once

namespace zeq {

// True with ZEQ_HEADLESS=1, or when no display can be used: QT_QPA_PLATFORM, when
// set, must name a platform that can start (xcb: an X display that accepts a
// connection; wayland: a compositor's socket; any other is trusted); without it, a
// Wayland socket or an X display that accepts a connection.
bool ShouldRunHeadless();

}  // namespace zeq
