// The one clock the program waits on. Code that polls or sleeps takes a Clock&,
// so tests drive the 1 s, 3 s and 200 s limits with a FakeClock instead of waiting.
#pragma once

#include <cstdint>

namespace zeq {

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // Monotonic milliseconds; only differences are meaningful.
    virtual uint64_t now_ms() = 0;
    virtual void sleep_ms(uint32_t ms) = 0;
    // A fixed pause that exists for the hardware (a controller settling after a
    // register write, the gap between two controllers' starts): sleep_ms, except on a
    // simulated machine whose chips all answer at once, where nothing needs the time.
    virtual void hardware_pause_ms(uint32_t ms) { sleep_ms(ms); }
    // Calendar date and time in the machine's time zone.
    virtual LocalTime local_time() = 0;
};

// The real clock (steady clock, real sleeps, localtime_r).
Clock& SystemClock();

}  // namespace zeq
