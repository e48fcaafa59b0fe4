// JobLock: held by a worker for all of its work on one controller, so the
// controllers of a job are worked on one after another. A worker still waiting
// for it gives up when the job asks it to stop.
#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace zeq {

class JobLock {
public:
    // True once held; false when `stop` was requested first.
    bool Acquire(const std::stop_token& stop) {
        std::unique_lock lock(mu_);
        if (!free_.wait(lock, stop, [this] { return !held_; })) return false;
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
    std::mutex mu_;
    std::condition_variable_any free_;
    bool held_ = false;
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
