// Fakes for the job threads: a host that records what the dialog was asked to do,
// and device operations that return scripted statuses or hang until stopped.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "ops/device_operations.h"
#include "ops/job_host.h"
#include "ops/job_messages.h"

namespace zeq::test {

// One object plays the host and its view, message area and message boxes. view(), messages() and
// boxes() return *this, so every call lands in the same records. mu_ guards the vectors, and the
// counters and flags are atomics because job threads call in.
class RecordingHost final : public JobHost,
                            public RunView,
                            public MessageArea,
                            public MessageBoxes {
  public:
    std::function<void()> on_list_controllers;
    // The record a run's settings are copied from (none: all zero).
    const CIni* settings = nullptr;
    // The status every CheckImageFile returns, unless throw_on_image_check is set.
    Status image_status = kStatusOk;
    bool throw_on_image_check = false;  // as string memory running out would
    // The answer to every yes/no question. AskToRestart goes through AskYesNo, so the reboot
    // question is also recorded in box_texts.
    bool answer_yes = false;

    void ListControllers() override {
        ++list_calls;
        if (on_list_controllers) on_list_controllers();
    }
    RunView& view() override { return *this; }
    CIni RunSettings() override { return settings != nullptr ? *settings : CIni{}; }
    // The image name is recorded before any throw, so checked_images shows the attempt even when
    // the check throws bad_alloc.
    Status CheckImageFile(const CIni& run) override {
        Lock l(mu_);
        checked_images.push_back(run.load_fw.str());
        if (throw_on_image_check) throw std::bad_alloc();
        return image_status;
    }
    std::function<void()> on_write_log;
    // The count and the image are taken before on_write_log runs, so the hook sees the run while
    // its log is being written.
    void WriteResultLog(const CIni& run) override {
        ++log_writes;
        logged_image = run.load_fw.str();
        if (on_write_log) on_write_log();
    }
    void FinishJob(Status code) override {
        Lock l(mu_);
        finish_codes.push_back(code);
    }
    void SetStartupControlsEnabled(bool enabled) override {
        Lock l(mu_);
        startup_controls.push_back(enabled);
    }
    void UnlockRunControls() override { ++unlocks; }
    void StartProgressTimer() override { timer_running = true; }
    void KillProgressTimer() override { timer_running = false; }
    void SetProgressFailed() override { progress_failed = true; }
    void SetProgressFull() override { progress_full = true; }
    void ShowResultPicture(bool pass) override {
        Lock l(mu_);
        pictures.push_back(pass ? "PASS" : "FAIL");
    }
    // Starts lines again with the heading "Message:", so after a reset Lines() begins with that
    // heading.
    void ResetMessages() override {
        Lock l(mu_);
        lines = {"Message:"};
    }
    void AddMessageAndConsoleLine(std::string_view text) override {
        Lock l(mu_);
        lines.emplace_back(text);
        console_lines.emplace_back(text);
    }
    // device_marks has four entries and the slot is not checked, so callers must pass 0 to 3.
    void MarkDeviceBox(int slot, std::string_view mark) override {
        Lock l(mu_);
        device_marks[static_cast<size_t>(slot)] = mark;
    }
    MessageArea& messages() override { return *this; }
    MessageBoxes& boxes() override { return *this; }
    void ShowError(std::string_view text, std::string_view caption) override {
        Lock l(mu_);
        box_texts.push_back(std::string(caption) + ": " + std::string(text));
    }
    bool AskToRestart() override { return AskYesNo(kRebootQuestion); }
    void RestartMachine(bool silent) override {
        Lock l(mu_);
        restarts.push_back(silent);
    }
    void AddMessage(std::string_view text) override {
        Lock l(mu_);
        lines.emplace_back(text);
    }
    void ScrollMessagesToEnd() override {}
    void ShowOk(std::string_view text) override {
        Lock l(mu_);
        box_texts.emplace_back(text);
    }
    bool AskYesNo(std::string_view text) override {
        Lock l(mu_);
        box_texts.emplace_back(text);
        return answer_yes;
    }

    // Returns a copy taken under mu_, so a test can read the lines while a job thread still adds
    // them.
    std::vector<std::string> Lines() {
        Lock l(mu_);
        return lines;
    }

    std::atomic<int> list_calls{0}, log_writes{0}, unlocks{0};
    std::atomic<bool> timer_running{false}, progress_failed{false}, progress_full{false};
    std::vector<Status> finish_codes;
    std::vector<bool> startup_controls;
    std::vector<std::string> pictures, box_texts, checked_images;
    std::vector<bool> restarts;
    std::string logged_image;                   // the image of the run whose log was written
    std::vector<std::string> console_lines;     // also written to standard error
    std::array<std::string, 4> device_marks{};  // what each device box adds to its name

  private:
    using Lock = std::lock_guard<std::mutex>;
    std::mutex mu_;
    std::vector<std::string> lines;
};

// Statuses per slot for each operation; `hang` makes UpdateFirmware wait until stopped,
// `stubborn` makes it wait until Release(), whatever the stop request says.
class ScriptedOperations final : public DeviceOperations {
  public:
    std::array<Status, 4> read{}, erase{}, update{}, check{};
    std::array<bool, 4> hang{}, stubborn{};
    // Only Run calls this hook. Read, erase, check and the plain scripted update reach it, while
    // stubborn, hanging and update_body updates do not.
    std::function<void(const std::string& what, int slot)>
        on_run;  // called inside each scripted operation
    // When set, the update of a controller does this instead of returning its status.
    std::function<Status(int slot, const std::stop_token& stop)> update_body;
    // Counted in Note, so every path, including stubborn, hang and update_body, adds one.
    std::atomic<int> calls{0};
    // Only operations that go through Run count towards running and max_running.
    std::atomic<int> running{0}, max_running{0};
    std::vector<std::string> log;  // "update 1", ...

    Status ReadSpiRom(int slot, std::stop_token) override { return Run("read", slot, read); }
    Status EraseSpiRom(int slot, std::stop_token) override { return Run("erase", slot, erase); }
    // The order decides which script wins: check mode first, then stubborn, hang, update_body and
    // finally the scripted status. A slot marked both stubborn and hang therefore behaves as
    // stubborn.
    Status UpdateFirmware(int slot, UpdateMode mode, const CIni&, std::stop_token stop) override {
        if (mode == UpdateMode::kCheck) return Run("check", slot, check);
        if (stubborn[static_cast<size_t>(slot)]) {
            Note("stubborn", slot);
            std::unique_lock l(release_mu_);
            // Ignores the stop token: only Release() ends this wait, and the result is then
            // kStatusFail.
            released_cv_.wait(l, [this] { return released_; });
            return kStatusFail;
        }
        if (hang[static_cast<size_t>(slot)]) {
            Note("hang", slot);
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock l(m);
            // The predicate is never true and nothing notifies this local variable, so the wait
            // ends only when stop is requested. The operation then reports kStatusTimeout.
            cv.wait(l, stop, [] { return false; });
            return kStatusTimeout;
        }
        if (update_body) {
            Note("update", slot);
            return update_body(slot, stop);
        }
        return Run("update", slot, update);
    }
    Status ReportSpiRomVersion(int, std::stop_token) override { return kStatusOk; }

    // Lets the stubborn operations return.
    void Release() {
        {
            // released_ is set under release_mu_ before notifying, so a stubborn wait caught
            // between checking the flag and sleeping cannot miss it. It stays true, so later
            // stubborn calls return at once.
            std::lock_guard l(release_mu_);
            released_ = true;
        }
        released_cv_.notify_all();
    }
    std::vector<std::string> Log() {
        std::lock_guard l(mu_);
        return log;
    }

  private:
    // compare_exchange_weak reloads seen on failure, so the loop stops once max_running is at
    // least now. For example, two overlapping runs make running 1 and then 2, and the second
    // raises max_running from 1 to 2.
    Status Run(const char* what, int slot, const std::array<Status, 4>& result) {
        const int now = ++running;
        int seen = max_running.load();
        while (now > seen && !max_running.compare_exchange_weak(seen, now)) {
        }
        Note(what, slot);
        if (on_run) on_run(what, slot);
        // running drops only after on_run, so a hook that blocks still counts as a running
        // operation.
        --running;
        return result[static_cast<size_t>(slot)];
    }
    void Note(const char* what, int slot) {
        std::lock_guard l(mu_);
        ++calls;
        log.push_back(std::string(what) + " " + std::to_string(slot));
    }
    std::mutex mu_;
    std::mutex release_mu_;
    std::condition_variable released_cv_;
    bool released_ = false;
};

}  // namespace zeq::test
