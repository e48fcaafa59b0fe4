#include "ops/run.h"

#include <cstdio>
#include <system_error>

#include "common/string_printf.h"
#include "common/trace.h"
#include "ops/job_messages.h"
#include "ops/run_failure_summary.h"
#include "ops/thread_priority.h"

namespace zeq {

// One per controller slot and run: what its worker reports.
struct DeviceJob {
    std::atomic<uint8_t> finished{0};  // its result is decided
    std::atomic<uint8_t> left{0};      // the worker's thread body has returned
    std::atomic<ControllerOutcome> outcome{ControllerOutcome::kNotStarted};
};

// Shared by the run and its worker threads: a worker left behind keeps it alive.
struct Run::State {
    State(RunDeps d, JobMode m, std::shared_ptr<const CIni> s, const RunPlan& p)
        : deps(d), mode(std::move(m)), settings(std::move(s)), plan(p) {}

    RunDeps deps;
    JobMode mode;
    std::shared_ptr<const CIni> settings;
    RunPlan plan;
    std::array<DeviceJob, kMaxControllers> jobs{};
    std::atomic<int> operations_run{0};  // controllers on which an operation ran
    std::atomic<int> refused{0};         // controllers refused by /I or /L
};

namespace {

void SayNumber(RunView& view, const char* format, int number) {
    char text[160];
    std::snprintf(text, sizeof text, format, number);
    view.messages().AddMessage(text);
}

// Runs the controller's operations; the caller holds JobLock.
void RunOperations(Run::State& st, int slot, const std::stop_token& stop) {
    DeviceJob& job = st.jobs[static_cast<size_t>(slot)];
    const SlotPlan& plan = st.plan.per_slot[static_cast<size_t>(slot)];
    const SlotOperations& todo = plan.operations;
    const CIni& run = *st.settings;
    ControllerRecord& record = st.deps.utility.record(slot);
    DeviceOperations& ops = st.deps.ops;
    if (todo.any()) ++st.operations_run;

    Status status = kStatusOk;
    // The last operation run decides the controller's result, and so names its failure.
    ControllerOutcome failure = ControllerOutcome::kPassed;
    const auto run_op = [&](ControllerOutcome if_failed, Status result) {
        status = result;
        failure = if_failed;
    };
    if (todo.save) run_op(ControllerOutcome::kSaveFailed, ops.ReadSpiRom(slot, stop));
    if (plan.refused()) {
        const bool by_subsys = plan.decision == SlotDecision::kSubsysRefused;
        job.outcome =
            by_subsys ? ControllerOutcome::kSubsysRefused : ControllerOutcome::kVersionRefused;
        ++st.refused;
        if (st.mode.auto_mode) {
            st.deps.view.SetProgressFailed();
            SayNumber(st.deps.view, by_subsys ? kSubsysMismatchFormat : kVersionMismatchFormat,
                      slot);
        }
        record.result_ok = 0;
        job.finished = 1;
        return;
    }
    if (todo.erase) run_op(ControllerOutcome::kEraseFailed, ops.EraseSpiRom(slot, stop));
    if (todo.update)
        run_op(ControllerOutcome::kUpdateFailed,
               ops.UpdateFirmware(slot, UpdateMode::kUpdate, run, stop));
    if (todo.check)
        run_op(ControllerOutcome::kCheckFailed,
               ops.UpdateFirmware(slot, UpdateMode::kCheck, run, stop));
    // A chip that was being written when the stop came ran to the end of its verify:
    // its status is its own.
    job.outcome = status != kStatusOk ? failure
                  : todo.any()        ? ControllerOutcome::kPassed
                                      : ControllerOutcome::kNothingEnabled;
    if (status == kStatusOk) {
        record.result_ok = 1;
    } else if (st.mode.auto_mode) {
        // The auto-mode bar is the operator's only verdict on screen: a controller
        // whose operation failed turns it red, as a refused one does.
        st.deps.view.SetProgressFailed();
    }
    // Its result is decided: what is left is the pause before the next controller, so
    // a stop that comes now finds a finished worker, not one to leave behind.
    job.finished = 1;
    st.deps.clock.hardware_pause_ms(500);
}

void DeviceThread(Run::State& st, int slot, const std::stop_token& stop) {
    DeviceJob& job = st.jobs[static_cast<size_t>(slot)];
    JobLock& lock = *st.deps.job_lock;
    // Stopped while waiting for its turn: it never started on its controller.
    if (!lock.Acquire(slot, stop)) return;
    try {
        JobLockHold hold(lock);
        if (stop.stop_requested()) return;
        job.outcome = ControllerOutcome::kRunning;
        RunOperations(st, slot, stop);
    } catch (const std::exception&) {
        // Out of memory and the like: the controller keeps its result flag clear and the
        // worker does not report itself finished, so the job ends by its time limit.
    }
}

}  // namespace

Run::Run(RunDeps deps, JobMode mode, CIni settings, const std::stop_token& interrupt)
    : deps_(deps) {
    auto frozen = std::make_shared<const CIni>(std::move(settings));
    const RunPlan plan = PlanRun(*frozen, mode, deps.utility.records());
    state_ = std::make_shared<State>(deps, std::move(mode), std::move(frozen), plan);
    for (size_t slot = 0; slot < kMaxControllers; ++slot) {
        const ControllerOutcome first = plan.per_slot[slot].selected()
                                            ? ControllerOutcome::kNotStarted
                                            : ControllerOutcome::kNotSelected;
        outcomes_[slot] = first;
        state_->jobs[slot].outcome = first;
    }
    interrupt_link_.emplace(interrupt, RequestStop{&interrupt_});
}

Run::~Run() {
    // A jthread asks its worker to stop and joins it when destroyed.
    for (auto& w : workers_) w = {};
    left_behind_.clear();
}

const CIni& Run::settings() const {
    return *state_->settings;
}

std::shared_ptr<const CIni> Run::shared_settings() const {
    return state_->settings;
}

const RunPlan& Run::plan() const {
    return state_->plan;
}

void Run::AddMessage(const char* format, int number) {
    SayNumber(deps_.view, format, number);
}

Status Run::Execute() {
    // Held from the first controller to the end of the result log: a copy that starts
    // meanwhile waits for it before it ends this one, and never costs the run its log.
    // A program that ends after its run keeps it until the process is gone.
    WaitResult locked = WaitResult::kReady;
    if (deps_.flash_lock != nullptr) {
        locked =
            deps_.flash_lock->Acquire(deps_.clock, kJobLimitSeconds * 1000, interrupt_.get_token());
        if (locked == WaitResult::kReady && !state_->mode.ends_program())
            machine_lock_ = FlashLockHold(deps_.flash_lock);
    }
    if (locked == WaitResult::kTimedOut) {
        deps_.view.messages().AddMessage(kFlashLockBusyText);
        return kStatusTimeout;
    }
    if (locked == WaitResult::kStopped) return kStatusOk;  // interrupted before the first one
    // The run's first erase or write takes the shutdown inhibitor (FlashWriteGate);
    // it is held across the run's boards and let go once its last chip is whole.
    struct InhibitorRelease {
        ShutdownInhibitor* inhibitor;
        ~InhibitorRelease() {
            if (inhibitor != nullptr) inhibitor->Release();
        }
    } release{deps_.write_gate != nullptr ? deps_.write_gate->inhibitor() : nullptr};
    return RunWorkers();
}

Status Run::RunWorkers() {
    RunView& view = deps_.view;
    view.ResetMessages();
    const int count = std::min<int>(deps_.utility.controller_count(), kMaxControllers);
    if (count == 0) {
        view.KillProgressTimer();
        view.messages().AddMessage(kNoControllerMessage);
        if (state_->mode.auto_mode) {
            view.SetProgressFailed();
            if (!state_->mode.silent_mode) view.boxes().ShowOk(kNoControllerBox);
        }
        return kStatusNoController;
    }
    bool worker_not_started = false;
    for (int slot = 0; slot < count; ++slot) {
        if (interrupt_.stop_requested()) break;  // no further controller starts
        DeviceJob& job = state_->jobs[static_cast<size_t>(slot)];
        if (!state_->plan.per_slot[static_cast<size_t>(slot)].selected()) {
            job.finished = 1;
            AddMessage(kNotSelectedFormat, slot + 1);
            continue;
        }
        // The slot's turn at JobLock is entered before its worker starts, in slot
        // order, so the workers take the lock in slot order however they are scheduled.
        deps_.job_lock->Enqueue(slot);
        // The worker keeps the run's state alive, also if it is left behind. A thread
        // that cannot be had (no memory, the thread limit) fails this controller alone:
        // the workers already started finish their chips.
        try {
            workers_[static_cast<size_t>(slot)] =
                std::jthread([state = state_, slot](std::stop_token stop) {
                    SetCurrentThreadPriority(ThreadPriority::kTimeCritical);
                    DeviceThread(*state, slot, stop);
                    state->jobs[static_cast<size_t>(slot)].left = 1;
                });
        } catch (const std::system_error&) {
            deps_.job_lock->Withdraw(slot);  // nobody would take the turn: the next slots go on
            job.left = 1;
            job.finished = 1;
            AddMessage(kWorkerNotStartedFormat, slot + 1);
            worker_not_started = true;
            continue;
        } catch (...) {
            deps_.job_lock->Withdraw(slot);
            throw;
        }
        ++workers_started_;
        deps_.clock.hardware_pause_ms(100);
    }

    const auto all_finished = [&] {
        int done = 0;
        for (int slot = 0; slot < count; ++slot)
            done += state_->jobs[static_cast<size_t>(slot)].finished.load();
        return done == count;
    };
    // "More than 200 seconds" after the last worker was started.
    const WaitResult waited = PollUntil(deps_.clock, kJobLimitSeconds * 1000 + 1,
                                        interrupt_.get_token(), all_finished, /*pause_ms=*/300);
    if (waited == WaitResult::kReady) {
        for (auto& w : workers_) {
            if (w.joinable()) w.join();
        }
        GatherOutcomes(count);
        TraceLine("\r\n%s:%d:^ Thread Finish!!!\r\n", "CMy742BTORVELINDlg::ChildThread", __LINE__);
        if (state_->mode.auto_mode) view.SetProgressFull();
        // A controller left out for want of a thread is a shortage, not a failed board.
        return worker_not_started ? kStatusNoMemory : kStatusOk;
    }
    if (waited == WaitResult::kTimedOut)
        AddMessage(kJobTimeOutFormat, static_cast<int>(kJobLimitSeconds));
    // Workers stop at their next poll and release the grant and JobLock on the way out;
    // the job waits only for that (and for a chip being written), not for ever.
    StopUnfinishedWorkers(count);
    GatherOutcomes(count);
    view.KillProgressTimer();
    if (state_->mode.auto_mode) view.SetProgressFailed();
    if (waited == WaitResult::kStopped) return kStatusOk;  // interrupted: the outcome says so
    TraceLine("\r\n%s:%d:^ Thread Time Out, Fail!!!\r\n", "CMy742BTORVELINDlg::ChildThread",
              __LINE__);
    return kStatusTimeout;
}

void Run::StopUnfinishedWorkers(int count) {
    for (int slot = 0; slot < count; ++slot) {
        std::jthread& w = workers_[static_cast<size_t>(slot)];
        if (w.joinable() && state_->jobs[static_cast<size_t>(slot)].finished == 0) w.request_stop();
    }
    const auto all_left = [&] {
        for (size_t slot = 0; slot < kMaxControllers; ++slot) {
            if (workers_[slot].joinable() && state_->jobs[slot].left == 0) return false;
        }
        return true;
    };
    // Polls the injected clock, so tests reach the limit without waiting. A chip whose
    // write has begun runs to the end of its verify (the stop request no longer reaches
    // it), however long that takes: its worker is waited for, never left behind.
    for (;;) {
        if (PollUntil(deps_.clock, kWorkerLeaveLimitMs, {}, all_left, /*pause_ms=*/10) ==
            WaitResult::kReady)
            break;
        if (deps_.write_gate == nullptr || deps_.write_gate->writing_slot() < 0) break;
    }
    for (int slot = 0; slot < kMaxControllers; ++slot) {
        std::jthread& w = workers_[static_cast<size_t>(slot)];
        if (!w.joinable()) continue;
        const DeviceJob& job = state_->jobs[static_cast<size_t>(slot)];
        // One that has left, or whose result is decided and only pauses before the next
        // controller, is joined: it did stop, and its result stands.
        if (job.left != 0 || job.finished != 0) {
            w.join();
            continue;
        }
        // It still runs (in an operation that ignores its stop request): it keeps the
        // run's state and may finish later; this run no longer waits for it.
        AddMessage(kWorkerLeftBehindFormat, slot);
        left_behind_.push_back({slot, std::move(w)});
    }
}

void Run::GatherOutcomes(int count) {
    for (int slot = 0; slot < count; ++slot) {
        const auto s = static_cast<size_t>(slot);
        bool behind = false;
        for (const LeftBehind& b : left_behind_) behind = behind || b.slot == slot;
        outcomes_[s] = behind ? ControllerOutcome::kRunning : state_->jobs[s].outcome.load();
    }
}

int Run::WorkersLeftBehind() const {
    int running = 0;
    for (const LeftBehind& b : left_behind_)
        running += state_->jobs[static_cast<size_t>(b.slot)].left.load() == 0 ? 1 : 0;
    return running;
}

void Run::WaitForWorkersLeftBehind() {
    for (LeftBehind& b : left_behind_) {
        if (b.thread.joinable()) b.thread.join();
    }
    left_behind_.clear();
}

bool Run::AnyControllerFailed() const {
    for (int slot = 0; slot < deps_.utility.controller_count() && slot < kMaxControllers; ++slot) {
        if (deps_.utility.record(slot).result_ok == 0) return true;
    }
    return false;
}

RunResult Run::Report(Status status) const {
    RunResult report;
    report.status = status;
    report.interrupted = interrupted();
    report.controller_failed = AnyControllerFailed();
    report.workers_started = workers_started_;
    report.operations_run = state_->operations_run;
    report.refused = state_->refused;
    for (size_t slot = 0; slot < kMaxControllers; ++slot) report.outcomes[slot] = outcomes_[slot];
    return report;
}

void Run::ReportOutcomes(bool stopped) {
    const int count = std::min<int>(deps_.utility.controller_count(), kMaxControllers);
    std::vector<ControllerResult> results;
    for (int slot = 0; slot < count; ++slot) {
        const ControllerRecord& record = deps_.utility.record(slot);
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
            deps_.view.AddMessageAndConsoleLine(
                StringPrintf(kNotStartedFormat, slot, record.bus, record.device, record.function));
            deps_.view.MarkDeviceBox(slot, kDeviceBoxNotStarted);
        } else {
            deps_.view.MarkDeviceBox(slot, kDeviceBoxFailed);
        }
    }
    // Last, so that it is the line in view when the run ends.
    const std::string failed = FailedControllersLine(results);
    if (!failed.empty()) deps_.view.messages().AddMessage(failed);
}

}  // namespace zeq
