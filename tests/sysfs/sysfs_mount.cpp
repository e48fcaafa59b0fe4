/*
 * Starts the sysfs server as a child process, waits until its FUSE tree is mounted, and tears it
 * down again. The constructor spawns the server with its output going to a file. It then polls
 * mountinfo and the devices directory until both show up, the child exits, or 20 s pass. Stop
 * sends SIGTERM, escalates to SIGKILL, waits for the mount to go away, lazily unmounts it with
 * fusermount3 if it stays, and returns the stats file. FuseUnavailable lets tests skip early when
 * /dev/fuse or fusermount3 is missing.
 */
#include "tests/sysfs/sysfs_mount.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Passed to posix_spawnp, so the server inherits this process's environment.
extern char** environ;

namespace zeq::test {
namespace {

// fuse_main's exit status when the mount itself failed.
constexpr int kFuseMountFailed = 4;
constexpr auto kMountWait = std::chrono::seconds(20);
constexpr auto kStopWait = std::chrono::seconds(20);

// Compares the fifth field of each mountinfo line, the mount point. The kernel escapes spaces in
// that field, so only plain paths can match.
bool IsMounted(const std::string& mount_point) {
    std::ifstream info("/proc/self/mountinfo");
    std::string line;
    while (std::getline(info, line)) {
        std::istringstream fields(line);
        std::string id, parent, devno, root, point;
        fields >> id >> parent >> devno >> root >> point;
        if (point == mount_point) return true;
    }
    return false;
}

// Copies args so that argv points at writable buffers. stdin comes from /dev/null, stdout appends
// to `output`, and stderr is duplicated onto stdout. Returns -1 when posix_spawnp fails.
pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
    std::vector<std::string> text = args;
    std::vector<char*> argv;
    for (auto& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of our own child, or -1 when it is still running after `wait`.
int WaitFor(pid_t pid, std::chrono::steady_clock::duration wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // A child ended by a signal reports 128 plus the signal number, so SIGTERM gives 143.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // A waitpid error, such as a pid that was already reaped, also returns -1.
        if (done < 0 || std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // Without PATH, the search falls back to /usr/bin and /bin.
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

// An empty string means FUSE can be used; any other value is the reason to skip.
std::string FuseUnavailable() {
    const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0) return "/dev/fuse cannot be opened (no FUSE in this kernel or container)";
    ::close(fd);
    if (!OnPath("fusermount3")) return "fusermount3 is not installed (Debian package fuse3)";
    return "";
}

SysfsMount::SysfsMount(const std::string& machine_dir, const std::vector<std::string>& server_args)
    : mount_point_(dir_.file("sys")) {
    std::filesystem::create_directory(mount_point_);
    std::vector<std::string> args{ZEQ_SIM_SYSFS_BIN, "--machine", machine_dir, "--stats",
                                  dir_.file("stats")};
    args.insert(args.end(), server_args.begin(), server_args.end());
    // The mount point goes last, after any server_args.
    args.push_back(mount_point_);
    server_ = Spawn(args, dir_.file("server.out"));
    if (server_ < 0) {
        problem_ = "cannot start " + std::string(ZEQ_SIM_SYSFS_BIN);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kMountWait;
    while (std::chrono::steady_clock::now() < deadline) {
        struct stat st {};
        // The tree counts as mounted only when the mount point is listed and the devices directory
        // can be stat'ed through it.
        if (IsMounted(mount_point_) &&
            ::stat((mount_point_ + "/bus/pci/devices").c_str(), &st) == 0) {
            mounted_ = true;
            return;
        }
        // A zero wait only polls. An exit here means the server gave up, and exit status 4 marks a
        // skip rather than a failure.
        const int status = WaitFor(server_, std::chrono::milliseconds(0));
        if (status >= 0) {
            server_ = -1;
            skip_ = status == kFuseMountFailed;
            problem_ = "the sysfs server ended (" + std::to_string(status) +
                       "): " + ReadFileBytes(dir_.file("server.out"));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    problem_ = "the sysfs tree was not mounted within 20 s";
    // Clears the server and any mount, so the destructor's later Stop finds nothing to do.
    Stop();
}

std::string SysfsMount::Stop() {
    // server_ is -1 after a failed spawn or after a stop, so Stop can run more than once.
    if (server_ > 0) {
        ::kill(server_, SIGTERM);  // our own child: it unmounts and writes its counts
        if (WaitFor(server_, kStopWait) < 0) {
            ::kill(server_, SIGKILL);
            ::waitpid(server_, nullptr, 0);
        }
        server_ = -1;
    }
    // auto_unmount's helper removes a mount its server left; make sure of it before the
    // folder under it is removed.
    for (int look = 0; look < 100 && IsMounted(mount_point_); ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (IsMounted(mount_point_)) {
        // -z detaches the mount even while it is busy.
        const pid_t pid = Spawn({"fusermount3", "-u", "-z", mount_point_}, dir_.file("server.out"));
        if (pid > 0 && WaitFor(pid, kStopWait) < 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    mounted_ = false;
    std::error_code ignored;
    // Empty when there is no stats file, as when the server never started.
    return std::filesystem::exists(dir_.file("stats"), ignored) ? ReadFileBytes(dir_.file("stats"))
                                                                : "";
}

SysfsMount::~SysfsMount() {
    Stop();
}

}  // namespace zeq::test
