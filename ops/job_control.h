// The job code's long-lived part: the start-up thread that lists the controllers (and
// in automatic mode finds the image and runs the job), and the job that freezes a
// run's settings, hands them to a Run and carries out what the run's end decides.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "common/clock.h"
#include "common/status.h"
#include "hw/utility.h"
#include "ops/controller_outcome.h"
#include "ops/device_operations.h"
#include "ops/flash_write_gate.h"
#include "ops/job_flash_lock.h"
#include "ops/job_host.h"
#include "ops/job_lock.h"
#include "ops/job_mode.h"
#include "ops/run.h"
#include "settings/ini.h"

namespace zeq {

class JobControl {
  public:
    // `flash_lock` (may be null) is held by a run from its first controller to the end
    // of its result log, so that another copy of the program that starts meanwhile
    // waits and never ends this one mid-write or before its log. `write_gate` (may be
    // null) tells the time limit which chip is being written: that one is waited for.
    JobControl(JobHost& host, DeviceOperations& ops, CUtility& utility, Clock& clock, JobMode mode,
               FlashLock* flash_lock = nullptr, FlashWriteGate* write_gate = nullptr);
    // Waits for every thread, also for workers left behind at a time limit (the
    // program itself never destroys its JobControl: it ends through _exit).
    ~JobControl();
    JobControl(const JobControl&) = delete;
    JobControl& operator=(const JobControl&) = delete;

    // Thread bodies; the Start* functions run them on their own threads.
    Status StartupThread();
    // The job: freezes `settings` as the run's (shared by every worker of the run, one
    // left behind at the time limit included), runs the workers, logs and ends.
    Status JobThread(CIni settings);
    // The workers of one run over `settings`, without the run's end.
    Status ChildThread(CIni settings);

    // Runs StartupThread on a thread of its own; in automatic mode the job runs on it too.
    void StartStartupThread();
    // Waits for the start-up thread (used at exit and by tests).
    void JoinThreads();

    // A signal asks the run to end: no further controller starts, the workers are asked
    // to stop (a chip being written is finished first), and the job writes its log and
    // ends. Once asked, every later job of this object ends the same way.
    void Interrupt();
    // Requested by Interrupt: what waits for an operator before a job gives up on it.
    std::stop_token interrupt_token() const { return interrupt_.get_token(); }
    // Waits until the workers left behind at a time limit have returned.
    void WaitForWorkersLeftBehind();
    // Workers that did not leave after their stop request and still run.
    int workers_left_behind() const;

    // What the last run did with the controller in `slot`, and the image it used (any
    // thread: read once the run has ended). Before any run: nothing, and "".
    ControllerOutcome outcome(int slot) const {
        return outcomes_[static_cast<size_t>(slot)].load();
    }
    std::shared_ptr<const CIni> last_run_settings() const;

  private:
    // A new run over `settings`; the previous one (and any worker it left behind) ends.
    Run& NewRun(CIni settings);
    void PublishOutcomes(const Run& run);
    // Carries out what the run's end decides; `status` is the workers'.
    void EndRun(Run& run, Status status);

    JobHost& host_;
    RunView& view_;
    DeviceOperations& ops_;
    CUtility& utility_;
    Clock& clock_;
    const JobMode mode_;
    FlashLock* const flash_lock_;
    FlashWriteGate* const write_gate_;
    // Shared with every run: a worker left behind holds it until it returns.
    const std::shared_ptr<JobLock> job_lock_ = std::make_shared<JobLock>();

    std::unique_ptr<Run> run_;  // the last run (the job's thread only)
    mutable std::mutex published_mu_;
    std::shared_ptr<const CIni> published_settings_;
    std::array<std::atomic<ControllerOutcome>, kMaxControllers> outcomes_{};
    std::stop_source interrupt_;
    std::jthread startup_thread_;
};

}  // namespace zeq
