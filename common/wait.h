// The one polling helper. Every wait on hardware has a limit on the injected clock
// and can be told to stop (a job past its time limit asks its workers to stop).
#pragma once

#include <cstdint>
#include <stop_token>

#include "common/clock.h"

namespace zeq {

enum class WaitResult { kReady, kTimedOut, kStopped };

// Calls `ready()` until it returns true. Gives up once `limit_ms` have passed since
// the call (whole elapsed time >= limit) or when `stop` is requested. `pause_ms` 0
// polls without sleeping, as the SPI master's waits do.
template <class Ready>
WaitResult PollUntil(Clock& clock, uint64_t limit_ms, const std::stop_token& stop, Ready&& ready,
                     uint32_t pause_ms = 0) {
    const uint64_t start = clock.now_ms();
    for (;;) {
        if (ready()) return WaitResult::kReady;
        if (stop.stop_requested()) return WaitResult::kStopped;
        if (clock.now_ms() - start >= limit_ms) return WaitResult::kTimedOut;
        if (pause_ms != 0) clock.sleep_ms(pause_ms);
    }
}

}  // namespace zeq
