#include "common/whole_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_checks.h"
#include "common/temp_files.h"

namespace zeq {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any created file

void SetWhyErrno(std::string* why, int error) {
    if (why != nullptr) *why = std::strerror(error);
}

// Whether two paths name the same directory.
bool SameDirectory(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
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
bool WriteSyncClose(unique_fd fd, std::string_view bytes) {
    const bool ok = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    const int error = errno;
    if (!fd.close()) return false;
    errno = error;
    return ok;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes the rename itself durable; a failure here does not undo the replacement.
void SyncDirectory(const std::string& dir) {
    const unique_fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* why) {
    struct stat old {};
    const bool replacing = ::lstat(path.c_str(), &old) == 0;
    if (replacing) {
        // A link is refused, not followed: its target may be a file this user could
        // not otherwise write. Replacing the link itself would hide where it pointed.
        std::string reason = RefusedKindText(old);
        if (reason.empty()) reason = WhyNotAccessible(path);
        if (!reason.empty()) {
            if (why != nullptr) *why = reason;
            return false;
        }
    } else if (errno != ENOENT) {
        SetWhyErrno(why, errno);
        return false;
    }

    const std::string dir = DirectoryOf(path);
    if (SameDirectory(dir, ExecutableDirectory())) RemoveStaleTempFiles(dir);
    std::string temp_path;
    unique_fd fd = CreateTempFile(dir, replacing ? S_IRUSR | S_IWUSR : kNewFileMode, temp_path);
    if (!fd) {
        SetWhyErrno(why, errno);
        return false;
    }
    if (replacing) {
        // Best effort: the new file should look like the one it replaces.
        (void)::fchown(fd.get(), old.st_uid, old.st_gid);
        (void)::fchmod(fd.get(), old.st_mode & 07777);
    }
    // The rename replaces the directory entry: if the name was swapped for a link
    // meanwhile, the link goes, and nothing is written where it pointed.
    if (!WriteSyncClose(std::move(fd), bytes) || ::rename(temp_path.c_str(), path.c_str()) != 0) {
        SetWhyErrno(why, errno);
        ::unlink(temp_path.c_str());
        return false;
    }
    SyncDirectory(dir);
    return true;
}

CreateOutcome CreateFileIfMissing(const std::string& path, std::string_view bytes,
                                  std::string* why) {
    if (PathExists(path)) return CreateOutcome::kAlreadyThere;
    const std::string dir = DirectoryOf(path);
    std::string temp_path;
    unique_fd fd = CreateTempFile(dir, kNewFileMode, temp_path);
    if (!fd) {
        SetWhyErrno(why, errno);
        return CreateOutcome::kFailed;
    }
    if (!WriteSyncClose(std::move(fd), bytes)) {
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

}  // namespace zeq
