#include "common/file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>
#include <random>
#include <string_view>

namespace zeq {
namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any created file
constexpr int kTempNameAttempts = 16;
constexpr std::string_view kTempPrefix = ".zeq-tmp-";
constexpr size_t kTempSuffixDigits = 8;

bool IsTempName(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempSuffixDigits || !name.starts_with(kTempPrefix)) {
        return false;
    }
    for (char c : name.substr(kTempPrefix.size())) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Describes what a path is when it is not a regular file.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISSOCK(mode)) return "is a socket";
    if (S_ISCHR(mode)) return "is a character device";
    if (S_ISBLK(mode)) return "is a block device";
    return "is not a regular file";
}

void SetWhy(std::string* why, const std::string& text) {
    if (why != nullptr) *why = text;
}

void SetWhyErrno(std::string* why, int error) { SetWhy(why, std::strerror(error)); }

// What is wrong with an existing path that a write must not go to or through;
// empty for a regular file.
std::string RefusedKind(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "is a symbolic link";
    if (!S_ISREG(st.st_mode)) return KindOf(st.st_mode);
    return {};
}

// Whether two paths name the same directory.
bool SameDirectory(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Write, sync and close; the file counts as written only if all three succeed.
// errno tells the first failure.
bool WriteSyncClose(int fd, std::string_view bytes) {
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0) return false;
    errno = error;
    return ok;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes the rename itself durable; a failure here does not undo the replacement.
void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Creates a fresh, exclusively opened file in `dir`; -1 on failure.
int CreateTempFile(const std::string& dir, mode_t mode, std::string& temp_path) {
    std::random_device random;
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        temp_path = dir + "/" + std::string(kTempPrefix) + suffix;
        int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Held until the file is closed: tells RemoveStaleTempFiles in another
            // process that this one is still being written.
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool FileAccessible(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::access(path.c_str(), R_OK | W_OK) != 0) return false;
    return (st.st_mode & kAnyWriteBit) != 0;
}

std::string WhyNotAccessible(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "does not exist" : std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return KindOf(st.st_mode);
    if (::access(path.c_str(), R_OK | W_OK) != 0) return std::strerror(errno);
    if ((st.st_mode & kAnyWriteBit) == 0) return "is read-only";
    return {};
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string ExecutableDirectory() {
    std::vector<char> path(4096);
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return ".";
    const std::string exe(path.data(), static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : exe.substr(0, slash);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* why) {
    struct stat old {};
    const bool replacing = ::lstat(path.c_str(), &old) == 0;
    if (replacing) {
        // A link is refused, not followed: its target may be a file this user could
        // not otherwise write. Replacing the link itself would hide where it pointed.
        if (const std::string kind = RefusedKind(old); !kind.empty()) {
            SetWhy(why, kind);
            return false;
        }
        if (const std::string reason = WhyNotAccessible(path); !reason.empty()) {
            SetWhy(why, reason);
            return false;
        }
    } else if (errno != ENOENT) {
        SetWhyErrno(why, errno);
        return false;
    }

    const std::string dir = DirectoryOf(path);
    if (SameDirectory(dir, ExecutableDirectory())) RemoveStaleTempFiles(dir);
    std::string temp_path;
    int fd = CreateTempFile(dir, replacing ? S_IRUSR | S_IWUSR : kNewFileMode, temp_path);
    if (fd < 0) {
        SetWhyErrno(why, errno);
        return false;
    }
    if (replacing) {
        // Best effort: the new file should look like the one it replaces.
        (void)::fchown(fd, old.st_uid, old.st_gid);
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    // The rename replaces the directory entry: if the name was swapped for a link
    // meanwhile, the link goes, and nothing is written where it pointed.
    if (!WriteSyncClose(fd, bytes) || ::rename(temp_path.c_str(), path.c_str()) != 0) {
        SetWhyErrno(why, errno);
        ::unlink(temp_path.c_str());
        return false;
    }
    SyncDirectory(dir);
    return true;
}

CreateOutcome CreateFileIfMissing(const std::string& path, std::string_view bytes, std::string* why) {
    if (PathExists(path)) return CreateOutcome::kAlreadyThere;
    const std::string dir = DirectoryOf(path);
    std::string temp_path;
    const int fd = CreateTempFile(dir, kNewFileMode, temp_path);
    if (fd < 0) {
        SetWhyErrno(why, errno);
        return CreateOutcome::kFailed;
    }
    if (!WriteSyncClose(fd, bytes)) {
        SetWhyErrno(why, errno);
        ::unlink(temp_path.c_str());
        return CreateOutcome::kFailed;
    }
    // link() never replaces: of several creators, the first one's file stays.
    const bool linked = ::link(temp_path.c_str(), path.c_str()) == 0;
    const int error = errno;
    ::unlink(temp_path.c_str());
    if (linked) {
        SyncDirectory(dir);
        return CreateOutcome::kCreated;
    }
    if (error == EEXIST) return CreateOutcome::kAlreadyThere;
    SetWhyErrno(why, error);
    return CreateOutcome::kFailed;
}

int OpenRegularFileForAppending(const std::string& path, std::string* why) {
    // O_NOFOLLOW: a link in the name's place is refused, never written through.
    // O_NONBLOCK: a FIFO or a device is refused without waiting for its other end.
    constexpr int kFlags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags);
    bool created = false;
    if (fd < 0 && errno == ENOENT) {
        // O_EXCL: a dangling link is not followed to create its target either.
        fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, kNewFileMode);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), kFlags);
    }
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        const std::string kind = ::lstat(path.c_str(), &st) == 0 ? RefusedKind(st) : std::string();
        SetWhy(why, kind.empty() ? std::string(std::strerror(error)) : kind);
        return -1;
    }
    struct stat st {};
    std::string refused;
    if (::fstat(fd, &st) != 0) {
        refused = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        refused = KindOf(st.st_mode);
    } else if (!created && (st.st_mode & kAnyWriteBit) == 0) {
        refused = "is read-only";  // root may write it, but its owner said no
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) refused = std::strerror(errno);
    }
    if (!refused.empty()) {
        SetWhy(why, refused);
        ::close(fd);
        return -1;
    }
    return fd;
}

int OpenRegularFileForReading(const std::string& path, std::string* why) {
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; it is cleared again
    // once the file is known to be regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        SetWhyErrno(why, errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        SetWhyErrno(why, errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        SetWhy(why, KindOf(st.st_mode));
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        SetWhyErrno(why, errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string TooLargeReason(uint64_t size, uint64_t limit) {
    return "is " + std::to_string(size) + " bytes, more than " + std::to_string(limit);
}

bool ReadFileChunks(const std::string& path, const std::function<void(std::string_view)>& chunk,
                    std::string* why, uint64_t max_bytes) {
    const int fd = OpenRegularFileForReading(path, why);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) > max_bytes) {
        SetWhy(why, TooLargeReason(static_cast<uint64_t>(st.st_size), max_bytes));
        ::close(fd);
        return false;
    }
    char buffer[4096];
    bool ok = true;
    uint64_t total = 0;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            if (!ok) SetWhyErrno(why, errno);
            break;
        }
        total += static_cast<uint64_t>(n);
        if (total > max_bytes) {  // grew while being read
            SetWhy(why, TooLargeReason(total, max_bytes));
            ok = false;
            break;
        }
        chunk(std::string_view(buffer, static_cast<size_t>(n)));
    }
    ::close(fd);
    return ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* why, uint64_t max_bytes) {
    bytes.clear();
    return ReadFileChunks(path, [&](std::string_view piece) { bytes.append(piece); }, why, max_bytes);
}

size_t RemoveStaleTempFiles(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return 0;
    const time_t now = ::time(nullptr);
    const uid_t me = ::geteuid();
    size_t removed = 0;
    while (const dirent* e = ::readdir(d)) {
        if (!IsTempName(e->d_name)) continue;
        const std::string path = dir + "/" + e->d_name;
        struct stat st {};
        // Only this user's own leftovers: in a folder shared by a group, another
        // user's file of that name is none of this program's business.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
        if (now - st.st_mtime < kStaleTempAgeSeconds) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // A writer that is still alive holds the lock; only an abandoned file is free.
        struct stat held {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            held.st_uid == me && held.st_ino == st.st_ino && held.st_dev == st.st_dev &&
            ::unlink(path.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

}  // namespace zeq
