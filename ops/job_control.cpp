#include "ops/job_control.h"

#include <exception>

#include "ops/firmware_file_search.h"
#include "ops/job_messages.h"
#include "ops/job_nothing_to_do.h"
#include "ops/run_end.h"
#include "ops/run_plan.h"
#include "ops/thread_priority.h"

namespace zeq {

JobControl::JobControl(JobHost& host, DeviceOperations& ops, CUtility& utility, Clock& clock,
                       JobMode mode, FlashLock* flash_lock, FlashWriteGate* write_gate)
    : host_(host),
      view_(host.view()),
      ops_(ops),
      utility_(utility),
      clock_(clock),
      mode_(std::move(mode)),
      flash_lock_(flash_lock),
      write_gate_(write_gate) {}

JobControl::~JobControl() {
    JoinThreads();
    run_.reset();  // waits for its workers, those left behind included
}

int JobControl::workers_left_behind() const {
    return run_ ? run_->WorkersLeftBehind() : 0;
}

void JobControl::WaitForWorkersLeftBehind() {
    if (run_) run_->WaitForWorkersLeftBehind();
}

void JobControl::JoinThreads() {
    if (startup_thread_.joinable() && startup_thread_.get_id() != std::this_thread::get_id())
        startup_thread_.join();
}

void JobControl::Interrupt() {
    interrupt_.request_stop();
}

std::shared_ptr<const CIni> JobControl::last_run_settings() const {
    std::lock_guard lock(published_mu_);
    return published_settings_;
}

void JobControl::StartStartupThread() {
    startup_thread_ = std::jthread([this] {
        SetCurrentThreadPriority(ThreadPriority::kHighest);
        StartupThread();
    });
}

Status JobControl::StartupThread() {
    try {
        view_.SetStartupControlsEnabled(false);
        host_.ListControllers();
        if (!mode_.auto_mode) {
            view_.SetStartupControlsEnabled(true);
            return kStatusOk;
        }
        // The run starts from the record as the listing left it (its device selection).
        CIni settings = host_.RunSettings();
        std::string path;
        Status found = FindFirmwareFile(utility_.program_directory(), "*.rom", path);
        if (found == kStatusFileError)
            found = FindFirmwareFile(utility_.program_directory(), "*.ROM", path);
        // The settings field holds 254 characters: a longer path is refused, never cut.
        if (found == kStatusFileError || path.size() > IniText::kMaxChars) {
            if (!mode_.silent_mode) view_.ShowError(kNoFirmwareFileText, kNoFirmwareFileCaption);
            host_.FinishJob(kStatusFileError);
            return kStatusFileError;
        }
        ForceAutomaticRunSettings(settings, path);
        // The automatic run's job runs on this thread: one owner from the scan to the end.
        JobThread(std::move(settings));
        return kStatusOk;
    } catch (const std::exception&) {
        view_.SetStartupControlsEnabled(true);
        // An automatic run has nobody to press a button: it ends here.
        if (mode_.auto_mode) host_.FinishJob(kStatusFail);
        return kStatusFail;
    }
}

Run& JobControl::NewRun(CIni settings) {
    run_.reset();
    run_ = std::make_unique<Run>(
        RunDeps{view_, ops_, utility_, clock_, job_lock_, write_gate_, flash_lock_}, mode_,
        std::move(settings), interrupt_.get_token());
    {
        std::lock_guard lock(published_mu_);
        published_settings_ = run_->shared_settings();
    }
    PublishOutcomes(*run_);
    return *run_;
}

void JobControl::PublishOutcomes(const Run& run) {
    for (int slot = 0; slot < kMaxControllers; ++slot)
        outcomes_[static_cast<size_t>(slot)] = run.outcome(slot);
}

Status JobControl::ChildThread(CIni settings) {
    Run& run = NewRun(std::move(settings));
    const Status status = run.RunWorkers();
    PublishOutcomes(run);
    return status;
}

Status JobControl::JobThread(CIni settings) {
    try {
        for (int slot = 0; slot < kMaxControllers; ++slot) {
            utility_.record(slot).result_ok = 0;
            utility_.record(slot).stamped_serial.clear();
            view_.MarkDeviceBox(slot, {});  // the last run's marks go
        }
        Run& run = NewRun(std::move(settings));
        if (mode_.auto_mode) {
            view_.StartProgressTimer();
            const Status checked = host_.CheckImageFile(run.settings());
            if (checked != kStatusOk) {
                view_.SetProgressFailed();
                host_.FinishJob(checked);
                return checked;
            }
        }
        const Status status = run.Execute();
        PublishOutcomes(run);
        EndRun(run, status);
        return status;
    } catch (const std::exception&) {
        if (run_) run_->ReleaseMachineLock();
        // A run that ends the program must end it, or it waits for ever.
        if (mode_.ends_program()) host_.FinishJob(kStatusFail);
        return kStatusFail;
    }
}

void JobControl::EndRun(Run& run, Status status) {
    const CIni& s = run.settings();
    const RunResult report = run.Report(status);
    const RunEndDecision end = DecideRunEnd(report, s, mode_);
    if (end.write_log) host_.WriteResultLog(s);
    run.ReportOutcomes(report.interrupted || status == kStatusTimeout);
    view_.UnlockRunControls();
    view_.KillProgressTimer();

    if (end.picture != ResultPicture::kNone)
        view_.ShowResultPicture(end.picture == ResultPicture::kPass);
    if (end.restart == RestartAction::kRestart) host_.RestartMachine(end.restart_silent);
    if (end.restart == RestartAction::kAsk && host_.AskToRestart()) host_.RestartMachine(false);
    if (end.say_nothing_to_do) view_.messages().AddMessage(NothingToDoReason(s));
    if (end.exit_status) host_.FinishJob(*end.exit_status);
    run.ReleaseMachineLock();
}

}  // namespace zeq
