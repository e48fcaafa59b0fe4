// The lock that keeps another copy of the program from ending this one while a
// worker works on a flash: between lock objects (each stands for a copy), and held
// by the job's workers.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "common/fake_clock.h"
#include "ops/job_control.h"
#include "ops/job_flash_lock.h"
#include "tests/ops/job_test_support.h"
#include "tests/support/sim_machine_dir.h"

namespace {

using namespace zeq;

TEST(FlashLock, IsHeldByOneCopyAtATimeAndWaitsOnTheInjectedClock) {
    test::TempDir dir;
    FlashLock mine(dir.file("flash.lock")), other(dir.file("flash.lock"));
    EXPECT_TRUE(mine.TryAcquire());
    EXPECT_TRUE(mine.TryAcquire());  // held already
    EXPECT_FALSE(other.TryAcquire());

    FakeClock clock;
    const uint64_t start = clock.peek_ms();
    EXPECT_EQ(other.Acquire(clock, 3000), WaitResult::kTimedOut);
    EXPECT_GE(clock.peek_ms() - start, 3000u);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(other.Acquire(clock, 3000, stop.get_token()), WaitResult::kStopped);

    mine.Release();
    EXPECT_FALSE(mine.held());
    EXPECT_EQ(other.Acquire(clock, 3000), WaitResult::kReady);
    EXPECT_EQ(other.locked_file(), dir.file("flash.lock"));
}

TEST(FlashLock, WithoutAFileToLockItLocksTheExecutableInstead) {
    FlashLock mine("/nonexistent-folder/flash.lock"), other("/nonexistent-folder/flash.lock");
    EXPECT_TRUE(mine.TryAcquire());
    EXPECT_EQ(mine.locked_file(), "/proc/self/exe");
    EXPECT_FALSE(other.TryAcquire());
    mine.Release();
    EXPECT_TRUE(other.TryAcquire());
}

std::string OneController() {
    return R"({ "controllers": [{ "bus": 1, "device": 0, "function": 0, "device_id": "0x0742" }] })";
}

class WorkerFlashLock : public testing::Test {
protected:
    void SetUp() override {
        DriverIo().UnloadZeqIODriver();
        ASSERT_NE(DriverIo().LoadZeqIODriver(), 0u);
        utility_.ScanPciBus();
        settings_.fw_update_enable = 1;
        settings_.update_rom = 1;
        clock_.set_real_sleep_us(1000);
        job_.index = 0;
    }
    void TearDown() override { DriverIo().UnloadZeqIODriver(); }

    test::SimMachineDir machine_{OneController()};
    test::TempDir dir_;
    CUtility utility_{DriverIo(), dir_.path()};
    CIni settings_;
    test::RecordingHost host_;
    test::ScriptedOperations ops_;
    FakeClock clock_{0};
    FlashLock lock_{dir_.file("flash.lock")};
    FlashLock other_copy_{dir_.file("flash.lock")};
    JobControl jobs_{host_, ops_, settings_, utility_, clock_, JobMode{}, &lock_};
    DeviceJob job_;
};

TEST_F(WorkerFlashLock, IsHeldWhileTheControllerIsWorkedOnAndGivenBackAfter) {
    bool other_copy_could_lock = true;
    ops_.on_run = [&](const std::string&, int) { other_copy_could_lock = other_copy_.TryAcquire(); };
    EXPECT_EQ(jobs_.DeviceThread(job_, {}), kStatusOk);
    EXPECT_FALSE(other_copy_could_lock);
    EXPECT_FALSE(lock_.held());
    EXPECT_TRUE(other_copy_.TryAcquire());
}

TEST_F(WorkerFlashLock, WaitsWhileAnotherCopyHoldsIt) {
    ASSERT_TRUE(other_copy_.TryAcquire());
    auto worker = std::async(std::launch::async, [&] { return jobs_.DeviceThread(job_, {}); });
    EXPECT_EQ(worker.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(ops_.calls, 0);
    other_copy_.Release();
    EXPECT_EQ(worker.get(), kStatusOk);
    EXPECT_EQ(utility_.record(0).result_ok, 1);
}

TEST_F(WorkerFlashLock, GivesUpOnAStopRequestOrAfterTheJobLimit) {
    ASSERT_TRUE(other_copy_.TryAcquire());
    std::stop_source stop;
    stop.request_stop();
    // The job lock is taken before the stop is noticed; either way nothing runs.
    EXPECT_EQ(jobs_.DeviceThread(job_, stop.get_token()), kStatusTimeout);

    clock_.set_real_sleep_us(0);
    DeviceJob second;
    EXPECT_EQ(jobs_.DeviceThread(second, {}), kStatusFail);
    ASSERT_FALSE(host_.Lines().empty());
    EXPECT_EQ(host_.Lines().back(), "Device [0]: the flash stays in use by another copy of the program, Fail!!!");
    EXPECT_EQ(ops_.calls, 0);
    EXPECT_EQ(utility_.record(0).result_ok, 0);
}

}  // namespace
