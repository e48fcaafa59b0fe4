// The per-controller lock. A controller's critical sections are a few dozen
// instructions (one configuration access), so a test-and-set lock costs about half
// of an uncontended std::mutex, which the access rate of a flash read notices. A
// waiter yields its core after a short spin, so a holder that lost its core (the
// machine may have fewer cores than threads) gets it back quickly.
#pragma once

#include <atomic>
#include <thread>

namespace zeqio::sim {

class SpinLock {
  public:
    void lock() {
        while (locked_.exchange(true, std::memory_order_acquire)) {
            for (int spins = 0; locked_.load(std::memory_order_relaxed); ++spins) {
                if (spins >= 64) std::this_thread::yield();
            }
        }
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> locked_{false};
};

}  // namespace zeqio::sim
