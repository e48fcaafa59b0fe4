// Process lookup by executable name, on processes this test starts itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/process_control.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// A copy of `sleep` under another file name, so /proc/<pid>/exe carries that name.
pid_t StartSleeper(const std::string& path) {
    if (!std::filesystem::exists(path)) {
        std::filesystem::copy_file("/bin/sleep", path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    const char* argv[] = {path.c_str(), "30", nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    return pid;
}

class ProcessControl : public testing::Test {
protected:
    void TearDown() override {
        for (pid_t pid : started_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    pid_t Start(const std::string& name) {
        started_.push_back(StartSleeper(dir_.file(name)));
        return started_.back();
    }
    zeq::test::TempDir dir_;
    std::vector<pid_t> started_;
};

TEST_F(ProcessControl, CountsAndFindsByExactExecutableName) {
    const std::string name = "zeqproc-" + std::to_string(::getpid());
    const pid_t first = Start(name);
    const pid_t second = Start(name);
    Start("ZEQPROC-" + std::to_string(::getpid()));  // differs in letter case only
    EXPECT_EQ(zeq::CountProcessesByName(name), 2);
    EXPECT_EQ(zeq::FindProcessId(name), std::min(first, second));
    EXPECT_EQ(zeq::FindProcessId(name, std::min(first, second)), std::max(first, second));
    EXPECT_EQ(zeq::CountProcessesByName("no-such-program-here"), 0);
    EXPECT_EQ(zeq::FindProcessId("no-such-program-here"), 0);
}

TEST_F(ProcessControl, TerminatesTheProcessItIsGiven) {
    const std::string name = "zeqterm-" + std::to_string(::getpid());
    const pid_t pid = Start(name);
    ASSERT_TRUE(zeq::TerminateProcessById(pid));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    started_.clear();
    EXPECT_FALSE(zeq::TerminateProcessById(0));
}

TEST(ProcessControlProcRoot, AnUnreadableProcessListCountsAsNoProcess) {
    EXPECT_EQ(zeq::CountProcessesByName("sleep", "/nonexistent-proc"), 0);
    EXPECT_EQ(zeq::FindProcessId("sleep", 0, "/nonexistent-proc"), 0);
}

}  // namespace
