// Process lookup by executable name, on processes this test starts itself.
#include "app/process_control.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "app/machine_files.h"
#include "common/fake_clock.h"
#include "ops/job_flash_lock.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// A copy of `sleep` under another file name, so /proc/<pid>/exe carries that name;
// `machine`: the ZEQIO_SIM it runs with (nothing: this process's environment).
pid_t StartSleeper(const std::string& path,
                   const std::optional<std::string>& machine = std::nullopt) {
    if (!std::filesystem::exists(path)) {
        std::filesystem::copy_file("/bin/sleep", path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!machine || std::string(*e).rfind("ZEQIO_SIM=", 0) != 0) env_text.emplace_back(*e);
    }
    if (machine) env_text.push_back("ZEQIO_SIM=" + *machine);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* argv[] = {path.c_str(), "30", nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, const_cast<char* const*>(argv),
                          envp.data()),
              0);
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
    pid_t Start(const std::string& name, const std::optional<std::string>& machine = std::nullopt) {
        started_.push_back(StartSleeper(dir_.file(name), machine));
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

// The start-up rule against sleepers that stand for the other copy; a second lock
// object on the same file stands for a process that is no copy holding the lock, and
// a child that takes the lock for a copy working on a flash.
class EndingAnotherCopy : public ProcessControl {
  protected:
    // A child process that holds the lock, as a copy's run does, until ReleaseHeldLock.
    pid_t StartLockHolder() {
        EXPECT_TRUE(lock_.Open());  // the file exists from here
        int held[2], release[2];
        EXPECT_EQ(::pipe(held), 0);
        EXPECT_EQ(::pipe(release), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(lock_.path().c_str(), O_RDWR | O_CLOEXEC);
            char c = ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            if (::write(held[1], &c, 1) != 1 || ::read(release[0], &c, 1) != 1) ::_exit(1);
            ::flock(fd, LOCK_UN);
            for (;;) ::pause();
        }
        started_.push_back(pid);
        char c = 0;
        EXPECT_EQ(::read(held[0], &c, 1), 1);
        EXPECT_EQ(c, 1);
        ::close(held[0]);
        ::close(held[1]);
        ::close(release[0]);
        release_fd_ = release[1];
        return pid;
    }
    void ReleaseHeldLock() {
        const char c = 1;
        EXPECT_EQ(::write(release_fd_, &c, 1), 1);
    }
    int release_fd_ = -1;

    // The ended process goes away in real time, however fast the fake clock runs.
    EndingAnotherCopy() { clock_.set_real_sleep_us(1000); }
    std::string Err() {
        std::fflush(err_);
        std::rewind(err_);
        std::string text;
        for (int c = std::fgetc(err_); c != EOF; c = std::fgetc(err_)) text += static_cast<char>(c);
        return text;
    }
    // Whether the child was killed; a signal takes a moment to land.
    bool Ended(pid_t pid) {
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(started_,
                           pid);  // reaped: its number may be reused, never signal it again
                return WIFSIGNALED(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void TearDown() override {
        std::fclose(err_);
        ProcessControl::TearDown();
    }

    zeq::FlashLock lock_{dir_.file("flash.lock")};
    zeq::FlashLock other_copy_{dir_.file("flash.lock")};
    zeq::FakeClock clock_{0};
    std::FILE* err_ = std::tmpfile();
};

TEST_F(EndingAnotherCopy, EndsThemAtOnceWhenNoneWorksOnAFlash) {
    const pid_t one = Start("zeqcopy-" + std::to_string(::getpid()));
    const pid_t two = Start("zeqcopy-" + std::to_string(::getpid()));
    EXPECT_EQ(zeq::EndOtherCopies({one, two}, lock_, clock_, 1000, err_), zeq::OtherCopy::kEnded);
    EXPECT_TRUE(Ended(one));
    EXPECT_TRUE(Ended(two));
    EXPECT_FALSE(lock_.held());
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(zeq::EndOtherCopies({}, lock_, clock_, 1000, err_), zeq::OtherCopy::kNone);
}

TEST_F(EndingAnotherCopy, WaitsUntilTheRunLetsGoOfTheFlashesAndSaysSo) {
    const pid_t other = StartLockHolder();
    auto ending = std::async(std::launch::async, [&] {
        return zeq::EndOtherCopies({other}, lock_, clock_, 60'000, err_);
    });
    EXPECT_EQ(ending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_FALSE(zeq::ProcessEnded(other));  // not while it writes
    ReleaseHeldLock();
    EXPECT_EQ(ending.get(), zeq::OtherCopy::kEnded);
    EXPECT_TRUE(Ended(other));
    EXPECT_EQ(Err(), "742xRTORVELIN: another copy on this machine (process " +
                         std::to_string(other) +
                         ") is working on the flashes; waiting up to 60 seconds for its run to end "
                         "before ending it\n");
}

TEST_F(EndingAnotherCopy, LeavesItRunningWhenItWorksOnAFlashPastTheLimit) {
    const pid_t other = StartLockHolder();
    clock_.set_real_sleep_us(0);
    const uint64_t start = clock_.peek_ms();
    EXPECT_EQ(zeq::EndOtherCopies({other}, lock_, clock_, zeq::kOtherCopyWaitLimitMs, err_),
              zeq::OtherCopy::kStillWorking);
    EXPECT_GE(clock_.peek_ms() - start, zeq::kOtherCopyWaitLimitMs);
    EXPECT_FALSE(zeq::ProcessEnded(other));
    EXPECT_NE(Err().find("still works on the flashes after 210 seconds; it is left running and "
                         "this copy ends\n"),
              std::string::npos);
}

// A lock held by a process that is no copy of the tool is said at once, naming the
// lock and its holder, whether or not copies run; the wait is the start-up rule's.
TEST_F(EndingAnotherCopy, AForeignHolderOfTheLockIsNamedAtOnceAndWaitedFor) {
    ASSERT_TRUE(other_copy_.TryAcquire());  // this test's own process, no copy
    const std::string me = "process " + std::to_string(::getpid()) + " (app_tests)";
    const std::string named = "742xRTORVELIN: the lock file " + lock_.path() + " is held by " + me;
    EXPECT_EQ(zeq::FlockHolder(lock_.path()), ::getpid());
    EXPECT_EQ(zeq::DescribeProcess(::getpid()), me);
    for (const bool copies_run : {false, true}) {
        SCOPED_TRACE(copies_run ? "with a copy running" : "alone");
        std::vector<pid_t> copies;
        if (copies_run) copies.push_back(Start("zeqcopy-" + std::to_string(::getpid())));
        auto ending = std::async(std::launch::async, [&] {
            return zeq::EndOtherCopies(copies, lock_, clock_, 60'000, err_);
        });
        EXPECT_EQ(ending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        EXPECT_EQ(Err(), named +
                             ", which is not a copy of this program; waiting up to 60 seconds for "
                             "it to let go\n");
        other_copy_.Release();
        EXPECT_EQ(ending.get(), copies_run ? zeq::OtherCopy::kEnded : zeq::OtherCopy::kNone);
        EXPECT_FALSE(lock_.held());
        ASSERT_TRUE(other_copy_.TryAcquire());
        std::rewind(err_);
        ASSERT_EQ(::ftruncate(::fileno(err_), 0), 0);
    }
    // Past the limit this copy ends, saying who still holds the lock.
    clock_.set_real_sleep_us(0);
    EXPECT_EQ(zeq::EndOtherCopies({}, lock_, clock_, zeq::kOtherCopyWaitLimitMs, err_),
              zeq::OtherCopy::kStillWorking);
    EXPECT_NE(Err().find(" is still held by " + me + " after"), std::string::npos) << Err();
    EXPECT_NE(Err().find(" after 210 seconds; this copy ends\n"), std::string::npos) << Err();
}

TEST(FlockHolder, NoneForAFreeOrMissingLock) {
    const zeq::test::TempDir dir;
    zeq::FlashLock lock(dir.file("free.lock"));
    ASSERT_TRUE(lock.Open());
    EXPECT_EQ(zeq::FlockHolder(lock.path()), 0);
    EXPECT_EQ(zeq::FlockHolder(dir.file("missing.lock")), 0);
    EXPECT_EQ(zeq::DescribeProcess(0), "a process that cannot be named here");
}

TEST_F(EndingAnotherCopy, TheStartUpRuleEndsEveryOtherCopyOnThisMachineAndTheSibling) {
    const std::string program = "zeqcopy-" + std::to_string(::getpid());
    const std::string sibling = "zeqsibling-" + std::to_string(::getpid());
    zeq::test::TempDir here, elsewhere_dir;
    const zeq::InstanceNames names{program, sibling, zeq::CanonicalMachine(here.path())};
    // A copy on another simulated machine, and one on the real machine, reach other
    // flashes and take another lock: nothing to end.
    const pid_t elsewhere = Start(program, elsewhere_dir.path());
    const pid_t hardware = Start(program, "");
    // A process shows its environment a moment after its start; until then its machine
    // cannot be told and it counts as this one's.
    for (const pid_t pid : {elsewhere, hardware}) {
        for (int i = 0; i < 200 && !zeq::MachineOfProcess(pid); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_EQ(zeq::MachineOfProcess(elsewhere), zeq::CanonicalMachine(elsewhere_dir.path()));
    EXPECT_EQ(zeq::TerminateOtherInstances(lock_, clock_, err_, names), zeq::OtherCopy::kNone);
    // The same machine, however its folder is written.
    const pid_t first = Start(program, here.path() + "/");
    const pid_t second = Start(program, here.path() + "/./");
    const pid_t tool = Start(sibling);
    EXPECT_EQ(zeq::TerminateOtherInstances(lock_, clock_, err_, names), zeq::OtherCopy::kEnded);
    EXPECT_TRUE(Ended(first));
    EXPECT_TRUE(Ended(second));
    EXPECT_TRUE(Ended(tool));
    EXPECT_FALSE(zeq::ProcessEnded(elsewhere));
    EXPECT_FALSE(zeq::ProcessEnded(hardware));
}

}  // namespace
