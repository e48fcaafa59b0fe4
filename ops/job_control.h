// The threads of a job: the start-up thread that lists the controllers (and in
// automatic mode finds the image and starts the job), the job thread, and one worker
// per selected controller. Workers take JobLock for all their work on a controller,
// so the controllers of a job are worked on one after another.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "common/clock.h"
#include "common/status.h"
#include "hw/utility.h"
#include "ops/device_operations.h"
#include "ops/job_host.h"
#include "ops/job_lock.h"
#include "settings/ini.h"

namespace zeq {

// The command-line modes a job obeys.
struct JobMode {
    bool auto_mode = false;
    bool silent_mode = false;
    bool restart_after_update = false;  // /F
    bool restrict_subsys = false;       // /I
    std::string subsys_filter;
    bool restrict_version = false;  // /L
    std::string version_filter;
};

// One per controller slot: the argument of a worker.
struct DeviceJob {
    uint8_t index = 0;
    std::atomic<uint8_t> finished{0};
    uint8_t selected = 0;
};

// Jobs end on their own after this long without every worker finished.
inline constexpr uint64_t kJobLimitSeconds = 200;

class JobControl {
public:
    JobControl(JobHost& host, DeviceOperations& ops, CIni& settings, CUtility& utility, Clock& clock,
               JobMode mode);
    ~JobControl();
    JobControl(const JobControl&) = delete;
    JobControl& operator=(const JobControl&) = delete;

    // Thread bodies; the Start* functions run them on their own threads.
    Status StartupThread();
    Status JobThread();
    Status ChildThread();
    Status DeviceThread(DeviceJob& job, std::stop_token stop);

    void StartStartupThread();
    // Clears the job-finished flag and starts a job thread (after the last one ended).
    void StartJobThread();
    // Waits for the start-up and job threads (used at exit and by tests).
    void JoinThreads();

    // 1 once the last job has ended; the space-bar shortcut starts a job only then.
    bool job_finished() const { return job_finished_.load() != 0; }
    Status last_job_status() const { return last_job_status_.load(); }
    const JobMode& mode() const { return mode_; }

private:
    bool AnyControllerFailed() const;
    void AddMessage(const char* format, int number);

    JobHost& host_;
    DeviceOperations& ops_;
    CIni& settings_;
    CUtility& utility_;
    Clock& clock_;
    const JobMode mode_;

    JobLock job_lock_;
    std::array<DeviceJob, kMaxControllers> jobs_;
    std::array<std::jthread, kMaxControllers> workers_;
    std::jthread startup_thread_;
    std::jthread job_thread_;
    std::atomic<uint8_t> job_finished_{0};
    std::atomic<Status> last_job_status_{kStatusOk};
};

}  // namespace zeq
