// The machine's flash contents among running copies of the program: an advisory
// lock (flock) on one file per machine. A copy holds it while a worker works on a
// controller's flash; a copy that starts and must end another copy takes it first,
// so that the other copy is never ended in the middle of an erase or a write.
#pragma once

#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>

#include "common/clock.h"
#include "common/wait.h"

namespace zeq {

class FlashLock {
public:
    // `path`: the lock file, created when missing. When it can be neither created
    // nor opened (a read-only folder without the file, say), the running executable
    // itself is locked instead: every copy of that file still finds the others.
    explicit FlashLock(std::string path);
    ~FlashLock();
    FlashLock(const FlashLock&) = delete;
    FlashLock& operator=(const FlashLock&) = delete;

    // One attempt, without waiting. True when this copy now holds the lock (also when
    // it held it already).
    bool TryAcquire();
    // Tries every `kRetryMs` until held, `limit_ms` passed on `clock`, or `stop`.
    WaitResult Acquire(Clock& clock, uint64_t limit_ms, const std::stop_token& stop = {});
    void Release();
    bool held() const;

    // The file actually locked ("" until the first attempt, or when nothing could be
    // opened, in which case every attempt succeeds: no other copy can be told apart).
    std::string locked_file() const;

    static constexpr uint32_t kRetryMs = 10;

private:
    bool OpenLocked();

    const std::string path_;
    mutable std::mutex mu_;
    int fd_ = -1;
    bool opened_ = false;
    bool held_ = false;
    std::string locked_file_;
};

}  // namespace zeq
