// The machine's flash contents among running copies of the program: an advisory
// lock (flock) on one file per machine. A run holds it from its first controller to
// the end of its result log; a copy that starts and must end the other copies takes
// it first, so that no copy is ever ended in the middle of an erase or a write, or
// before its log.
//
// Nobody else may plant, open or hold the file: it lives where only its owner can
// create files, is opened without following a link and without blocking, and must be
// a regular file owned by this user. A lock that cannot be used is an error the
// program reports; there is no fallback that would let two copies miss each other.
#pragma once

#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>

#include "common/clock.h"
#include "common/unique_fd.h"
#include "common/wait.h"

namespace zeq {

class FlashLock {
  public:
    explicit FlashLock(std::string path);
    ~FlashLock();
    FlashLock(const FlashLock&) = delete;
    FlashLock& operator=(const FlashLock&) = delete;

    // Opens the lock file, creating it (mode 0600) when missing; once. False when it
    // cannot be used, with the reason in `why` ("is a symbolic link", "is owned by
    // user 1000", the system's error text).
    bool Open(std::string* why = nullptr);
    // One attempt, without waiting. True when this copy now holds the lock (also when
    // it held it already); false when another holds it or the file cannot be used.
    bool TryAcquire();
    // Tries every `kRetryMs` until held, `limit_ms` passed on `clock`, or `stop`.
    WaitResult Acquire(Clock& clock, uint64_t limit_ms, const std::stop_token& stop = {});
    void Release();
    bool held() const;
    const std::string& path() const { return path_; }

    static constexpr uint32_t kRetryMs = 10;

  private:
    bool OpenLocked();

    const std::string path_;
    mutable std::mutex mu_;
    unique_fd fd_;
    bool opened_ = false;
    bool held_ = false;
    std::string error_;
};

// A run's hold of the machine lock: released when the hold ends (or earlier, by
// Release). An empty hold holds nothing.
class FlashLockHold {
  public:
    FlashLockHold() = default;
    explicit FlashLockHold(FlashLock* lock) : lock_(lock) {}
    ~FlashLockHold() { Release(); }
    FlashLockHold(const FlashLockHold&) = delete;
    FlashLockHold& operator=(const FlashLockHold&) = delete;
    FlashLockHold(FlashLockHold&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    FlashLockHold& operator=(FlashLockHold&& other) noexcept {
        if (this != &other) {
            Release();
            lock_ = std::exchange(other.lock_, nullptr);
        }
        return *this;
    }

    void Release() {
        if (lock_ != nullptr) std::exchange(lock_, nullptr)->Release();
    }

  private:
    FlashLock* lock_ = nullptr;
};

}  // namespace zeq
