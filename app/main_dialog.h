// The production dialog's program side: start-up in its fixed order, the console
// jobs, the controller listing, and the finish and exit procedures. It hosts the
// job threads and hands the device operations the dialog's faces.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/program_objects.h"
#include "common/clock.h"
#include "ops/flash_operations.h"
#include "ops/job_control.h"
#include "ops/job_host.h"
#include "ops/serial_number_dialog.h"
#include "ui/model/dialog_model.h"

namespace zeq {

class CMy742BTORVELINDlg final : public JobHost, public MessageArea, public SerialNumberDialog {
public:
    // `boxes` answers the message boxes; `headless`: no window can be shown, so
    // message-area lines are echoed to standard error (unless silent).
    CMy742BTORVELINDlg(ProgramObjects& program, MessageBoxes& boxes, bool headless);
    ~CMy742BTORVELINDlg() override;

    // Runs the start-up steps. Returns only when the program goes on as a dialog (or
    // waits for its automatic job); the help, option errors and console jobs end the
    // process from here.
    void OnInitDialog(const std::string& command_text);
    // What a headless run does after start-up: wait for the automatic job or, with /S,
    // until ended from outside; otherwise say that no operator can be reached and end.
    [[noreturn]] void RunHeadless();

    // JobHost
    void ListControllers() override;
    Status CheckImageFile(const std::string& path) override;
    void WriteResultLog() override;
    [[noreturn]] void FinishJob(Status exit_code) override;
    void SetStartupControlsEnabled(bool enabled) override { model_.SetStartupControlsEnabled(enabled); }
    void UnlockRunControls() override { model_.UnlockRunControls(); }
    void StartProgressTimer() override { model_.StartProgressTimer(); }
    void KillProgressTimer() override { model_.KillProgressTimer(); }
    void SetProgressFailed() override { model_.SetProgressFailed(); }
    void SetProgressFull() override { model_.SetProgressFull(); }
    void ShowResultPicture(bool pass) override { model_.ShowResultPicture(pass); }
    void ResetMessages() override { model_.ResetMessages(); }
    MessageArea& messages() override { return *this; }
    MessageBoxes& boxes() override { return boxes_; }
    void ShowError(std::string_view text, std::string_view caption) override;
    void RestartMachine(bool silent) override;

    // MessageArea: the model's, echoed to standard error when headless.
    void AddMessage(std::string_view text) override;
    void ScrollMessagesToEnd() override { model_.ScrollMessagesToEnd(); }

    // SerialNumberDialog: headless, one entry per line of standard input.
    bool EnterSerialNumber(int32_t sn_numbers, std::string& serial, std::stop_token stop) override;
    void ShowSerialNumber(std::string_view serial) override;

    [[noreturn]] void ExitProgram();
    ui::DialogModel& model() { return model_; }
    const CommandOptions& options() const { return options_; }

private:
    void ShowVersionJob();
    void CompareJob();
    JobMode Mode() const;

    ProgramObjects& p_;
    MessageBoxes& boxes_;
    const bool headless_;
    Clock& clock_;
    ui::DialogModel model_;
    CommandOptions options_;
    std::atomic<Status> exit_code_{kStatusOk};
    bool startup_started_ = false;
    std::unique_ptr<FlashOperations> ops_;
    std::unique_ptr<JobControl> jobs_;
};

}  // namespace zeq
