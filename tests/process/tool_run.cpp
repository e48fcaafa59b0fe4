/*
 * Builds each test's program folder by copying the built executable and libzeqio.so from
 * ZEQ_BIN_DIR, then launches the tool from there with posix_spawnp. Spawn is the one place
 * processes start: it builds the environment through Environment(), opens .stdin as input, sends
 * output to .stdout/.stderr (with an optional tag suffix) or to a caller's descriptor, and changes
 * into the program folder. Run, RunAsUser and RunInOwnPidNamespace write the input file, wait
 * through WaitBounded, then read the captured files back. Start and RunIntoLeavingReader hand the
 * running process or its pipe to the caller.
 */
#include "tests/process/tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

// The calling process's environment; Environment() copies it so the child inherits the test
// runner's settings, minus the variables that choose the tool's backend and face.
extern char** environ;

namespace zeq::test {

// program_ and machine_ are constructed before this body runs, so both directories exist before
// the copies; copy_file throws if a source is missing or the target already exists.
ToolFolder::ToolFolder(const std::string& machine_json, const std::string& exe_name)
    : exe_name_(exe_name) {
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(ZEQ_BIN_DIR) / "742XRTORVELIN", fs::path(program_.path()) / exe_name_);
    fs::copy_file(fs::path(ZEQ_BIN_DIR) / "libzeqio.so", fs::path(program_.path()) / "libzeqio.so");
    // machine.json goes in the machine directory, which Environment() passes as ZEQIO_SIM unless a
    // sysfs tree was chosen.
    WriteFileBytes(machine_.file("machine.json"), machine_json);
}

void ToolFolder::Write(const std::string& name, const std::string& bytes) const {
    WriteFileBytes(program_.file(name), bytes);
}

// Polls with WNOHANG every 10 ms instead of blocking, so the deadline can be checked; a failed
// start (pid -1 from Spawn) or a waitpid error returns -1 at once.
int WaitBounded(pid_t pid) {
    if (pid <= 0) return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunLimitSeconds);
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return -1;
        // Past the limit the child is killed and then reaped with a blocking waitpid, so no zombie
        // is left; the run reports -1, like any abnormal end.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);  // our own child
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A process ended by a signal also gives -1, so -1 covers timeouts, failed starts and crashes
    // alike.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// .stdin is rewritten on every run so an earlier run's input is never replayed; Spawn truncates
// the untagged output files, so what is read back belongs to this run only.
ToolResult ToolFolder::Run(const std::vector<std::string>& args, const std::string& input) const {
    WriteFileBytes(program_.file(".stdin"), input);
    ToolResult result;
    result.exit_status = WaitBounded(Start(args, ""));
    result.out = ReadFileBytes(program_.file(".stdout"));
    result.err = ReadFileBytes(program_.file(".stderr"));
    return result;
}

ToolResult ToolFolder::RunAsUser(unsigned id, const std::vector<std::string>& args) const {
    WriteFileBytes(program_.file(".stdin"), "");
    // setpriv becomes argv[0] and is found on PATH; it takes on the given uid and gid and then
    // executes the tool by its full path, with the same redirections and working folder as Run.
    std::vector<std::string> argv{"setpriv", "--reuid=" + std::to_string(id),
                                  "--regid=" + std::to_string(id), "--clear-groups", exe()};
    argv.insert(argv.end(), args.begin(), args.end());
    ToolResult result;
    result.exit_status = WaitBounded(Spawn(argv, "", -1));
    result.out = ReadFileBytes(program_.file(".stdout"));
    result.err = ReadFileBytes(program_.file(".stderr"));
    return result;
}

ToolResult ToolFolder::RunIntoLeavingReader(const std::vector<std::string>& args, int lines) const {
    WriteFileBytes(program_.file(".stdin"), "");
    int fds[2];
    ToolResult result;
    // Both ends are close-on-exec; dup2 in the child clears that flag on descriptors 1 and 2, so
    // only those copies reach the tool. If the pipe cannot be made, the result keeps -1 and empty
    // output.
    if (::pipe2(fds, O_CLOEXEC) != 0) return result;
    const pid_t pid = Start(args, "", fds[1]);
    ::close(fds[1]);
    for (int seen = 0; seen < lines;) {
        char c;
        if (::read(fds[0], &c, 1) != 1) break;
        result.err += c;
        seen += c == '\n';
    }
    ::close(fds[0]);
    result.exit_status = WaitBounded(pid);
    return result;
}

// Counts only direct entries of the program folder, and the extension comparison is
// case-sensitive.
int ToolFolder::LogFiles() const {
    int logs = 0;
    for (const auto& e : std::filesystem::directory_iterator(program_.path()))
        logs += e.path().extension() == ".log";
    return logs;
}

std::vector<std::string> ToolFolder::Environment() const {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Any inherited value of these variables is dropped, so the runner's own environment
        // cannot choose the backend or face of a run.
        if (entry.rfind("ZEQIO_SIM=", 0) == 0 || entry.rfind("ZEQIO_SYSFS=", 0) == 0 ||
            entry.rfind("ZEQ_TRACE=", 0) == 0 || entry.rfind("ZEQ_HEADLESS=", 0) == 0 ||
            entry.rfind("QT_QPA_PLATFORM=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    // Exactly one backend variable is set: the simulated machine directory by default, or the
    // sysfs root once UseSysfsTree has been called.
    env.push_back(sysfs_root_.empty() ? "ZEQIO_SIM=" + machine_.path()
                                      : "ZEQIO_SYSFS=" + sysfs_root_);
    env.push_back(windows_ ? "QT_QPA_PLATFORM=offscreen" : "ZEQ_HEADLESS=1");
    return env;
}

pid_t ToolFolder::Spawn(const std::vector<std::string>& argv_text, const std::string& tag,
                        int out_fd) const {
    const std::string in_path = program_.file(".stdin"), out_path = program_.file(".stdout" + tag),
                      err_path = program_.file(".stderr" + tag);
    // Start may be called without Run having written any input, so an empty file is created for
    // the child to open.
    if (!std::filesystem::exists(in_path)) WriteFileBytes(in_path, "");

    // env_text and args must outlive posix_spawnp, because envp and argv point into their buffers;
    // both arrays end in nullptr, as exec requires.
    std::vector<std::string> env_text = Environment();
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv_text;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child in this order: input on 0, output on 1 and 2, then chdir
    // into the program folder, so relative names the tool uses resolve there.
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    if (out_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
        posix_spawn_file_actions_adddup2(&actions, out_fd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addchdir_np(&actions, program_.path().c_str());
    pid_t pid = 0;
    // posix_spawnp searches PATH only when args[0] has no slash, so setpriv and unshare are looked
    // up while the tool's absolute path is used as is; a failed spawn becomes pid -1.
    if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

pid_t ToolFolder::Start(const std::vector<std::string>& args, const std::string& tag,
                        int out_fd) const {
    // The full path comes first, so Spawn runs this folder's copy rather than one found on PATH.
    std::vector<std::string> argv{exe()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, tag, out_fd);
}

ToolResult ToolFolder::RunInOwnPidNamespace(const std::string& script) const {
    WriteFileBytes(program_.file(".stdin"), "");
    ToolResult result;
    // When the namespace's PID 1 ends, the kernel ends every process left in it.
    result.exit_status = WaitBounded(Spawn({"unshare", "--pid", "--fork", "--kill-child",
                                            "--mount-proc", "bash", "-c", script, "bash", exe()},
                                           ".namespace", -1));
    result.out = ReadFileBytes(program_.file(".stdout.namespace"));
    result.err = ReadFileBytes(program_.file(".stderr.namespace"));
    return result;
}

}  // namespace zeq::test
