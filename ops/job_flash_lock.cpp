#include "ops/job_flash_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/safe_open.h"

namespace zeq {

FlashLock::FlashLock(std::string path) : path_(std::move(path)) {}

FlashLock::~FlashLock() = default;  // closing the descriptor drops the lock

// Called with mu_ held. The descriptor stays open for the life of the object: an
// flock belongs to the open file, so every attempt must use the same one.
bool FlashLock::OpenLocked() {
    if (opened_) return static_cast<bool>(fd_);
    opened_ = true;
    unique_fd fd = OpenRegularFile(path_, OpenFor::kLocking, &error_);
    if (!fd) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error_ = std::strerror(errno);
    } else if (st.st_uid != ::geteuid()) {
        // Anybody who may open it may hold it, and so hold back every update.
        error_ = "is owned by user " + std::to_string(st.st_uid) + ", not by this user";
    } else if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0) {
        error_ = std::strerror(errno);
    }
    if (!error_.empty()) return false;
    fd_ = std::move(fd);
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
        rc = ::flock(fd_.get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    held_ = rc == 0;
    return held_;
}

WaitResult FlashLock::Acquire(Clock& clock, uint64_t limit_ms, const std::stop_token& stop) {
    return PollUntil(
        clock, limit_ms, stop, [this] { return TryAcquire(); }, kRetryMs);
}

void FlashLock::Release() {
    std::lock_guard lock(mu_);
    if (!held_) return;
    ::flock(fd_.get(), LOCK_UN);
    held_ = false;
}

bool FlashLock::held() const {
    std::lock_guard lock(mu_);
    return held_;
}

}  // namespace zeq
