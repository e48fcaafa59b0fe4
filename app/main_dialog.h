// The production dialog's program side: start-up in its fixed order, the console
// jobs, the controller listing, the finish and exit procedures, and the work the
// dialog's buttons start. It hosts the job threads and hands the device operations
// the dialog's faces; the control state lives in the DialogModel, the windows (or
// their absence) behind the FrontEnd.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/background_work.h"
#include "app/command_line.h"
#include "app/console_jobs.h"
#include "app/console_progress.h"
#include "app/deferred_signals.h"
#include "app/program_objects.h"
#include "common/clock.h"
#include "image/image_settings.h"
#include "ops/controller_access.h"
#include "ops/flash_operations.h"
#include "ops/job_control.h"
#include "ops/job_host.h"
#include "ops/serial_number_dialog.h"
#include "ui/model/dialog_model.h"
#include "ui/model/front_end.h"

namespace zeq {

class CMy742BTORVELINDlg final : public JobHost,
                                 public RunView,
                                 public SerialNumberDialog,
                                 public SignalTarget {
  public:
    CMy742BTORVELINDlg(ProgramObjects& program, ui::FrontEnd& front_end,
                       Clock& clock = SystemClock());
    ~CMy742BTORVELINDlg() override;

    // Runs the start-up steps. Returns only when the program goes on as a dialog (or
    // waits for its automatic job); the help, option errors and console jobs end the
    // process from here.
    void OnInitDialog(const std::string& command_text);
    // The start-up steps after the process-level ones (options, console, caption, the
    // other running copies): settings file, I/O driver, console jobs, the controls and
    // the start-up thread.
    void StartSession(const CommandOptions& options);
    // Hands the dialog to the front end until the program ends.
    [[noreturn]] void Run();
    // The window's close box and Cancel: while work on the controllers goes on, the
    // program asks, and ends only once that work has ended.
    void RequestClose();

    // JobHost
    RunView& view() override { return *this; }
    void ListControllers() override;
    // The record as it is now, with this program's answer on raw images: a run's start.
    CIni RunSettings() override;
    Status CheckImageFile(const CIni& run_settings) override;
    void WriteResultLog(const CIni& run_settings) override;
    [[noreturn]] void FinishJob(Status exit_code) override;
    bool AskToRestart() override;
    void RestartMachine(bool silent) override;

    // RunView
    void SetStartupControlsEnabled(bool enabled) override;
    void UnlockRunControls() override { model_.UnlockRunControls(); }
    void StartProgressTimer() override { model_.StartProgressTimer(); }
    void KillProgressTimer() override { model_.KillProgressTimer(); }
    void SetProgressFailed() override { model_.SetProgressFailed(); }
    void SetProgressFull() override { model_.SetProgressFull(); }
    void ShowResultPicture(bool pass) override { model_.ShowResultPicture(pass); }
    void ResetMessages() override { model_.ResetMessages(); }
    void AddMessageAndConsoleLine(std::string_view text) override { Say(std::string(text)); }
    void MarkDeviceBox(int slot, std::string_view mark) override {
        model_.MarkDeviceBox(slot, mark);
    }
    MessageArea& messages() override { return model_; }
    MessageBoxes& boxes() override { return front_end_; }
    void ShowError(std::string_view text, std::string_view caption) override;

    // SerialNumberDialog: the front end's entry; the accepted serial number comes back to
    // the dialog's box and settings record.
    bool EnterSerialNumber(int slot, int32_t sn_numbers, std::string& serial,
                           std::stop_token stop) override;
    void ShowSerialNumber(std::string_view serial) override;

    // SignalTarget: a terminating signal is the close box without its question.
    bool EndAfterWork(int signal) override;
    [[noreturn]] void EndNow() override { ExitProgram(); }
    void Say(const std::string& text) override;

    // Ends the process with the exit code, or by the signal that asked for the end.
    [[noreturn]] void ExitProgram();
    ui::DialogModel& model() { return model_; }
    const CommandOptions& options() const { return options_; }
    // Waits for the work a button started (tests).
    void JoinWork() { work_.Join(); }

  private:
    std::string RunJsonDocument(int exit_status) const;
    // A console job's report (with "--json") and the end it asks for.
    void EndConsoleJob(const ConsoleJobResult& result);
    JobMode Mode() const;
    ControllerAccess Access();
    Status CheckImage(const image::ImageSettings& view);
    // Before a run in the window: the question for a file without an image header; the
    // answer goes into the run's settings.
    void AskAboutRawImage(CIni& run_settings);
    void SetUpButtons();
    // The job thread's work, on the background thread of a run. A run works on its own
    // copy of the settings, taken when Start is pressed (after the scan for the Space
    // key): the dialog may change the record meanwhile without disturbing it.
    void RunJob(CIni run_settings);
    // Work on the controllers has ended: the model leaves its busy state, and a close
    // asked for meanwhile ends the program now.
    void WorkEnded(bool run_ended);

    ProgramObjects& p_;
    ui::FrontEnd& front_end_;
    Clock& clock_;
    ui::DialogModel model_;
    CommandOptions options_;
    std::atomic<Status> exit_code_{kStatusOk};
    std::atomic<bool> close_after_work_{false};
    // The controllers found by the last scan, for the dialog's thread: the scan refills
    // the records on the thread that runs it.
    std::atomic<int> listed_count_{0};
    bool startup_started_ = false;
    // Loads the I/O driver once (saying so when it cannot be); whether it is loaded.
    bool LoadDriver();
    std::optional<bool> driver_loaded_;  // loaded before the lock, at start-up
    std::unique_ptr<ConsoleProgress> progress_;
    std::unique_ptr<FlashOperations> ops_;
    std::unique_ptr<JobControl> jobs_;
    BackgroundWork work_;
};

}  // namespace zeq
