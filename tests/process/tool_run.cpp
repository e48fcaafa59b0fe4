#include "tests/process/tool_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace zeq::test {

ToolFolder::ToolFolder(const std::string& machine_json, const std::string& exe_name) : exe_name_(exe_name) {
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(ZEQ_BIN_DIR) / "742XRTORVELIN", fs::path(program_.path()) / exe_name_);
    fs::copy_file(fs::path(ZEQ_BIN_DIR) / "libzeqio.so", fs::path(program_.path()) / "libzeqio.so");
    WriteFileBytes(machine_.file("machine.json"), machine_json);
}

void ToolFolder::Write(const std::string& name, const std::string& bytes) const {
    WriteFileBytes(program_.file(name), bytes);
}

ToolResult ToolFolder::Run(const std::vector<std::string>& args, const std::string& input) const {
    WriteFileBytes(program_.file(".stdin"), input);
    const pid_t pid = Start(args, "");
    ToolResult result;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    result.out = ReadFileBytes(program_.file(".stdout"));
    result.err = ReadFileBytes(program_.file(".stderr"));
    return result;
}

pid_t ToolFolder::Start(const std::vector<std::string>& args, const std::string& tag) const {
    const std::string in_path = program_.file(".stdin"), out_path = program_.file(".stdout" + tag),
                      err_path = program_.file(".stderr" + tag);
    if (!std::filesystem::exists(in_path)) WriteFileBytes(in_path, "");

    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("ZEQIO_SIM=", 0) == 0 || entry.rfind("ZEQ_TRACE=", 0) == 0) continue;
        env_text.push_back(entry);
    }
    env_text.push_back("ZEQIO_SIM=" + machine_.path());
    env_text.push_back("ZEQ_HEADLESS=1");
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string exe = program_.file(exe_name_);
    std::vector<std::string> argv_text{exe};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, program_.path().c_str());
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace zeq::test
