#include "app/runtime_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zeq {

bool UsableRuntimeDir(const std::string& path, uid_t uid) {
    struct stat st{};
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == uid && (st.st_mode & 07777) == 0700;
}

void ToolkitRuntimeDir::Prepare() {
    const uid_t uid = ::geteuid();
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set != nullptr && UsableRuntimeDir(set, uid)) return;
    const std::string session = "/run/user/" + std::to_string(uid);
    if (UsableRuntimeDir(session, uid)) {
        ::setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/742XRTORVELIN-runtime-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return;  // the toolkit then says what it misses
    made_ = name.data();  // mkdtemp makes it 0700
    ::setenv("XDG_RUNTIME_DIR", made_.c_str(), 1);
}

void ToolkitRuntimeDir::Remove() {
    if (made_.empty()) return;
    // Only this user can write there (0700): one level of entries (sockets, lock
    // files) is all the toolkit makes.
    const int dir = ::open(made_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0) {
        if (DIR* d = ::fdopendir(dir)) {
            while (const dirent* e = ::readdir(d)) {
                const std::string entry = e->d_name;
                if (entry != "." && entry != "..") ::unlinkat(::dirfd(d), entry.c_str(), 0);
            }
            ::closedir(d);
        } else {
            ::close(dir);
        }
    }
    ::rmdir(made_.c_str());
}

}  // namespace zeq
