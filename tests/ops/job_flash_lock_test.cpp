// The lock that keeps another copy of the program from ending this one while a run
// works on the flashes: between lock objects (each stands for a copy), the files
// nobody else may plant at its path, and its hold by a run from the first
// controller to the end of the result log.
#include "ops/job_flash_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "common/fake_clock.h"
#include "ops/job_control.h"
#include "tests/ops/job_test_support.h"
#include "tests/support/bounded_call.h"
#include "tests/support/sim_machine_dir.h"

namespace {

using namespace zeq;

// Two lock objects on one path stand for two copies of the program. A copy that already holds the
// lock gets true again from TryAcquire, while the other copy is refused without waiting.
TEST(FlashLock, IsHeldByOneCopyAtATimeAndWaitsOnTheInjectedClock) {
    test::TempDir dir;
    FlashLock mine(dir.file("flash.lock")), other(dir.file("flash.lock"));
    EXPECT_TRUE(mine.TryAcquire());
    EXPECT_TRUE(mine.TryAcquire());  // held already
    EXPECT_FALSE(other.TryAcquire());

    // FakeClock supplies the time Acquire waits on: a 3000 ms limit must move the fake clock
    // forward by at least 3000 ms before kTimedOut comes back.
    FakeClock clock;
    const uint64_t start = clock.peek_ms();
    EXPECT_EQ(other.Acquire(clock, 3000), WaitResult::kTimedOut);
    EXPECT_GE(clock.peek_ms() - start, 3000u);
    // The stop is requested before the call, so Acquire must answer kStopped and not kTimedOut,
    // even though the first copy still holds the lock.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(other.Acquire(clock, 3000, stop.get_token()), WaitResult::kStopped);

    // Once the holder releases, held() turns false and the other copy's Acquire returns kReady
    // within the same 3000 ms limit.
    mine.Release();
    EXPECT_FALSE(mine.held());
    EXPECT_EQ(other.Acquire(clock, 3000), WaitResult::kReady);
    // Only its owner may open it: nobody else can hold back every update.
    struct stat st {};
    // Only the permission bits are compared: 0600 means read and write for the owner and nothing
    // for group or others.
    ASSERT_EQ(::stat(dir.file("flash.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// name becomes the test's name. plant prepares the path, or removes its folder, before the lock is
// built. reason is the exact text expected after "refused: ".
struct PlantedCase {
    const char* name;
    std::function<void(const std::string& path, const std::string& dir)> plant;
    const char* reason;
};

class PlantedLock : public testing::TestWithParam<PlantedCase> {};

// Whatever another user left at the path, the lock refuses it at once, says why, and
// neither follows a link nor creates anything through it; there is no fallback.
TEST_P(PlantedLock, IsRefusedAtOnceWithItsReason) {
    // The plant runs before the FlashLock exists, so the lock meets whatever was left at the path
    // instead of creating the file first.
    test::TempDir dir;
    const std::string path = dir.file("742XRTORVELIN.lock");
    GetParam().plant(path, dir.path());
    // Opening a FIFO can block until its other end is opened, so the lock runs in a child bounded
    // by 10'000, and an empty answer means it never returned. The answer joins Open's result, its
    // reason and " held" if TryAcquire then succeeds, so the expected text also proves that a
    // refused lock cannot be taken.
    const auto answer = test::RunInChildWithin(10'000, [&] {
        FlashLock lock(path);
        std::string why;
        const bool opened = lock.Open(&why);
        return std::string(opened ? "opened" : "refused") + ": " + why +
               (lock.TryAcquire() ? " held" : "");
    });
    ASSERT_TRUE(answer.has_value()) << "the lock blocked";
    EXPECT_EQ(*answer, std::string("refused: ") + GetParam().reason);
    // The dangling link points at dir/target, and that name must still be absent afterwards.
    EXPECT_NE(::access(dir.file("target").c_str(), F_OK), 0) << "created through the link";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedLock,
    testing::Values(PlantedCase{"DanglingSymlink",
                                [](const std::string& path, const std::string& dir) {
                                    // dir/target does not exist, so the link dangles.
                                    ASSERT_EQ(::symlink((dir + "/target").c_str(), path.c_str()),
                                              0);
                                },
                                "is a symbolic link"},
                    PlantedCase{"Fifo",
                                [](const std::string& path, const std::string&) {
                                    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
                                },
                                "is a FIFO"},
                    PlantedCase{"Directory",
                                [](const std::string& path, const std::string&) {
                                    // This reason and the missing folder's reason are the standard
                                    // system error texts for EISDIR and ENOENT.
                                    ASSERT_EQ(::mkdir(path.c_str(), 0777), 0);
                                },
                                "Is a directory"},
                    PlantedCase{"AnotherUsersFile",
                                [](const std::string& path, const std::string&) {
                                    test::WriteFileBytes(path, "");
                                    // The expected reason quotes this same uid, so the message
                                    // must name the file's actual owner.
                                    ASSERT_EQ(::chown(path.c_str(), 65534, 65534),
                                              0);  // tests run as root
                                },
                                "is owned by user 65534, not by this user"},
                    PlantedCase{"MissingFolder",
                                [](const std::string&, const std::string& dir) {
                                    // rmdir succeeds only on an empty folder. Removing the folder
                                    // leaves the lock's path with no parent, so opening fails with
                                    // ENOENT's text.
                                    ASSERT_EQ(::rmdir(dir.c_str()), 0);
                                },
                                "No such file or directory"}),
    [](const testing::TestParamInfo<PlantedCase>& p) { return std::string(p.param.name); });

// Describes a simulated machine with one controller at bus 1, device 0, function 0.
std::string OneController() {
    return R"({ "controllers": [{ "bus": 1, "device": 0, "function": 0, "device_id": "0x0742" }] })";
}

class RunFlashLock : public testing::Test {
  protected:
    // The driver is unloaded first so each test loads it fresh. A zero result from LoadZeqIODriver
    // fails the setup, and the PCI scan then picks up the simulated controller.
    void SetUp() override {
        DriverIo().UnloadZeqIODriver();
        ASSERT_NE(DriverIo().LoadZeqIODriver(), 0u);
        utility_.ScanPciBus();
        // Selects the first slot only and turns on the firmware update, the ROM update and the
        // result log.
        settings_.device_select = {1, 0, 0, 0};
        settings_.fw_update_enable = 1;
        settings_.update_rom = 1;
        settings_.savelog_enable = 1;
        // Keeps a real pause in each fake sleep, so a run waiting for the lock stays waiting long
        // enough for another thread to see it. The job-limit test sets this pause to 0.
        clock_.set_real_sleep_us(1000);
    }
    void TearDown() override { DriverIo().UnloadZeqIODriver(); }

    test::SimMachineDir machine_{OneController()};
    test::TempDir dir_;
    // Members are built in declaration order, so dir_ exists before utility_ and before the two
    // locks that take paths inside it.
    CUtility utility_{DriverIo(), dir_.path()};
    CIni settings_;
    test::RecordingHost host_;
    test::ScriptedOperations ops_;
    FakeClock clock_{0};
    // Both locks name the same file: lock_ belongs to the run, and other_copy_ plays the second
    // copy of the program.
    FlashLock lock_{dir_.file("flash.lock")};
    FlashLock other_copy_{dir_.file("flash.lock")};
};

TEST_F(RunFlashLock, IsHeldFromTheFirstControllerToTheEndOfTheResultLog) {
    JobControl jobs{host_, ops_, utility_, clock_, JobMode{}, &lock_};
    bool could_lock_during_write = true, could_lock_during_log = true;
    // Each scripted operation tries the second copy's lock. Success would mean the run did not
    // hold the lock while a controller worked.
    ops_.on_run = [&](const std::string&, int) {
        could_lock_during_write = other_copy_.TryAcquire();
    };
    // The same probe runs while the result log is written, the last step the run holds the lock
    // for.
    host_.on_write_log = [&] { could_lock_during_log = other_copy_.TryAcquire(); };
    EXPECT_EQ(jobs.JobThread(settings_), kStatusOk);
    EXPECT_FALSE(could_lock_during_write);
    EXPECT_FALSE(could_lock_during_log);
    EXPECT_EQ(host_.log_writes, 1);
    // The dialog goes on: the next copy may start once the run has ended.
    EXPECT_FALSE(lock_.held());
    EXPECT_TRUE(other_copy_.TryAcquire());
}

// In automatic mode the run finishes with kStatusOk, yet lock_ stays held after JobThread returns.
TEST_F(RunFlashLock, AnAutomaticRunKeepsItUntilTheProgramHasEnded) {
    JobMode mode;
    mode.auto_mode = true;
    JobControl jobs{host_, ops_, utility_, clock_, mode, &lock_};
    jobs.JobThread(settings_);
    EXPECT_EQ(host_.finish_codes, std::vector<Status>{kStatusOk});
    EXPECT_TRUE(lock_.held());
}

TEST_F(RunFlashLock, WaitsWhileAnotherCopyHoldsItAndStartsNothingWhenInterrupted) {
    JobControl jobs{host_, ops_, utility_, clock_, JobMode{}, &lock_};
    ASSERT_TRUE(other_copy_.TryAcquire());
    // The run goes on another thread because it waits for other_copy_. After 50 ms it must still
    // be waiting, with no operation called.
    auto run = std::async(std::launch::async, [&] { return jobs.JobThread(settings_); });
    EXPECT_EQ(run.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(ops_.calls, 0);
    other_copy_.Release();
    // Releasing the other copy lets the run take the lock, update the one controller and mark its
    // record as passed.
    EXPECT_EQ(run.get(), kStatusOk);
    EXPECT_EQ(utility_.record(0).result_ok, 1);

    // Interrupted while it waits: no controller starts, and there is nothing to log.
    ASSERT_TRUE(other_copy_.TryAcquire());
    host_.log_writes = 0;
    ops_.calls = 0;
    // Interrupt comes before JobThread while the other copy still holds the lock, so the run stops
    // during its wait and still returns kStatusOk.
    jobs.Interrupt();
    EXPECT_EQ(jobs.JobThread(settings_), kStatusOk);
    EXPECT_EQ(ops_.calls, 0);
    EXPECT_EQ(host_.log_writes, 0);
}

TEST_F(RunFlashLock, GivesUpAfterTheJobLimitWithoutStartingAController) {
    JobControl jobs{host_, ops_, utility_, clock_, JobMode{}, &lock_};
    ASSERT_TRUE(other_copy_.TryAcquire());
    // Without real pauses the fake clock reaches the job limit quickly. The run then returns
    // kStatusTimeout, starts no controller and leaves the record unpassed, and the refusal line
    // must appear exactly once.
    clock_.set_real_sleep_us(0);
    EXPECT_EQ(jobs.JobThread(settings_), kStatusTimeout);
    EXPECT_EQ(ops_.calls, 0);
    EXPECT_EQ(utility_.record(0).result_ok, 0);
    EXPECT_TRUE(
        std::ranges::count(host_.Lines(),
                           std::string("The flashes stay in use by another copy of the program: "
                                       "no controller was started, Fail!!!")) == 1);
}

}  // namespace
