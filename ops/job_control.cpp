#include "ops/job_control.h"

#include <cstdio>
#include <exception>
#include <strings.h>

#include "common/trace.h"
#include "ops/firmware_file_search.h"
#include "ops/job_messages.h"
#include "ops/thread_priority.h"
#include "ops/version_pattern.h"

namespace zeq {

JobControl::JobControl(JobHost& host, DeviceOperations& ops, CIni& settings, CUtility& utility,
                       Clock& clock, JobMode mode)
    : host_(host), ops_(ops), settings_(settings), utility_(utility), clock_(clock), mode_(std::move(mode)) {}

JobControl::~JobControl() {
    for (auto& w : workers_) {
        if (w.joinable()) {
            w.request_stop();
            w.join();
        }
    }
    JoinThreads();
}

void JobControl::JoinThreads() {
    if (startup_thread_.joinable()) startup_thread_.join();
    if (job_thread_.joinable() && job_thread_.get_id() != std::this_thread::get_id()) job_thread_.join();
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

void JobControl::StartJobThread() {
    if (job_thread_.joinable()) job_thread_.join();
    job_finished_ = 0;
    job_thread_ = std::jthread([this] {
        SetCurrentThreadPriority(ThreadPriority::kHighest);
        JobThread();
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
        if (found == kStatusFileError) found = FindFirmwareFile(utility_.program_directory(), "*.ROM", path);
        // The settings field holds 254 characters: a longer path is refused, never cut.
        if (found == kStatusFileError || path.size() > IniText::kMaxChars) {
            if (!mode_.silent_mode) host_.ShowError(kNoFirmwareFileText, kNoFirmwareFileCaption);
            host_.FinishJob(kStatusFileError);
            return kStatusFileError;
        }
        settings_.load_fw = path;
        StartJobThread();
        return kStatusOk;
    } catch (const std::exception&) {
        host_.SetStartupControlsEnabled(true);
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
    Status status = kStatusFail;
    try {
        for (int slot = 0; slot < kMaxControllers; ++slot) utility_.record(slot).result_ok = 0;
        if (mode_.auto_mode) {
            host_.StartProgressTimer();
            const Status checked = host_.CheckImageFile(settings_.load_fw.str());
            if (checked != kStatusOk) {
                host_.SetProgressFailed();
                job_finished_ = 1;
                last_job_status_ = checked;
                host_.FinishJob(checked);
                return checked;
            }
        }
        status = ChildThread();
        if (settings_.savelog_enable == 1) host_.WriteResultLog();

        job_finished_ = 1;
        host_.UnlockRunControls();
        host_.KillProgressTimer();

        bool failed = false;
        if (settings_.Show_result_PIC == 1 && !mode_.auto_mode) {
            failed = AnyControllerFailed();
            host_.ShowResultPicture(status == kStatusOk && !failed);
        }
        if (settings_.fw_update_enable == 1 && (settings_.update_rom == 1 || settings_.register_table_only == 1)) {
            if (mode_.restart_after_update) {
                const bool any_failed = AnyControllerFailed();
                failed = failed || any_failed;
                if (status == kStatusOk && !any_failed) host_.RestartMachine(mode_.silent_mode);
            } else if (settings_.Show_reset_MSG == 1 && !mode_.silent_mode) {
                if (host_.boxes().AskYesNo(kRebootQuestion)) host_.RestartMachine(false);
            }
        }
        // A run that ends the program reports a controller that failed, whether or not
        // a picture or a restart asked about it: a script must not read success then.
        if ((mode_.auto_mode || mode_.silent_mode) && AnyControllerFailed()) failed = true;
        const Status exit_code = failed ? kStatusFail : status;
        last_job_status_ = exit_code;
        if (mode_.auto_mode || mode_.silent_mode) host_.FinishJob(exit_code);
        return status;
    } catch (const std::exception&) {
        job_finished_ = 1;
        last_job_status_ = kStatusFail;
        return kStatusFail;
    }
}

Status JobControl::ChildThread() {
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
    for (int slot = 0; slot < kMaxControllers; ++slot) {
        jobs_[slot].selected = settings_.device_select[static_cast<size_t>(slot)] == 1 ? 1 : 0;
    }
    for (int slot = 0; slot < count; ++slot) {
        DeviceJob& job = jobs_[static_cast<size_t>(slot)];
        if (!job.selected) {
            job.finished = 1;
            AddMessage(kNotSelectedFormat, slot + 1);
            continue;
        }
        job.index = static_cast<uint8_t>(slot);
        job.finished = 0;
        workers_[static_cast<size_t>(slot)] = std::jthread([this, &job](std::stop_token stop) {
            SetCurrentThreadPriority(ThreadPriority::kTimeCritical);
            DeviceThread(job, stop);
        });
        clock_.sleep_ms(100);
    }

    const uint64_t start_s = clock_.now_ms() / 1000;
    for (;;) {
        if (clock_.now_ms() / 1000 - start_s > kJobLimitSeconds) {
            // Workers stop at their next poll and release the grant and JobLock on the
            // way out; the job waits only for that.
            for (int slot = 0; slot < count; ++slot) {
                auto& w = workers_[static_cast<size_t>(slot)];
                if (jobs_[static_cast<size_t>(slot)].finished == 0 && w.joinable()) w.request_stop();
            }
            for (int slot = 0; slot < count; ++slot) {
                auto& w = workers_[static_cast<size_t>(slot)];
                if (w.joinable()) w.join();
            }
            host_.KillProgressTimer();
            TraceLine("\r\n%s:%d:^ Thread Time Out, Fail!!!\r\n", "CMy742BTORVELINDlg::ChildThread", __LINE__);
            if (mode_.auto_mode) host_.SetProgressFailed();
            return kStatusTimeout;
        }
        int done = 0;
        for (int slot = 0; slot < count; ++slot) done += jobs_[static_cast<size_t>(slot)].finished.load();
        if (done == count) {
            for (auto& w : workers_) {
                if (w.joinable()) w.join();
            }
            TraceLine("\r\n%s:%d:^ Thread Finish!!!\r\n", "CMy742BTORVELINDlg::ChildThread", __LINE__);
            if (mode_.auto_mode) host_.SetProgressFull();
            return kStatusOk;
        }
        clock_.sleep_ms(300);
    }
}

Status JobControl::DeviceThread(DeviceJob& job, std::stop_token stop) {
    const int i = job.index;
    if (!job_lock_.Acquire(stop)) return kStatusTimeout;  // the job ended while this one waited
    ControllerRecord& record = utility_.record(i);
    Status status = kStatusOk;
    try {
        JobLockHold hold(job_lock_);
        if (stop.stop_requested()) return kStatusTimeout;
        if (settings_.save_fw_image == 1) status = ops_.ReadSpiRom(i, stop);
        bool skipped = false;
        if (settings_.fw_update_enable == 1) {
            if (mode_.restrict_subsys &&
                ::strcasecmp((record.svid + "/" + record.ssid).c_str(), mode_.subsys_filter.c_str()) != 0) {
                if (mode_.auto_mode) {
                    host_.SetProgressFailed();
                    AddMessage(kSubsysMismatchFormat, i);
                }
                record.result_ok = 0;
                skipped = true;
            } else if (mode_.restrict_version && ::strcasecmp(record.fw_version.c_str(), "NA") != 0 &&
                       CompareVersionPattern(mode_.version_filter, record.fw_version) != kStatusOk) {
                if (mode_.auto_mode) {
                    host_.SetProgressFailed();
                    AddMessage(kVersionMismatchFormat, i);
                }
                record.result_ok = 0;
                skipped = true;
            } else {
                if (settings_.erase_all_content_of_spi_flash_rom_only == 1) status = ops_.EraseSpiRom(i, stop);
                if (settings_.update_rom == 1 || settings_.register_table_only == 1) {
                    status = ops_.UpdateFirmware(i, UpdateMode::kUpdate, stop);
                }
            }
        }
        if (!skipped) {
            if (settings_.fw_check_enable == 1) status = ops_.UpdateFirmware(i, UpdateMode::kCheck, stop);
            if (status == kStatusOk && !stop.stop_requested()) record.result_ok = 1;
            clock_.sleep_ms(500);
        }
    } catch (const std::exception&) {
        // Out of memory and the like: the controller keeps its result flag clear and the
        // worker does not report itself finished, so the job ends by its time limit.
        return kStatusFail;
    }
    job.finished = 1;
    return status;
}

}  // namespace zeq
