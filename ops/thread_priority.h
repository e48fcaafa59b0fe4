// Best-effort thread priorities. The job threads ask for a higher priority than
// normal work, the workers for the highest; on Linux that is a lower nice value
// for the calling thread, which only a privileged process gets. Never real-time:
// the SPI waits poll without sleeping and would starve the machine.
#pragma once

namespace zeq {

enum class ThreadPriority { kHighest, kTimeCritical };

// Applies to the calling thread; failures are ignored.
void SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace zeq
