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
bool WriteSyncClose(int fd, std::string_view bytes) {
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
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

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    std::string target = path;
    struct stat old {};
    bool replacing = PathExists(path);
    if (replacing) {
        if (!FileAccessible(path)) return false;
        // Replace what a link points to, not the link itself.
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) return false;
        target = real;
        std::free(real);
        if (::stat(target.c_str(), &old) != 0) return false;
    }

    RemoveStaleTempFiles(DirectoryOf(target));
    std::string temp_path;
    int fd = CreateTempFile(DirectoryOf(target), replacing ? S_IRUSR | S_IWUSR : kNewFileMode,
                            temp_path);
    if (fd < 0) return false;
    if (replacing) {
        // Best effort: the new file should look like the one it replaces.
        (void)::fchown(fd, old.st_uid, old.st_gid);
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    if (!WriteSyncClose(fd, bytes) || ::rename(temp_path.c_str(), target.c_str()) != 0) {
        ::unlink(temp_path.c_str());
        return false;
    }
    SyncDirectory(DirectoryOf(target));
    return true;
}


int OpenRegularFileForReading(const std::string& path, std::string* why) {
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; it is cleared again
    // once the file is known to be regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetWhy(why, std::strerror(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        SetWhy(why, std::strerror(errno));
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
        SetWhy(why, std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReadFileChunks(const std::string& path, const std::function<void(std::string_view)>& chunk,
                    std::string* why) {
    const int fd = OpenRegularFileForReading(path, why);
    if (fd < 0) return false;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            if (!ok) SetWhy(why, std::strerror(errno));
            break;
        }
        chunk(std::string_view(buffer, static_cast<size_t>(n)));
    }
    ::close(fd);
    return ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* why) {
    bytes.clear();
    return ReadFileChunks(path, [&](std::string_view piece) { bytes.append(piece); }, why);
}

size_t RemoveStaleTempFiles(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return 0;
    const time_t now = ::time(nullptr);
    size_t removed = 0;
    while (const dirent* e = ::readdir(d)) {
        if (!IsTempName(e->d_name)) continue;
        const std::string path = dir + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now - st.st_mtime < kStaleTempAgeSeconds) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // A writer that is still alive holds the lock; only an abandoned file is free.
        struct stat held {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            held.st_ino == st.st_ino && held.st_dev == st.st_dev && ::unlink(path.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

}  // namespace zeq
