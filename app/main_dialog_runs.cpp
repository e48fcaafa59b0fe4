// The dialog's run side: the settings a run starts from (with the raw-image answer),
// the run on the background thread, and the JobHost's part of a run's end: the image
// check, the result log and the restart, all from the run's own settings.
#include <cstdio>

#include "app/json_report.h"
#include "app/main_dialog.h"
#include "app/program_texts.h"
#include "app/restart.h"
#include "common/string_printf.h"
#include "ops/check_image_file.h"
#include "ops/image_dialog.h"
#include "ops/image_settings_view.h"
#include "ops/job_messages.h"
#include "ops/raw_image.h"
#include "ops/thread_priority.h"
#include "settings/result_log.h"

namespace zeq {

CIni CMy742BTORVELINDlg::RunSettings() {
    CIni settings = model_.Settings();
    settings.raw_image_accepted = options_.raw_image ? 1 : 0;
    return settings;
}

// A file without an image header is used only as a whole chip's contents, and only when
// the operator says so for this run (default No; a silent or headless run answers No).
// A signal that ends the program meanwhile answers No, so that nothing waits for it.
void CMy742BTORVELINDlg::AskAboutRawImage(CIni& run_settings) {
    if (run_settings.raw_image_accepted == 1 || !RunUsesImageFile(run_settings)) return;
    const std::string path = run_settings.load_fw.str();
    if (!IsRawWholeChipImageFile(path)) return;
    const bool yes =
        !options_.silent_mode &&
        front_end_.AskQuestionDefaultNo(StringPrintf(kRawImageQuestionFormat, path.c_str()),
                                        jobs_->interrupt_token());
    run_settings.raw_image_accepted = yes ? 1 : 0;
}

void CMy742BTORVELINDlg::RunJob(CIni run_settings) {
    SetCurrentThreadPriority(ThreadPriority::kHighest);
    AskAboutRawImage(run_settings);
    jobs_->JobThread(std::move(run_settings));
    // A worker left behind at the time limit may still reach its controller: the dialog
    // stays busy, so Re-Scan or the next run cannot, until it has returned.
    if (jobs_->workers_left_behind() > 0) {
        model_.AddMessage(kWaitingForWorkersLeftBehindText);
        jobs_->WaitForWorkersLeftBehind();
    }
    WorkEnded(true);
}

Status CMy742BTORVELINDlg::CheckImageFile(const CIni& run_settings) {
    return CheckImage(ImageSettingsFrom(run_settings));
}

Status CMy742BTORVELINDlg::CheckImage(const image::ImageSettings& view) {
    ImageDialog dialog{
        model_, model_, model_, front_end_, p_.utility.records(), options_.silent_mode};
    // An automatic run has nobody to ask: only --raw-image lets it take a raw image.
    const RawImageUse raw = options_.raw_image   ? RawImageUse::kAccepted
                            : options_.auto_mode ? RawImageUse::kRefused
                                                 : RawImageUse::kAskedAtStart;
    return zeq::CheckImageFile(view, dialog, raw);
}

// On the job's thread, with the run's settings. A log that was not written is said
// in the message area and on standard error (once: a face that echoes the message
// area there already says it), also when silent.
void CMy742BTORVELINDlg::WriteResultLog(const CIni& run_settings) {
    const std::optional<ResultLogFailure> failure =
        zeq::WriteResultLog(run_settings, p_.utility.records(), p_.utility.controller_count(),
                            p_.utility.program_directory(), clock_);
    if (!failure) return;
    const std::string line =
        StringPrintf(failure->copy ? kResultLogCopyNotWrittenFormat : kResultLogNotWrittenFormat,
                     failure->path.c_str(), failure->reason.c_str());
    model_.AddMessage(line);
    if (!front_end_.EchoesMessageArea()) std::fprintf(p_.err(), "%s\n", line.c_str());
}

bool CMy742BTORVELINDlg::AskToRestart() {
    return front_end_.AskYesNo(kRebootQuestion);
}

// The Space key starts no further run once a restart is asked for, unless the system
// refuses it.
void CMy742BTORVELINDlg::RestartMachine(bool silent) {
    model_.NoteRestartRequested();
    // Every write has ended by now; nothing may hold back the restart asked for.
    if (ShutdownInhibitor* inhibitor = p_.write_gate.inhibitor()) inhibitor->Release();
    zeq::RestartMachine(silent, [this] { model_.NoteRestartRefused(); });
}

std::string CMy742BTORVELINDlg::RunJsonDocument(int exit_status) const {
    std::vector<RunReport> reports;
    const int count = std::min<int>(p_.utility.controller_count(), kMaxControllers);
    // The image of the run, or before any run the one the settings name.
    const std::shared_ptr<const CIni> run = jobs_ ? jobs_->last_run_settings() : nullptr;
    const std::string image = run ? run->load_fw.str() : model_.Settings().load_fw.str();
    for (int i = 0; i < count && jobs_; ++i) {
        reports.push_back({&p_.utility.record(i), jobs_->outcome(i), image});
    }
    return RunJson(reports, exit_status);
}

}  // namespace zeq
