// The job threads against a recording host and scripted device operations, with
// the controllers of a simulated machine found by the real scan.
#include "ops/job_control.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "common/fake_clock.h"
#include "common/string_printf.h"
#include "tests/ops/auto_job_mode.h"
#include "tests/ops/job_test_support.h"
#include "tests/support/sim_machine_dir.h"

namespace {

using zeq::test::AutoMode;

using namespace zeq;
using test::RecordingHost;
using test::ScriptedOperations;

// Controllers on buses 1..n; slot i has subsystem IDs 1D42/2A0i.
std::string Machine(int n) {
    std::string json = R"({ "controllers": [)";
    for (int i = 0; i < n; ++i) {
        json +=
            std::string(i ? "," : "") + R"({ "bus": )" + std::to_string(i + 1) +
            R"(, "device": 0, "function": 0, "device_id": "0x0742", "subsystem_vendor_id": "0xABCD",
                   "subsystem_id": "0x123)" +
            std::to_string(i) + R"(" })";
    }
    return json + "] }";
}

class Jobs : public testing::Test {
  protected:
    void Use(int controllers, JobMode mode = {}) {
        machine_.WriteMachine(Machine(controllers));
        DriverIo().UnloadZeqIODriver();
        ASSERT_NE(DriverIo().LoadZeqIODriver(), 0u);
        host_.on_list_controllers = [this] {
            utility_.ScanPciBus();
            for (int s = 0; s < utility_.controller_count(); ++s)
                settings_.device_select[static_cast<size_t>(s)] = 1;
        };
        host_.settings = &settings_;
        clock_.set_real_sleep_us(2000);
        jobs_ = std::make_unique<JobControl>(host_, ops_, utility_, clock_, std::move(mode));
        host_.ListControllers();
        for (int s = 0; s < controllers; ++s)
            utility_.record(s).fw_version = "120900_00_00_0" + std::to_string(s);
    }
    void TearDown() override {
        jobs_.reset();
        DriverIo().UnloadZeqIODriver();
    }

    test::SimMachineDir machine_{"{}"};
    test::TempDir program_dir_;
    CUtility utility_{DriverIo(), program_dir_.path()};
    CIni settings_;
    RecordingHost host_;
    ScriptedOperations ops_;
    FakeClock clock_{0};
    std::unique_ptr<JobControl> jobs_;
};

TEST_F(Jobs, WithoutControllersTheJobSaysSoAndStartsNoWorker) {
    Use(0, AutoMode());
    EXPECT_EQ(jobs_->ChildThread(settings_), kStatusNoController);
    EXPECT_EQ(host_.Lines(),
              (std::vector<std::string>{"Message:", "ZEQ742X/R SATA Controller is not ready"}));
    EXPECT_TRUE(host_.progress_failed);
    EXPECT_EQ(host_.box_texts, std::vector<std::string>{"NO ZEQ742X/R SATA Controller Device"});
    EXPECT_EQ(ops_.calls, 0);
}

TEST_F(Jobs, AnUnselectedControllerIsNamedAndFailsTheResultPicture) {
    Use(2);
    settings_.device_select = {1, 0, 0, 0};
    settings_.fw_update_enable = 1;
    settings_.update_rom = 1;
    settings_.Show_result_PIC = 1;
    EXPECT_EQ(jobs_->JobThread(settings_), kStatusOk);
    EXPECT_EQ(host_.Lines(),
              (std::vector<std::string>{
                  "Message:", "The 02 device doesn't do anything",
                  "FAIL: Controller 1 (PCI bus 02, device 00, function 00): not selected"}));
    EXPECT_EQ(host_.device_marks,
              (std::array<std::string, 4>{}));  // an unchecked box says so itself
    EXPECT_EQ(utility_.record(0).result_ok, 1);
    EXPECT_EQ(utility_.record(1).result_ok, 0);
    EXPECT_EQ(host_.pictures, std::vector<std::string>{"FAIL"});
    EXPECT_EQ(host_.unlocks, 1);
    EXPECT_TRUE(host_.finish_codes.empty());  // the dialog stays open
}

TEST_F(Jobs, TheLastOperationDecidesAndControllersAreWorkedOneAtATime) {
    Use(3);
    settings_.save_fw_image = 1;
    settings_.fw_update_enable = 1;
    settings_.erase_all_content_of_spi_flash_rom_only = 1;
    settings_.update_rom = 1;
    settings_.fw_check_enable = 1;
    ops_.read = {kStatusFail, kStatusOk, kStatusOk, kStatusOk};  // a failed save, then a pass
    ops_.check = {kStatusOk, kStatusDifferent, kStatusOk, kStatusOk};
    settings_.savelog_enable = 1;
    EXPECT_EQ(jobs_->JobThread(settings_), kStatusOk);
    EXPECT_EQ(utility_.record(0).result_ok, 1);
    EXPECT_EQ(utility_.record(1).result_ok, 0);
    EXPECT_EQ(utility_.record(2).result_ok, 1);
    EXPECT_EQ(ops_.max_running, 1);
    EXPECT_EQ(host_.log_writes, 1);
    // Within one controller: save, erase, update, check.
    std::vector<std::string> slot0;
    for (const auto& entry : ops_.log) {
        if (entry.back() == '0') slot0.push_back(entry);
    }
    EXPECT_EQ(slot0, (std::vector<std::string>{"read 0", "erase 0", "update 0", "check 0"}));
}

TEST_F(Jobs, InAutoModeAFailedUpdateTurnsTheBarRedAndAPassLeavesItFull) {
    struct Case {
        Status update1;
        bool failed;
    };
    for (const Case c :
         {Case{kStatusOk, false}, Case{kStatusDifferent, true}, Case{kStatusFail, true}}) {
        Use(2, AutoMode());
        settings_.fw_update_enable = 1;
        settings_.update_rom = 1;
        ops_.update = {kStatusOk, c.update1, kStatusOk, kStatusOk};
        host_.progress_failed = false;
        EXPECT_EQ(jobs_->ChildThread(settings_), kStatusOk);
        EXPECT_EQ(host_.progress_failed, c.failed) << "update of slot 1 returned " << c.update1;
        EXPECT_TRUE(host_.progress_full);
    }
}

TEST_F(Jobs, SelectedControllersWithNothingToDoPass) {
    Use(2);
    EXPECT_EQ(jobs_->JobThread(settings_), kStatusOk);
    EXPECT_EQ(ops_.calls, 0);
    EXPECT_EQ(utility_.record(0).result_ok, 1);
    EXPECT_EQ(utility_.record(1).result_ok, 1);
}

// Which controller /I and /L refuse is RunPlan's table; here, what a refusal says.
struct RestrictionCase {
    const char* name;
    bool by_subsys;
    const char* filter;
    const char* slot0_version;
    std::array<uint8_t, 2> result_ok;
    const char* message;  // the auto-mode line for a refused controller, or ""
};

class Restrictions : public Jobs, public testing::WithParamInterface<RestrictionCase> {};

TEST_P(Restrictions, DecideWhichControllersAreUpdated) {
    const RestrictionCase& c = GetParam();
    JobMode mode = AutoMode();
    (c.by_subsys ? mode.restrict_subsys : mode.restrict_version) = true;
    (c.by_subsys ? mode.subsys_filter : mode.version_filter) = c.filter;
    Use(2, mode);
    utility_.record(0).fw_version = c.slot0_version;
    settings_.fw_update_enable = 1;
    settings_.update_rom = 1;
    EXPECT_EQ(jobs_->ChildThread(settings_), kStatusOk);
    EXPECT_EQ(utility_.record(0).result_ok, c.result_ok[0]);
    EXPECT_EQ(utility_.record(1).result_ok, c.result_ok[1]);
    const auto lines = host_.Lines();
    if (*c.message) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.message), lines.end());
    } else {
        EXPECT_EQ(lines.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Restrictions,
    testing::Values(
        RestrictionCase{
            "SubsysMatchesIgnoringCase",
            true,
            "abcd/1230",
            "x",
            {1, 0},
            "Your Host Device [1]of SSID SVID is not matched, Firmware Upgrade Failed!!!"},
        RestrictionCase{
            "VersionMismatchRefused",
            false,
            "120900_00_00_01",
            "120900_00_00_00",
            {0, 1},
            "Your Host Device [0] of FW version is not matched, Firmware Upgrade Failed!!!"}),
    [](const testing::TestParamInfo<RestrictionCase>& p) { return std::string(p.param.name); });

TEST_F(Jobs, AStuckWorkerIsStoppedAtTheLimitAndALaterJobPasses) {
    Use(2, AutoMode());
    settings_.fw_update_enable = 1;
    settings_.update_rom = 1;
    // Both would hang; JobLock goes in slot order, so the first hangs and the second
    // waits for its turn.
    ops_.hang = {true, true, false, false};
    const uint64_t start = clock_.peek_ms();
    EXPECT_EQ(jobs_->ChildThread(settings_), kStatusTimeout);
    EXPECT_GT(clock_.peek_ms() - start, kJobLimitSeconds * 1000);
    EXPECT_TRUE(host_.progress_failed);
    EXPECT_EQ(utility_.record(0).result_ok, 0);
    EXPECT_EQ(utility_.record(1).result_ok, 0);
    // The one still waiting for JobLock was stopped too, before it reached its flash.
    EXPECT_EQ(ops_.Log(), std::vector<std::string>{"hang 0"});

    ops_.hang = {};
    host_.progress_failed = false;
    EXPECT_EQ(jobs_->ChildThread(settings_), kStatusOk);
    EXPECT_EQ(utility_.record(0).result_ok, 1);
    EXPECT_EQ(utility_.record(1).result_ok, 1);
}

// A serial number scanned a few seconds before the limit starts a chip's write that
// the limit then overtakes: the write runs to its end and counts, the job waits for
// it and ends with the time-out, and no further controller is started.
TEST_F(Jobs, AChipWrittenWhenTheLimitComesIsFinishedAndTheRunEndsByTheTimeOut) {
    FlashWriteGate gate;
    Use(2, AutoMode());
    jobs_ = std::make_unique<JobControl>(host_, ops_, utility_, clock_, AutoMode(), nullptr, &gate);
    settings_.fw_update_enable = 1;
    settings_.update_rom = 1;
    bool stop_seen_while_writing = false;
    std::atomic<bool> writing_started{false};
    const uint64_t start = clock_.peek_ms();
    ops_.update_body = [&](int slot, const std::stop_token& stop) {
        // The operator scans at +197 s (fake time passes as the job polls).
        while (clock_.peek_ms() - start < 197'000 && !stop.stop_requested()) clock_.sleep_ms(100);
        // The gate as a chip's write scope uses it (the write's own SPI context is
        // the flash write window test's).
        if (!gate.Enter(slot, stop)) return kStatusFail;
        writing_started = true;
        // Erase, program and verify take ten seconds, past the limit.
        const uint64_t begun = clock_.peek_ms();
        while (clock_.peek_ms() - begun < 10'000) {
            stop_seen_while_writing = stop_seen_while_writing || stop.stop_requested();
            clock_.sleep_ms(100);
        }
        gate.Leave();
        return kStatusOk;
    };
    EXPECT_EQ(jobs_->ChildThread(settings_), kStatusTimeout);
    EXPECT_TRUE(writing_started);
    EXPECT_TRUE(stop_seen_while_writing);
    EXPECT_EQ(utility_.record(0).result_ok, 1);
    EXPECT_EQ(utility_.record(1).result_ok, 0);
    EXPECT_EQ(jobs_->workers_left_behind(), 0);
    EXPECT_EQ(ops_.Log(), std::vector<std::string>{"update 0"});
    EXPECT_EQ(gate.writing_slot(), -1);
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// What each end decides is RunEnd's table; here, that a run's end carries it out.
struct JobEndCase {
    const char* name;
    bool restart_flag;  // /F
    bool silent;
    Status slot1_update;
    bool slot1_hangs;  // until the time limit stops it
    Status exit_code;
    std::vector<bool> restarts;
};

class AutoRunEnd : public Jobs, public testing::WithParamInterface<JobEndCase> {};

TEST_P(AutoRunEnd, SetsTheExitCodeAndTheRestart) {
    const JobEndCase& c = GetParam();
    Use(2, AutoMode(c.silent, c.restart_flag));
    settings_.fw_update_enable = 1;
    settings_.update_rom = 1;
    settings_.load_fw = "/images/fw.rom";
    ops_.update = {kStatusOk, c.slot1_update, kStatusOk, kStatusOk};
    ops_.hang = {false, c.slot1_hangs, false, false};
    jobs_->JobThread(settings_);
    EXPECT_EQ(host_.checked_images, std::vector<std::string>{"/images/fw.rom"});
    EXPECT_EQ(host_.finish_codes, std::vector<Status>{c.exit_code});
    EXPECT_EQ(host_.restarts, c.restarts);
    // The operator (standard error, when headless) is told of a time-out.
    EXPECT_EQ(HasLine(host_.Lines(), "Time Out: the job did not end within 200 seconds, Fail!!!"),
              c.slot1_hangs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoRunEnd,
    testing::Values(
        JobEndCase{"AllPass", false, false, kStatusOk, false, kStatusOk, {}},
        JobEndCase{
            "OneFailsWithoutRestartOption", false, false, kStatusDifferent, false, kStatusFail, {}},
        JobEndCase{"RestartAfterAllPass", true, false, kStatusOk, false, kStatusOk, {false}},
        // The time-out's own status, not the -1 of the controller it left unfinished.
        JobEndCase{"TimeOutKeepsItsStatus", false, false, kStatusOk, true, kStatusTimeout, {}},
        JobEndCase{"TimeOutKeepsItsStatusWithRestartOption",
                   true,
                   true,
                   kStatusOk,
                   true,
                   kStatusTimeout,
                   {}}),
    [](const testing::TestParamInfo<JobEndCase>& p) { return std::string(p.param.name); });

TEST_F(Jobs, AnUnusableImageEndsTheAutoRunWithTheChecksStatus) {
    Use(1, AutoMode());
    host_.image_status = kStatusInvalid;
    jobs_->JobThread(settings_);
    EXPECT_EQ(host_.finish_codes, std::vector<Status>{kStatusInvalid});
    EXPECT_TRUE(host_.progress_failed);
    EXPECT_EQ(ops_.calls, 0);
}

TEST_F(Jobs, TheRebootQuestionIsAskedOnlyWhenNotSilent) {
    Use(1);
    settings_.fw_update_enable = 1;
    settings_.update_rom = 1;
    settings_.Show_reset_MSG = 1;
    host_.answer_yes = true;
    jobs_->JobThread(settings_);
    EXPECT_EQ(host_.box_texts, std::vector<std::string>{
                                   "Please reboot the system to make the new settings validate."});
    EXPECT_EQ(host_.restarts, std::vector<bool>{false});
}

TEST_F(Jobs, StartupInAutoModeFindsTheUpperCaseImageAndStartsTheJob) {
    Use(1, AutoMode());
    settings_.fw_update_enable = 1;
    test::WriteFileBytes(program_dir_.file("IMAGE.ROM"), "x");
    test::WriteFileBytes(program_dir_.file("other.Rom"), "x");
    EXPECT_EQ(jobs_->StartupThread(), kStatusOk);
    jobs_->JoinThreads();
    // The run's own settings name the image found and update with it; the record the
    // run started from is left as it was.
    EXPECT_EQ(host_.checked_images, std::vector<std::string>{program_dir_.file("IMAGE.ROM")});
    EXPECT_EQ(ops_.Log(), std::vector<std::string>{"update 0"});
    EXPECT_EQ(settings_.load_fw.str(), "");
    EXPECT_EQ(settings_.update_rom, 0);
    EXPECT_EQ(host_.finish_codes, std::vector<Status>{kStatusOk});
}

TEST_F(Jobs, StartupInAutoModeWithoutAnImageEndsWithFileError) {
    Use(1, AutoMode());
    test::WriteFileBytes(program_dir_.file("image.Rom"), "x");
    EXPECT_EQ(jobs_->StartupThread(), kStatusFileError);
    EXPECT_EQ(host_.box_texts, std::vector<std::string>{"Error: Can't Find Firmware file !"});
    EXPECT_EQ(host_.finish_codes, std::vector<Status>{kStatusFileError});
}

TEST_F(Jobs, StartupOutsideAutoModeListsAndEnablesTheControls) {
    Use(1);
    host_.list_calls = 0;
    EXPECT_EQ(jobs_->StartupThread(), kStatusOk);
    EXPECT_EQ(host_.list_calls, 1);
    EXPECT_EQ(host_.startup_controls, (std::vector<bool>{false, true}));
}

TEST_F(Jobs, AWorkerThatIgnoresItsStopIsLeftBehindAndTheJobStillLogsAndEnds) {
    Use(2, AutoMode());
    settings_.fw_update_enable = 1;
    settings_.update_rom = 1;
    settings_.savelog_enable = 1;
    ops_.stubborn = {true, false, false, false};
    auto job = std::async(std::launch::async, [&] { return jobs_->JobThread(settings_); });
    const bool ended = job.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!ended)
        ops_.Release();  // lets a job that waits without bound end, so the test fails instead of
                         // hanging
    ASSERT_TRUE(ended);
    EXPECT_EQ(job.get(), kStatusTimeout);
    EXPECT_EQ(host_.log_writes, 1);
    EXPECT_EQ(host_.finish_codes, std::vector<Status>{kStatusTimeout});
    EXPECT_EQ(jobs_->workers_left_behind(), 1);
    EXPECT_TRUE(HasLine(host_.Lines(),
                        "Device [0] did not stop when asked; the job ends without waiting for it"));
    EXPECT_EQ(utility_.record(0).result_ok, 0);

    // When it does return, it gives JobLock back and leaves the next job alone.
    ops_.Release();
    ops_.stubborn = {};
    EXPECT_EQ(jobs_->ChildThread(settings_), kStatusOk);
    EXPECT_EQ(utility_.record(0).result_ok, 1);
    EXPECT_EQ(utility_.record(1).result_ok, 1);
    EXPECT_EQ(jobs_->workers_left_behind(), 0);
}

// The fake clock, except that the pause after a controller's result (500 ms) lasts
// long enough in fake time for the job's stop window to close during it.
class SlowPauseClock final : public Clock {
  public:
    explicit SlowPauseClock(FakeClock& fake) : fake_(fake) {}
    uint64_t now_ms() override { return fake_.now_ms(); }
    void sleep_ms(uint32_t ms) override { fake_.sleep_ms(ms); }
    LocalTime local_time() override { return fake_.local_time(); }
    void hardware_pause_ms(uint32_t ms) override {
        if (ms != 500) return fake_.sleep_ms(ms);
        const uint64_t end = fake_.peek_ms() + 2 * kWorkerLeaveLimitMs;
        while (fake_.peek_ms() < end) {
            fake_.advance(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

  private:
    FakeClock& fake_;
};

// A chip whose verify ends just as the stop comes (a closed terminal) passes; its
// worker, which only pauses before the next controller when the stop window closes,
// is joined and its PASS stands, never reported as not stopping.
TEST_F(Jobs, AWorkerWhoseResultIsDecidedWhenTheStopWindowClosesIsJoinedNotLeftBehind) {
    Use(1);
    SlowPauseClock clock(clock_);
    jobs_ = std::make_unique<JobControl>(host_, ops_, utility_, clock, JobMode{});
    settings_.fw_update_enable = 1;
    settings_.update_rom = 1;
    ops_.update_body = [](int, const std::stop_token& stop) {
        while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return kStatusOk;
    };
    auto run = std::async(std::launch::async, [this] { return jobs_->JobThread(settings_); });
    while (ops_.Log().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    jobs_->Interrupt();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    run.get();

    EXPECT_FALSE(HasLine(
        host_.Lines(), "Device [0] did not stop when asked; the job ends without waiting for it"));
    EXPECT_EQ(jobs_->workers_left_behind(), 0);
    EXPECT_EQ(jobs_->outcome(0), ControllerOutcome::kPassed);
    EXPECT_EQ(utility_.record(0).result_ok, 1);
    jobs_.reset();  // before the clock it uses
}

enum class SettingsFile { kMissing, kReadOnly, kLoaded };

struct IdleCase {
    const char* name;
    SettingsFile file;
    uint8_t fw_update_enable;
    uint8_t fw_check_enable;
    Status exit_code;
    const char* reason;  // the line that says why, "" when there is something to do
};

class AutoRunWithNothingToDo : public Jobs, public testing::WithParamInterface<IdleCase> {};

TEST_P(AutoRunWithNothingToDo, FailsAndSaysWhichFileAndSetting) {
    const IdleCase& c = GetParam();
    Use(2, AutoMode());
    const std::string ini = program_dir_.file("742XRTORVELIN.ini");
    if (c.file != SettingsFile::kMissing) test::WriteFileBytes(ini, "[version]\r\nver=24\r\n");
    if (c.file == SettingsFile::kReadOnly) ::chmod(ini.c_str(), 0444);
    settings_.ini_file_path = ini;
    settings_.update_rom = 1;  // set by the start-up thread in auto mode
    settings_.fw_update_enable = c.fw_update_enable;
    settings_.fw_check_enable = c.fw_check_enable;
    jobs_->JobThread(settings_);
    EXPECT_EQ(host_.finish_codes, std::vector<Status>{c.exit_code});
    const auto lines = host_.Lines();
    if (*c.reason) {
        EXPECT_EQ(lines.back(), StringPrintf(c.reason, ini.c_str()));
    } else {
        EXPECT_EQ(lines.back().find("Nothing to do"), std::string::npos) << lines.back();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoRunWithNothingToDo,
    testing::Values(
        IdleCase{
            "NoSettingsFile", SettingsFile::kMissing, 0, 0, kStatusFail,
            "Nothing to do: the settings file %s does not exist, so fw_update_enable is not 1"},
        IdleCase{
            "ReadOnlySettingsFile", SettingsFile::kReadOnly, 0, 0, kStatusFail,
            "Nothing to do: the settings file %s was not loaded (it must be a regular file that "
            "may be read "
            "and written: not read-only, nor in a read-only folder), so fw_update_enable is not 1"},
        IdleCase{"UpdateNotEnabled", SettingsFile::kLoaded, 0, 0, kStatusFail,
                 "Nothing to do: fw_update_enable is not 1 (nor fw_check_enable) in the settings "
                 "file %s"},
        IdleCase{"ACheckIsSomethingToDo", SettingsFile::kLoaded, 0, 1, kStatusOk, ""},
        IdleCase{"AnUpdateIsSomethingToDo", SettingsFile::kMissing, 1, 0, kStatusOk, ""}),
    [](const testing::TestParamInfo<IdleCase>& p) { return std::string(p.param.name); });

TEST_F(Jobs, AnExceptionInTheStartupOrJobThreadStillEndsAnAutomaticRun) {
    Use(1, AutoMode());
    host_.on_list_controllers = [] { throw std::runtime_error("out of memory"); };
    EXPECT_EQ(jobs_->StartupThread(), kStatusFail);
    EXPECT_EQ(host_.finish_codes, std::vector<Status>{kStatusFail});

    host_.finish_codes.clear();
    host_.throw_on_image_check = true;
    EXPECT_EQ(jobs_->JobThread(settings_), kStatusFail);
    EXPECT_EQ(host_.finish_codes, std::vector<Status>{kStatusFail});
}

}  // namespace

namespace {

// A run over four controllers that ends with some failed: the message area's last line
// names each failed one (slot, PCI place, what failed) and its device box says FAIL
// until the next run, whose start clears every mark.
struct FailureCase {
    const char* name;
    JobMode mode;
    std::array<Status, 4> read, erase, update, check;
    bool save, erase_on, check_on, update_on;
    const char* last_line;  // "" when every controller passed
    std::array<std::string, 4> marks;
};

class FailedControllers : public Jobs, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedControllers, AreNamedInTheLastLineAndMarkedOnTheirBoxes) {
    const FailureCase& c = GetParam();
    Use(4, c.mode);
    settings_.fw_update_enable = 1;
    settings_.update_rom = c.update_on ? 1 : 0;
    settings_.save_fw_image = c.save ? 1 : 0;
    settings_.erase_all_content_of_spi_flash_rom_only = c.erase_on ? 1 : 0;
    settings_.fw_check_enable = c.check_on ? 1 : 0;
    host_.device_marks = {"stale", "stale", "stale", "stale"};  // a previous run's marks
    ops_.read = c.read;
    ops_.erase = c.erase;
    ops_.update = c.update;
    ops_.check = c.check;
    jobs_->JobThread(settings_);
    const auto lines = host_.Lines();
    if (*c.last_line) {
        EXPECT_EQ(lines.back(), c.last_line);
    } else {
        EXPECT_EQ(lines.back().rfind("FAIL:", 0), std::string::npos) << lines.back();
    }
    EXPECT_EQ(host_.device_marks, c.marks);
    EXPECT_TRUE(host_.console_lines.empty());  // nothing was left unstarted
}

JobMode Restricted(const char* subsys) {
    JobMode mode;
    mode.restrict_subsys = true;
    mode.subsys_filter = subsys;
    return mode;
}

constexpr Status kOk = kStatusOk, kFail = kStatusFail;

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedControllers,
    testing::Values(
        FailureCase{"FirstOfFour",
                    {},
                    {},
                    {},
                    {kFail, kOk, kOk, kOk},
                    {},
                    false,
                    false,
                    false,
                    true,
                    "FAIL: Controller 0 (PCI bus 01, device 00, function 00): update failed",
                    {"FAIL", "", "", ""}},
        FailureCase{"LastOfFourByItsCheck",
                    {},
                    {},
                    {},
                    {},
                    {kOk, kOk, kOk, kStatusDifferent},
                    false,
                    false,
                    true,
                    true,
                    "FAIL: Controller 3 (PCI bus 04, device 00, function 00): check failed",
                    {"", "", "", "FAIL"}},
        FailureCase{"ByTheLastOperationRun",
                    {},
                    {kOk, kOk, kFail, kOk},
                    {kOk, kFail, kOk, kOk},
                    {kOk, kOk, kOk, kFail},
                    {},
                    true,
                    true,
                    false,
                    true,
                    // Slot 2's failed save is followed by a passing erase and update: it
                    // passes. Slot 1's failed erase is followed by a passing update: so does it.
                    "FAIL: Controller 3 (PCI bus 04, device 00, function 00): update failed",
                    {"", "", "", "FAIL"}},
        FailureCase{"ByItsErase",
                    {},
                    {},
                    {kOk, kFail, kOk, kOk},
                    {},
                    {},
                    false,
                    true,
                    false,
                    false,
                    "FAIL: Controller 1 (PCI bus 02, device 00, function 00): erase failed",
                    {"", "FAIL", "", ""}},
        FailureCase{"RefusedBySubsystemIds",
                    Restricted("abcd/1232"),
                    {},
                    {},
                    {},
                    {},
                    false,
                    false,
                    false,
                    true,
                    "FAIL: Controller 0 (PCI bus 01, device 00, function 00): refused, its SSID "
                    "SVID is not matched;"
                    " Controller 1 (PCI bus 02, device 00, function 00): refused, its SSID SVID is "
                    "not matched;"
                    " Controller 3 (PCI bus 04, device 00, function 00): refused, its SSID SVID is "
                    "not matched",
                    {"FAIL", "FAIL", "", "FAIL"}},
        FailureCase{
            "NoneFailed", {}, {}, {}, {}, {}, true, true, true, true, "", {"", "", "", ""}}),
    [](const testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

// A stop while the first controller works: the controllers it never started are
// named as not started on standard error and in the message area, and their boxes say
// so; the last line names all four.
TEST_F(Jobs, AStopNamesTheControllersItLeftUnstarted) {
    Use(4);
    settings_.fw_update_enable = 1;
    settings_.update_rom = 1;
    settings_.savelog_enable = 1;
    ops_.hang = {true, false, false, false};
    auto run = std::async(std::launch::async, [this] { return jobs_->JobThread(settings_); });
    while (ops_.Log().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    jobs_->Interrupt();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    run.get();
    EXPECT_EQ(ops_.Log(), std::vector<std::string>{"hang 0"});
    const std::vector<std::string> not_started = {
        "Controller 1 (PCI bus 02, device 00, function 00): not started, the run was stopped "
        "before it",
        "Controller 2 (PCI bus 03, device 00, function 00): not started, the run was stopped "
        "before it",
        "Controller 3 (PCI bus 04, device 00, function 00): not started, the run was stopped "
        "before it"};
    EXPECT_EQ(host_.console_lines, not_started);
    const auto lines = host_.Lines();
    for (const std::string& line : not_started) EXPECT_TRUE(HasLine(lines, line)) << line;
    EXPECT_EQ(lines.back(),
              "FAIL: Controller 0 (PCI bus 01, device 00, function 00): update failed;"
              " Controller 1 (PCI bus 02, device 00, function 00): not started;"
              " Controller 2 (PCI bus 03, device 00, function 00): not started;"
              " Controller 3 (PCI bus 04, device 00, function 00): not started");
    EXPECT_EQ(host_.device_marks,
              (std::array<std::string, 4>{"FAIL", "not run", "not run", "not run"}));
    EXPECT_EQ(host_.log_writes, 1);  // their rows are written as every row is
}

}  // namespace
