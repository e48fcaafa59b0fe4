#include "ops/job_flash_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    // O_NOFOLLOW: a link planted at the path is refused, never followed. O_NONBLOCK:
    // a FIFO planted there opens at once (and is then refused) instead of waiting.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = errno == ELOOP ? "is a symbolic link" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error_ = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error_ = S_ISFIFO(st.st_mode) ? "is a FIFO" : "is not a regular file";
    } else if (st.st_uid != ::geteuid()) {
        // Anybody who may open it may hold it, and so hold back every update.
        error_ = "is owned by user " + std::to_string(st.st_uid) + ", not by this user";
    } else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
        error_ = std::strerror(errno);
    }
    if (!error_.empty()) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool FlashLock::Open(std::string* why) {
    std::lock_guard lock(mu_);
    const bool ok = OpenLocked();
    if (!ok && why != nullptr) *why = error_;
    return ok;
}

bool FlashLock::TryAcquire() {
    std::lock_guard lock(mu_);
    if (held_) return true;
    if (!OpenLocked()) return false;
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
    ::flock(fd_, LOCK_UN);
    held_ = false;
}

bool FlashLock::held() const {
    std::lock_guard lock(mu_);
    return held_;
}

}  // namespace zeq
