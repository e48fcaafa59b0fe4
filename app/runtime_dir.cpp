#include "app/runtime_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace zeq {

bool UsableRuntimeDir(const std::string& path, uid_t uid) {
    struct stat st {};
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 07777) == 0700;
}

namespace {

// Whether a session bus is named, or listens where libdbus looks when none is named.
bool SessionBusReachable() {
    if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        named != nullptr && named[0] != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Empties the directory `dir` (an open descriptor, closed here) depth first. Only the
// owner can write in the private directory, but nothing found in it is trusted: a
// link is removed as a link, and a nesting deeper than `depth` is left.
void EmptyDirectory(int dir, int depth) {
    DIR* d = ::fdopendir(dir);
    if (d == nullptr) {
        ::close(dir);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (entry != "." && entry != "..") names.push_back(entry);
    }
    for (const std::string& entry : names) {
        if (::unlinkat(::dirfd(d), entry.c_str(), 0) == 0 || errno != EISDIR || depth == 0)
            continue;
        const int sub =
            ::openat(::dirfd(d), entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        EmptyDirectory(sub, depth - 1);
        ::unlinkat(::dirfd(d), entry.c_str(), AT_REMOVEDIR);
    }
    ::closedir(d);
}

constexpr int kDeepestNesting = 64;

}  // namespace

void ToolkitRuntimeDir::Prepare() {
    PrepareRuntimeDir();
    if (!SessionBusReachable()) ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBusAddress, 1);
}

void ToolkitRuntimeDir::PrepareRuntimeDir() {
    const uid_t uid = ::geteuid();
    if (const char* set = std::getenv("XDG_RUNTIME_DIR");
        set != nullptr && UsableRuntimeDir(set, uid))
        return;
    const std::string session = "/run/user/" + std::to_string(uid);
    if (UsableRuntimeDir(session, uid)) {
        ::setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") +
                          "/742XRTORVELIN-runtime-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return;  // the toolkit then says what it misses
    made_ = name.data();                            // mkdtemp makes it 0700
    ::setenv("XDG_RUNTIME_DIR", made_.c_str(), 1);
}

void ToolkitRuntimeDir::Remove() {
    if (made_.empty()) return;
    const int dir = ::open(made_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0) EmptyDirectory(dir, kDeepestNesting);
    ::rmdir(made_.c_str());
}

}  // namespace zeq
