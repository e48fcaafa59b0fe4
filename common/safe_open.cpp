#include "common/safe_open.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/file_checks.h"

namespace zeq {
namespace {

constexpr mode_t kNewFileMode = 0666;   // narrowed by the umask, as any created file
constexpr mode_t kLockFileMode = 0600;  // nobody else may open, and so hold, the lock

// O_NONBLOCK: a FIFO or a device opens at once (to be refused) instead of waiting
// for its other end. O_NOFOLLOW: a link in the name's place fails with ELOOP.
constexpr int kCommonFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

unique_fd OpenForAppending(const std::string& path, std::string* why, bool& created) {
    constexpr int kFlags = O_RDWR | O_APPEND | O_NOFOLLOW | kCommonFlags;
    unique_fd fd(::open(path.c_str(), kFlags));
    if (!fd && errno == ENOENT) {
        // O_EXCL: a dangling link is not followed to create its target either.
        fd.reset(::open(path.c_str(), kFlags | O_CREAT | O_EXCL, kNewFileMode));
        created = static_cast<bool>(fd);
        if (!fd && errno == EEXIST) fd.reset(::open(path.c_str(), kFlags));
    }
    if (!fd) {
        const int error = errno;
        struct stat st {};
        const std::string kind =
            ::lstat(path.c_str(), &st) == 0 ? RefusedKindText(st) : std::string();
        if (why != nullptr) *why = kind.empty() ? std::string(std::strerror(error)) : kind;
    }
    return fd;
}

unique_fd OpenForLocking(const std::string& path, std::string* why) {
    unique_fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | kCommonFlags, kLockFileMode));
    if (!fd && why != nullptr) *why = errno == ELOOP ? "is a symbolic link" : std::strerror(errno);
    return fd;
}

// Why an opened file may not be used for `purpose`; empty when it may.
std::string Refusal(const struct stat& st, OpenFor purpose, bool created) {
    if (!S_ISREG(st.st_mode)) return FileKindText(st.st_mode);
    if (purpose != OpenFor::kAppending) return {};
    // A file this call created has the umask's mode, and is the operator's own.
    if (!created && (st.st_mode & kAnyWriteBit) == 0) return "is read-only";
    // A second name for the file could be a link planted to a file elsewhere that
    // this user may not otherwise change: refused as a symbolic link is.
    if (st.st_nlink > 1) return "has more than one link";
    return {};
}

}  // namespace

unique_fd OpenRegularFile(const std::string& path, OpenFor purpose, std::string* why) {
    unique_fd fd;
    bool created = false;
    switch (purpose) {
        case OpenFor::kReading:
            fd.reset(::open(path.c_str(), O_RDONLY | kCommonFlags));
            if (!fd && why != nullptr) *why = std::strerror(errno);
            break;
        case OpenFor::kAppending:
            fd = OpenForAppending(path, why, created);
            break;
        case OpenFor::kLocking:
            fd = OpenForLocking(path, why);
            break;
    }
    if (!fd) return fd;
    struct stat st {};
    std::string refused;
    if (::fstat(fd.get(), &st) != 0) {
        refused = std::strerror(errno);
    } else {
        refused = Refusal(st, purpose, created);
    }
    if (refused.empty()) {
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
            refused = std::strerror(errno);
    }
    if (!refused.empty()) {
        if (why != nullptr) *why = refused;
        fd.reset();
    }
    return fd;
}

}  // namespace zeq
