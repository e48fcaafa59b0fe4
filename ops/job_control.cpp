#include "ops/job_control.h"

#include <strings.h>

#include <cstdio>
#include <exception>
#include <system_error>

#include "common/string_printf.h"
#include "common/trace.h"
#include "ops/firmware_file_search.h"
#include "ops/job_messages.h"
#include "ops/job_nothing_to_do.h"
#include "ops/run_exit_status.h"
#include "ops/thread_priority.h"
#include "ops/version_pattern.h"

namespace zeq {

JobControl::JobControl(JobHost& host, DeviceOperations& ops, CIni& settings, CUtility& utility,
                       Clock& clock, JobMode mode, FlashLock* flash_lock,
                       FlashWriteGate* write_gate)
    : host_(host),
      ops_(ops),
      settings_(settings),
      utility_(utility),
      clock_(clock),
      mode_(std::move(mode)),
      flash_lock_(flash_lock),
      write_gate_(write_gate) {}

JobControl::~JobControl() {
    JoinThreads();
    // A jthread asks its worker to stop and joins it when destroyed.
    for (auto& w : workers_) w.thread = {};
    left_behind_.clear();
}

int JobControl::workers_left_behind() const {
    int running = 0;
    for (const Worker& w : left_behind_) running += w.job->left.load() == 0 ? 1 : 0;
    return running;
}

void JobControl::JoinWorkers() {
    for (auto& w : workers_) {
        if (w.thread.joinable()) w.thread.join();
    }
}

void JobControl::WaitForWorkersLeftBehind() {
    for (Worker& w : left_behind_) {
        if (w.thread.joinable()) w.thread.join();
    }
    left_behind_.clear();
}

void JobControl::StopUnfinishedWorkers(int count) {
    for (int slot = 0; slot < count; ++slot) {
        Worker& w = workers_[static_cast<size_t>(slot)];
        if (w.thread.joinable() && w.job->finished == 0) w.thread.request_stop();
    }
    const auto all_left = [&] {
        for (const Worker& w : workers_) {
            if (w.thread.joinable() && w.job->left == 0) return false;
        }
        return true;
    };
    // Polls the injected clock, so tests reach the limit without waiting. A chip whose
    // write has begun runs to the end of its verify (the stop request no longer reaches
    // it), however long that takes: its worker is waited for, never left behind.
    for (;;) {
        if (PollUntil(clock_, kWorkerLeaveLimitMs, {}, all_left, /*pause_ms=*/10) ==
            WaitResult::kReady)
            break;
        if (write_gate_ == nullptr || write_gate_->writing_slot() < 0) break;
    }
    for (int slot = 0; slot < kMaxControllers; ++slot) {
        Worker& w = workers_[static_cast<size_t>(slot)];
        if (!w.thread.joinable()) continue;
        if (w.job->left != 0) {
            w.thread.join();
            continue;
        }
        // It still runs (in an operation that ignores its stop request): it keeps its
        // own job record and may finish later; this job no longer waits for it.
        AddMessage(kWorkerLeftBehindFormat, slot);
        outcomes_[static_cast<size_t>(slot)] = ControllerOutcome::kRunning;
        left_behind_.push_back(std::move(w));
        w = Worker{};
    }
}

void JobControl::JoinThreads() {
    if (startup_thread_.joinable() && startup_thread_.get_id() != std::this_thread::get_id())
        startup_thread_.join();
}

void JobControl::Interrupt() {
    interrupt_.request_stop();
}

void JobControl::AddMessage(const char* format, int number) {
    char text[160];
    std::snprintf(text, sizeof text, format, number);
    host_.messages().AddMessage(text);
}

void JobControl::StartStartupThread() {
    startup_thread_ = std::jthread([this] {
        SetCurrentThreadPriority(ThreadPriority::kHighest);
        StartupThread();
    });
}

Status JobControl::StartupThread() {
    try {
        host_.SetStartupControlsEnabled(false);
        host_.ListControllers();
        if (!mode_.auto_mode) {
            host_.SetStartupControlsEnabled(true);
            return kStatusOk;
        }
        settings_.update_rom = 1;
        settings_.erase_all_content_of_spi_flash_rom_only = 0;
        std::string path;
        Status found = FindFirmwareFile(utility_.program_directory(), "*.rom", path);
        if (found == kStatusFileError)
            found = FindFirmwareFile(utility_.program_directory(), "*.ROM", path);
        // The settings field holds 254 characters: a longer path is refused, never cut.
        if (found == kStatusFileError || path.size() > IniText::kMaxChars) {
            if (!mode_.silent_mode) host_.ShowError(kNoFirmwareFileText, kNoFirmwareFileCaption);
            host_.FinishJob(kStatusFileError);
            return kStatusFileError;
        }
        settings_.load_fw = path;
        // The automatic run's job runs on this thread: one owner from the scan to the end.
        JobThread();
        return kStatusOk;
    } catch (const std::exception&) {
        host_.SetStartupControlsEnabled(true);
        // An automatic run has nobody to press a button: it ends here.
        if (mode_.auto_mode) host_.FinishJob(kStatusFail);
        return kStatusFail;
    }
}

bool JobControl::AnyControllerFailed() const {
    for (int slot = 0; slot < utility_.controller_count() && slot < kMaxControllers; ++slot) {
        if (utility_.record(slot).result_ok == 0) return true;
    }
    return false;
}

Status JobControl::JobThread() {
    job_finished_ = 0;
    workers_started_ = 0;
    Status status = kStatusFail;
    try {
        const RunSettings run = std::make_shared<const CIni>(settings_);
        const CIni& s = *run;
        for (int slot = 0; slot < kMaxControllers; ++slot) {
            utility_.record(slot).result_ok = 0;
            utility_.record(slot).stamped_serial.clear();
            outcomes_[static_cast<size_t>(slot)] = s.device_select[static_cast<size_t>(slot)] == 1
                                                       ? ControllerOutcome::kNotStarted
                                                       : ControllerOutcome::kNotSelected;
            host_.MarkDeviceBox(slot, {});  // the last run's marks go
        }
        if (mode_.auto_mode) {
            host_.StartProgressTimer();
            const Status checked = host_.CheckImageFile(s.load_fw.str());
            if (checked != kStatusOk) {
                host_.SetProgressFailed();
                job_finished_ = 1;
                host_.FinishJob(checked);
                return checked;
            }
        }
        // Held from the first controller to the end of the result log: a copy that starts
        // meanwhile waits for it before it ends this one, and never costs the run its log.
        // A program that ends after its run keeps it until the process is gone.
        const bool ends_program = mode_.auto_mode || mode_.silent_mode;
        struct RunLock {
            FlashLock* lock = nullptr;
            ~RunLock() {
                if (lock != nullptr) lock->Release();
            }
        } run_lock;
        WaitResult locked = WaitResult::kReady;
        if (flash_lock_ != nullptr) {
            locked = flash_lock_->Acquire(clock_, kJobLimitSeconds * 1000, interrupt_.get_token());
            if (locked == WaitResult::kReady && !ends_program) run_lock.lock = flash_lock_;
        }
        if (locked == WaitResult::kReady) {
            status = RunWorkers(run);
        } else if (locked == WaitResult::kTimedOut) {
            host_.messages().AddMessage(kFlashLockBusyText);
            status = kStatusTimeout;
        } else {
            status = kStatusOk;  // interrupted before the first controller
        }
        const bool interrupted = interrupt_.stop_requested();
        // A run interrupted before its first controller has nothing to log.
        if (s.savelog_enable == 1 && !(interrupted && workers_started_ == 0))
            host_.WriteResultLog();
        ReportOutcomes(interrupted || status == kStatusTimeout);

        job_finished_ = 1;
        host_.UnlockRunControls();
        host_.KillProgressTimer();

        bool checked_failures = ends_program;
        if (s.Show_result_PIC == 1 && !mode_.auto_mode) {
            checked_failures = true;
            host_.ShowResultPicture(status == kStatusOk && !AnyControllerFailed());
        }
        // An interrupted run asks nothing and restarts nothing: it ends.
        if (!interrupted && s.fw_update_enable == 1 &&
            (s.update_rom == 1 || s.register_table_only == 1)) {
            if (mode_.restart_after_update) {
                checked_failures = true;
                if (status == kStatusOk && !AnyControllerFailed())
                    host_.RestartMachine(mode_.silent_mode);
            } else if (s.Show_reset_MSG == 1 && !mode_.silent_mode) {
                if (host_.boxes().AskYesNo(kRebootQuestion)) host_.RestartMachine(false);
            }
        }
        RunOutcome outcome;
        outcome.job_status = status;
        outcome.interrupted = interrupted;
        outcome.controller_failed = checked_failures && AnyControllerFailed();
        outcome.controller_refused = checked_failures && refused_ > 0;
        // A run that changed nothing on any controller (no settings file, or it does
        // not enable an operation) did not do what it was started for.
        outcome.nothing_done = ends_program && !interrupted && operations_run_ == 0;
        if (outcome.nothing_done && status == kStatusOk && !outcome.controller_failed) {
            host_.messages().AddMessage(NothingToDoReason(s));
        }
        if (ends_program) host_.FinishJob(RunExitStatus(outcome));
        return status;
    } catch (const std::exception&) {
        job_finished_ = 1;
        // A run that ends the program must end it, or it waits for ever.
        if (mode_.auto_mode || mode_.silent_mode) host_.FinishJob(kStatusFail);
        return kStatusFail;
    }
}

void JobControl::ReportOutcomes(bool stopped) {
    const int count = std::min<int>(utility_.controller_count(), kMaxControllers);
    std::vector<ControllerResult> results;
    for (int slot = 0; slot < count; ++slot) {
        const ControllerRecord& record = utility_.record(slot);
        const ControllerOutcome outcome = outcomes_[static_cast<size_t>(slot)];
        results.push_back({.slot = slot,
                           .bus = record.bus,
                           .device = record.device,
                           .function = record.function,
                           .passed = record.result_ok == 1,
                           .outcome = outcome,
                           .serial = record.stamped_serial});
        if (record.result_ok == 1 || outcome == ControllerOutcome::kNotSelected) continue;
        if (stopped && outcome == ControllerOutcome::kNotStarted) {
            host_.AddMessageAndConsoleLine(
                StringPrintf(kNotStartedFormat, slot, record.bus, record.device, record.function));
            host_.MarkDeviceBox(slot, kDeviceBoxNotStarted);
        } else {
            host_.MarkDeviceBox(slot, kDeviceBoxFailed);
        }
    }
    // Last, so that it is the line in view when the run ends.
    const std::string failed = FailedControllersLine(results);
    if (!failed.empty()) host_.messages().AddMessage(failed);
}

Status JobControl::ChildThread() {
    return RunWorkers(std::make_shared<const CIni>(settings_));
}

Status JobControl::RunWorkers(const RunSettings& run) {
    host_.ResetMessages();
    const int count = std::min<int>(utility_.controller_count(), kMaxControllers);
    if (count == 0) {
        host_.KillProgressTimer();
        host_.messages().AddMessage(kNoControllerMessage);
        if (mode_.auto_mode) {
            host_.SetProgressFailed();
            if (!mode_.silent_mode) host_.boxes().ShowOk(kNoControllerBox);
        }
        return kStatusNoController;
    }
    operations_run_ = 0;
    refused_ = 0;
    workers_started_ = 0;
    bool worker_not_started = false;
    for (int slot = 0; slot < kMaxControllers; ++slot) {
        Worker& w = workers_[static_cast<size_t>(slot)];
        w.job = std::make_unique<DeviceJob>();
        w.job->selected = run->device_select[static_cast<size_t>(slot)] == 1 ? 1 : 0;
        w.job->outcome =
            w.job->selected ? ControllerOutcome::kNotStarted : ControllerOutcome::kNotSelected;
    }
    for (int slot = 0; slot < count; ++slot) {
        if (interrupt_.stop_requested()) break;  // no further controller starts
        Worker& w = workers_[static_cast<size_t>(slot)];
        DeviceJob& job = *w.job;
        if (!job.selected) {
            job.finished = 1;
            AddMessage(kNotSelectedFormat, slot + 1);
            continue;
        }
        job.index = static_cast<uint8_t>(slot);
        job.finished = 0;
        // The slot's turn at JobLock is entered before its worker starts, in slot
        // order, so the workers take the lock in slot order however they are scheduled.
        job_lock_.Enqueue(slot);
        // The worker keeps the run's settings alive, also if it is left behind. A thread
        // that cannot be had (no memory, the thread limit) fails this controller alone:
        // the workers already started finish their chips.
        try {
            w.thread = std::jthread([this, &job, run](std::stop_token stop) {
                SetCurrentThreadPriority(ThreadPriority::kTimeCritical);
                DeviceThread(job, *run, stop);
                job.left = 1;
            });
        } catch (const std::system_error&) {
            job_lock_.Withdraw(slot);  // nobody would take the turn: the next slots go on
            job.left = 1;
            job.finished = 1;
            AddMessage(kWorkerNotStartedFormat, slot + 1);
            worker_not_started = true;
            continue;
        } catch (...) {
            job_lock_.Withdraw(slot);
            throw;
        }
        ++workers_started_;
        clock_.hardware_pause_ms(100);
    }

    const auto all_finished = [&] {
        int done = 0;
        for (int slot = 0; slot < count; ++slot)
            done += workers_[static_cast<size_t>(slot)].job->finished.load();
        return done == count;
    };
    // "More than 200 seconds" after the last worker was started.
    const WaitResult waited = PollUntil(clock_, kJobLimitSeconds * 1000 + 1, interrupt_.get_token(),
                                        all_finished, /*pause_ms=*/300);
    if (waited == WaitResult::kReady) {
        JoinWorkers();
        GatherOutcomes(count);
        TraceLine("\r\n%s:%d:^ Thread Finish!!!\r\n", "CMy742BTORVELINDlg::ChildThread", __LINE__);
        if (mode_.auto_mode) host_.SetProgressFull();
        // A controller left out for want of a thread is a shortage, not a failed board.
        return worker_not_started ? kStatusNoMemory : kStatusOk;
    }
    if (waited == WaitResult::kTimedOut)
        AddMessage(kJobTimeOutFormat, static_cast<int>(kJobLimitSeconds));
    // Workers stop at their next poll and release the grant and JobLock on the way out;
    // the job waits only for that (and for a chip being written), not for ever.
    StopUnfinishedWorkers(count);
    GatherOutcomes(count);
    host_.KillProgressTimer();
    if (mode_.auto_mode) host_.SetProgressFailed();
    if (waited == WaitResult::kStopped) return kStatusOk;  // interrupted: the outcome says so
    TraceLine("\r\n%s:%d:^ Thread Time Out, Fail!!!\r\n", "CMy742BTORVELINDlg::ChildThread",
              __LINE__);
    return kStatusTimeout;
}

void JobControl::GatherOutcomes(int count) {
    for (int slot = 0; slot < count; ++slot) {
        const Worker& w = workers_[static_cast<size_t>(slot)];
        if (w.job)
            outcomes_[static_cast<size_t>(slot)] = w.job->outcome.load();  // else left behind
    }
}

Status JobControl::DeviceThread(DeviceJob& job, const CIni& run, std::stop_token stop) {
    // Stopped while waiting for its turn: it never started on its controller.
    if (!job_lock_.Acquire(job.index, stop)) return kStatusTimeout;
    Status status = kStatusOk;
    try {
        JobLockHold hold(job_lock_);
        if (stop.stop_requested()) return kStatusTimeout;
        job.outcome = ControllerOutcome::kRunning;
        bool ran_any = false;
        status = RunOperations(job, run, stop, ran_any);
        if (ran_any) ++operations_run_;
    } catch (const std::exception&) {
        // Out of memory and the like: the controller keeps its result flag clear and the
        // worker does not report itself finished, so the job ends by its time limit.
        return kStatusFail;
    }
    job.finished = 1;
    return status;
}

Status JobControl::RunOperations(DeviceJob& job, const CIni& run, const std::stop_token& stop,
                                 bool& ran_any) {
    const int i = job.index;
    ControllerRecord& record = utility_.record(i);
    const char* refusal = nullptr;
    if (run.fw_update_enable == 1) {
        if (mode_.restrict_subsys && ::strcasecmp((record.svid + "/" + record.ssid).c_str(),
                                                  mode_.subsys_filter.c_str()) != 0) {
            refusal = kSubsysMismatchFormat;
        } else if (mode_.restrict_version && ::strcasecmp(record.fw_version.c_str(), "NA") != 0 &&
                   CompareVersionPattern(mode_.version_filter, record.fw_version) != kStatusOk) {
            refusal = kVersionMismatchFormat;
        }
    }
    const bool save = run.save_fw_image == 1;
    const bool update_enabled = run.fw_update_enable == 1 && refusal == nullptr;
    const bool erase = update_enabled && run.erase_all_content_of_spi_flash_rom_only == 1;
    const bool update = update_enabled && (run.update_rom == 1 || run.register_table_only == 1);
    const bool check = refusal == nullptr && run.fw_check_enable == 1;
    ran_any = save || erase || update || check;

    Status status = kStatusOk;
    // The last operation run decides the controller's result, and so names its failure.
    ControllerOutcome failure = ControllerOutcome::kPassed;
    const auto run_op = [&](ControllerOutcome if_failed, Status result) {
        status = result;
        failure = if_failed;
    };
    if (save) run_op(ControllerOutcome::kSaveFailed, ops_.ReadSpiRom(i, stop));
    if (refusal != nullptr) {
        job.outcome = refusal == kSubsysMismatchFormat ? ControllerOutcome::kSubsysRefused
                                                       : ControllerOutcome::kVersionRefused;
        ++refused_;
        if (mode_.auto_mode) {
            host_.SetProgressFailed();
            AddMessage(refusal, i);
        }
        record.result_ok = 0;
        return status;
    }
    if (erase) run_op(ControllerOutcome::kEraseFailed, ops_.EraseSpiRom(i, stop));
    if (update)
        run_op(ControllerOutcome::kUpdateFailed,
               ops_.UpdateFirmware(i, UpdateMode::kUpdate, run, stop));
    if (check)
        run_op(ControllerOutcome::kCheckFailed,
               ops_.UpdateFirmware(i, UpdateMode::kCheck, run, stop));
    // A chip that was being written when the stop came ran to the end of its verify:
    // its status is its own.
    job.outcome = status != kStatusOk ? failure
                  : ran_any           ? ControllerOutcome::kPassed
                                      : ControllerOutcome::kNothingEnabled;
    if (status == kStatusOk) {
        record.result_ok = 1;
    } else if (mode_.auto_mode) {
        // The auto-mode bar is the operator's only verdict on screen: a controller
        // whose operation failed turns it red, as a refused one does.
        host_.SetProgressFailed();
    }
    clock_.hardware_pause_ms(500);
    return status;
}

}  // namespace zeq
