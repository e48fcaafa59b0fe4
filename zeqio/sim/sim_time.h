// Where the simulated chips take the time from when they run with datasheet timing.
// Injectable, so that tests drive the erase and program times with a fake clock.
#pragma once

#include <chrono>
#include <cstdint>

#include "common/clock.h"

namespace zeqio::sim {

class SimTime {
  public:
    virtual ~SimTime() = default;
    // Monotonic microseconds; only differences are meaningful.
    virtual uint64_t now_us() = 0;
};

// The real time: the steady clock.
class SteadySimTime final : public SimTime {
  public:
    uint64_t now_us() override {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
};

// The program's clock interface (a FakeClock in tests), at millisecond resolution.
class ClockSimTime final : public SimTime {
  public:
    explicit ClockSimTime(zeq::Clock& clock) : clock_(clock) {}
    uint64_t now_us() override { return clock_.now_ms() * 1000; }

  private:
    zeq::Clock& clock_;
};

}  // namespace zeqio::sim
