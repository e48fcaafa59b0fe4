#include "common/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>
#include <string_view>

namespace zeq {
namespace {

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

}  // namespace

unique_fd CreateTempFile(const std::string& dir, mode_t mode, std::string& temp_path) {
    std::random_device random;
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        temp_path = dir + "/" + std::string(kTempPrefix) + suffix;
        unique_fd fd(::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd) {
            (void)::flock(fd.get(), LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) return fd;
    }
    return {};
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
        const unique_fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) continue;
        // A writer that is still alive holds the lock; only an abandoned file is free.
        struct stat held {};
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.get(), &held) == 0 &&
            S_ISREG(held.st_mode) && held.st_uid == me && held.st_ino == st.st_ino &&
            held.st_dev == st.st_dev && ::unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    ::closedir(d);
    return removed;
}

}  // namespace zeq
