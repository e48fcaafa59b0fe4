// Whether the program can show windows. Decided before any toolkit object exists,
// since a toolkit that cannot reach its display ends the process.
#pragma once

namespace zeq {

// True with ZEQ_HEADLESS=1, or when neither an explicit QT_QPA_PLATFORM, a Wayland
// socket nor an X display that accepts a connection is there.
bool ShouldRunHeadless();

}  // namespace zeq
