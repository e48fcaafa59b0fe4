// A clock for tests. Time moves only when told to: by sleep_ms, by advance(), and
// by `step_per_read` on every now_ms() call, so that a loop that polls without
// sleeping (the SPI grant and busy waits) still reaches its limit.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "common/clock.h"

namespace zeq {

class FakeClock final : public Clock {
  public:
    explicit FakeClock(uint32_t step_per_read = 1) : step_(step_per_read) {}

    uint64_t now_ms() override { return now_.fetch_add(step_, std::memory_order_relaxed); }
    void sleep_ms(uint32_t ms) override {
        now_.fetch_add(ms, std::memory_order_relaxed);
        slept_.fetch_add(ms, std::memory_order_relaxed);
        if (const uint32_t us = real_sleep_us_.load(std::memory_order_relaxed)) {
            std::this_thread::sleep_for(std::chrono::microseconds(us));
        }
    }
    LocalTime local_time() override {
        std::lock_guard lock(mu_);
        return local_;
    }

    void advance(uint64_t ms) { now_.fetch_add(ms, std::memory_order_relaxed); }
    void set_step_per_read(uint32_t step) { step_ = step; }
    // Every sleep_ms also yields this long in real time, so that a loop that waits
    // for other threads gives them a chance to run while fake time races ahead.
    void set_real_sleep_us(uint32_t us) { real_sleep_us_ = us; }
    void set_local_time(const LocalTime& t) {
        std::lock_guard lock(mu_);
        local_ = t;
    }
    // Current time without moving it.
    uint64_t peek_ms() const { return now_.load(std::memory_order_relaxed); }
    // Total milliseconds passed to sleep_ms.
    uint64_t slept_ms() const { return slept_.load(std::memory_order_relaxed); }

  private:
    std::atomic<uint64_t> now_{1'000'000};
    std::atomic<uint64_t> slept_{0};
    std::atomic<uint32_t> step_;
    std::atomic<uint32_t> real_sleep_us_{0};
    std::mutex mu_;
    LocalTime local_{2026, 12, 12, 9, 30, 0};
};

}  // namespace zeq
