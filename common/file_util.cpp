#include "common/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace zeq {
namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any created file
constexpr int kTempNameAttempts = 16;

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
        temp_path = dir + "/.zeq-tmp-" + suffix;
        int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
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

bool AppendToFile(const std::string& path, std::string_view bytes,
                  std::string_view prefix_if_created) {
    bool exists = PathExists(path);
    if (exists && !FileAccessible(path)) return false;
    int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (exists ? 0 : O_CREAT | O_EXCL);
    int fd = ::open(path.c_str(), flags, kNewFileMode);
    if (fd < 0) return false;
    if (exists) return WriteSyncClose(fd, bytes);
    std::string text;
    text.reserve(prefix_if_created.size() + bytes.size());
    text.append(prefix_if_created).append(bytes);
    return WriteSyncClose(fd, text);
}

bool ReadFileChunks(const std::string& path, const std::function<void(std::string_view)>& chunk) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        chunk(std::string_view(buffer, static_cast<size_t>(n)));
    }
    ::close(fd);
    return ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    return ReadFileChunks(path, [&](std::string_view piece) { bytes.append(piece); });
}

}  // namespace zeq
