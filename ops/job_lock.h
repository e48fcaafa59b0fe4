// JobLock: held by a worker for all of its work on one controller, so the
// controllers of a job are worked on one after another, and in ascending slot order:
// an operator who scans the drive labels board by board is asked for them, and the
// serials are stamped, slot 0, 1, 2, 3 in every run, whichever worker thread the
// system happens to wake first.
//
// Turns: the job enters each slot's turn (Enqueue) before it starts that slot's
// worker, in ascending order. The lock goes to the lowest slot whose turn is entered,
// and only once nobody holds it. A worker gives up its turn when it takes the lock
// and when it leaves without it (a stop request while waiting), so a slot that leaves
// never holds back the slots after it. A worker still waiting gives up at once when
// the job asks it to stop.
#pragma once

#include <array>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace zeq {

class JobLock {
  public:
    static constexpr int kSlots = 4;

    // The slot's worker is about to start and will ask for the lock.
    void Enqueue(int slot) {
        std::lock_guard lock(mu_);
        ++turns_[Index(slot)];
    }
    // The slot's worker will not ask after all (it could not be started).
    void Withdraw(int slot) {
        {
            std::lock_guard lock(mu_);
            if (turns_[Index(slot)] > 0) --turns_[Index(slot)];
        }
        free_.notify_all();
    }

    // True once held; false when `stop` was requested first (the turn is given up).
    bool Acquire(int slot, const std::stop_token& stop) {
        const size_t me = Index(slot);
        std::unique_lock lock(mu_);
        if (!free_.wait(lock, stop, [&] { return !held_ && LowestWaiting() == me; })) {
            if (turns_[me] > 0) --turns_[me];
            lock.unlock();
            free_.notify_all();
            return false;
        }
        if (turns_[me] > 0) --turns_[me];
        held_ = true;
        return true;
    }
    void Release() {
        {
            std::lock_guard lock(mu_);
            held_ = false;
        }
        free_.notify_all();
    }

  private:
    static size_t Index(int slot) {
        return slot < 0 ? 0 : slot >= kSlots ? kSlots - 1 : static_cast<size_t>(slot);
    }
    // A slot asked for by no one gives kSlots.
    size_t LowestWaiting() const {
        size_t slot = 0;
        while (slot < kSlots && turns_[slot] == 0) ++slot;
        return slot;
    }

    std::mutex mu_;
    std::condition_variable_any free_;
    bool held_ = false;
    // Entered turns per slot: a count, since a worker of an earlier run that was asked
    // to stop may still be on its way out when the next run enters the same slot.
    std::array<int, kSlots> turns_{};
};

// Releases a JobLock taken by Acquire when the scope ends, on every way out.
class JobLockHold {
  public:
    explicit JobLockHold(JobLock& lock) : lock_(lock) {}
    ~JobLockHold() { lock_.Release(); }
    JobLockHold(const JobLockHold&) = delete;
    JobLockHold& operator=(const JobLockHold&) = delete;

  private:
    JobLock& lock_;
};

}  // namespace zeq
