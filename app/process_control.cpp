#include "app/process_control.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/program_texts.h"

namespace zeq {
namespace {

std::vector<pid_t> ListPids(const std::string& proc_root) {
    std::vector<pid_t> pids;
    DIR* dir = ::opendir(proc_root.c_str());
    if (dir == nullptr) return pids;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
    ::closedir(dir);
    std::sort(pids.begin(), pids.end());
    return pids;
}

// Base name of /proc/<pid>/exe; empty when it cannot be read (another user's
// process without the rights, a kernel thread, a process that just ended).
std::string ExecutableName(const std::string& proc_root, pid_t pid) {
    char target[4096];
    const std::string link = proc_root + "/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return {};
    std::string path(target, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";  // binary replaced while running
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int CountProcessesByName(const std::string& name, const std::string& proc_root) {
    int count = 0;
    for (pid_t pid : ListPids(proc_root)) {
        if (ExecutableName(proc_root, pid) == name) ++count;
    }
    return count;
}

pid_t FindProcessId(const std::string& name, pid_t except, const std::string& proc_root) {
    for (pid_t pid : ListPids(proc_root)) {
        if (pid != except && ExecutableName(proc_root, pid) == name) return pid;
    }
    return 0;
}

bool TerminateProcessById(pid_t pid) { return pid > 0 && ::kill(pid, SIGKILL) == 0; }

void TerminateOtherInstances(const std::string& proc_root) {
    if (CountProcessesByName(kProcessName, proc_root) >= 2) {
        TerminateProcessById(FindProcessId(kProcessName, ::getpid(), proc_root));
    }
    if (CountProcessesByName(kSiblingProcessName, proc_root) >= 1) {
        TerminateProcessById(FindProcessId(kSiblingProcessName, ::getpid(), proc_root));
    }
}

}  // namespace zeq
