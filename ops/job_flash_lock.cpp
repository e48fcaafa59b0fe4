#include "ops/job_flash_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace zeq {

FlashLock::FlashLock(std::string path) : path_(std::move(path)) {}

FlashLock::~FlashLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

// Called with mu_ held. The descriptor stays open for the life of the object: an
// flock belongs to the open file, so every attempt must use the same one.
bool FlashLock::OpenLocked() {
    if (opened_) return fd_ >= 0;
    opened_ = true;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // flock needs no write access
    if (fd_ >= 0) {
        locked_file_ = path_;
        return true;
    }
    fd_ = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0) locked_file_ = "/proc/self/exe";
    return fd_ >= 0;
}

bool FlashLock::TryAcquire() {
    std::lock_guard lock(mu_);
    if (held_) return true;
    if (!OpenLocked()) {
        held_ = true;
        return true;
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    held_ = rc == 0;
    return held_;
}

WaitResult FlashLock::Acquire(Clock& clock, uint64_t limit_ms, const std::stop_token& stop) {
    return PollUntil(clock, limit_ms, stop, [this] { return TryAcquire(); }, kRetryMs);
}

void FlashLock::Release() {
    std::lock_guard lock(mu_);
    if (!held_) return;
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
    held_ = false;
}

bool FlashLock::held() const {
    std::lock_guard lock(mu_);
    return held_;
}

std::string FlashLock::locked_file() const {
    std::lock_guard lock(mu_);
    return locked_file_;
}

}  // namespace zeq
