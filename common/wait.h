// The one polling helper. Every wait on hardware has a limit on the injected clock
// and can be told to stop (a job past its time limit asks its workers to stop).
#pragma once

#include <cstdint>
#include <stop_token>

#include "common/clock.h"

namespace zeq {

enum class WaitResult { kReady, kTimedOut, kStopped };

// Calls `ready()` until it returns true. Gives up once `limit_ms` have passed since
// the first look found it not ready (whole elapsed time >= limit) or when `stop` is
// requested. `pause_ms` 0
// polls without sleeping, as the SPI master's waits do.
template <class Ready>
WaitResult PollUntil(Clock& clock, uint64_t limit_ms, const std::stop_token& stop, Ready&& ready,
                     uint32_t pause_ms = 0) {
    // Most waits are over at the first look (an SPI cycle ends within one register
    // read): that look costs no clock read, which would be a fifth of a flash read.
    if (ready()) return WaitResult::kReady;
    const uint64_t start = clock.now_ms();
    for (;;) {
        if (stop.stop_requested()) return WaitResult::kStopped;
        if (clock.now_ms() - start >= limit_ms) return WaitResult::kTimedOut;
        if (pause_ms != 0) clock.sleep_ms(pause_ms);
        if (ready()) return WaitResult::kReady;
    }
}

}  // namespace zeq
