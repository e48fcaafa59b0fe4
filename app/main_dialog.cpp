#include "app/main_dialog.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/console.h"
#include "app/console_progress.h"
#include "app/escaped_text.h"
#include "app/json_report.h"
#include "app/process_control.h"
#include "app/program_texts.h"
#include "app/restart.h"
#include "common/string_printf.h"
#include "ops/check_image_file.h"
#include "ops/customized_copy.h"
#include "ops/image_dialog.h"
#include "ops/image_settings_view.h"
#include "ops/job_messages.h"
#include "ops/link_mode_setting.h"
#include "ops/operation_messages.h"
#include "ops/raw_image.h"
#include "ops/serial_number_report.h"
#include "ops/thread_priority.h"
#include "ops/version_pattern.h"
#include "settings/ini_layout.h"
#include "settings/result_log.h"
#include "ui/model/control_ids.h"
#include "ui/model/dialog_texts.h"

namespace zeq {
namespace {

// How long the program waits for the console to take what it has been told.
constexpr uint32_t kConsoleFlushLimitMs = 2000;

}  // namespace

CMy742BTORVELINDlg::CMy742BTORVELINDlg(ProgramObjects& program, ui::FrontEnd& front_end,
                                       Clock& clock)
    : p_(program),
      front_end_(front_end),
      clock_(clock),
      model_(
          program.settings,
          ui::DialogModelHooks{
              .controller_count = [this] { return listed_count_.load(); },
              .check_image =
                  [this](const std::string& path) {
                      image::ImageSettings view = ImageSettingsFrom(model_.Settings());
                      view.load_fw = path;
                      CheckImage(view);
                  },
              .run_login = [this] { return front_end_.RunLogin(); },
              .message_boxes = &front_end,
              .choose_file =
                  [this](const ui::FileRequest& request) { return front_end_.ChooseFile(request); },
              .program_directory = program.utility.program_directory()}) {}

CMy742BTORVELINDlg::~CMy742BTORVELINDlg() = default;

JobMode CMy742BTORVELINDlg::Mode() const {
    JobMode mode;
    mode.auto_mode = options_.auto_mode;
    mode.silent_mode = options_.silent_mode;
    mode.restart_after_update = options_.restart_after_update;
    mode.restrict_subsys = options_.restrict_subsys;
    mode.subsys_filter = options_.subsys_filter;
    mode.restrict_version = options_.restrict_version;
    mode.version_filter = options_.version_filter;
    return mode;
}

void CMy742BTORVELINDlg::OnInitDialog(const std::string& command_text) {
    model_.InitialiseControls();

    options_ = ParseCommandText(command_text);
    if (options_.help) {
        front_end_.ShowOk(kUsageText);
        FinishJob(kStatusOk);
    }
    // Before anything is printed: with "--json" standard output carries the report alone.
    if (options_.json) json_fd_ = SetStandardOutputAsideForJson();
    // Echoed escaped: a word may hold bytes a terminal would act on.
    for (const std::string& word : options_.ignored) {
        std::fprintf(p_.err(), kIgnoredArgumentFormat, EscapedForTerminal(word).c_str());
    }
    const char* job_run = options_.auto_mode ? "/A" : options_.show_version_job ? "/D" : "/T";
    for (const std::string& dropped : options_.dropped)
        std::fprintf(p_.err(), kDroppedJobFormat, dropped.c_str(), job_run);
    if (options_.auto_mode) model_.ApplyAutoModeLayout();
    if (!options_.error_text.empty()) {
        front_end_.ShowOk(options_.error_text);
        FinishJob(kStatusInvalid);
    }

    if (options_.console_mode) {
        AttachConsoleOutput();
        ConsolePrint(p_.out(), kBannerFormat, kProgramName, kVersionText);
    } else {
        DetachConsole();
    }
    char title[64];
    std::snprintf(title, sizeof title, "%s %s", kProgramName, kVersionText);
    model_.SetCaption(title);

    // The machine first. A simulated one that cannot be loaded (a missing or mistyped
    // ZEQIO_SIM) has been named by the library; nothing of it can be reached, so its
    // folder is not taken for the lock's and the session goes on to say "no
    // controller" (252) as a job does.
    if (!LoadDriver() && std::getenv("ZEQIO_SIM") != nullptr) {
        StartSession(options_);
        return;
    }

    // The lock between the copies on this machine must be usable before anything is
    // touched: without it two copies could miss each other.
    std::string why;
    if (!p_.flash_lock.Open(&why)) {
        std::fprintf(p_.err(), kFlashLockUnusableFormat, p_.flash_lock.path().c_str(), why.c_str());
        std::fputc('\n', p_.err());
        FinishJob(kStatusFail);
    }
    // Ends the other running copies, but never while one works on a flash or before its
    // result log; when one keeps working past the limit, this one gives way.
    if (TerminateOtherInstances(p_.flash_lock, clock_, p_.err()) == OtherCopy::kStillWorking) {
        FinishJob(kStatusTimeout);
    }
    StartSession(options_);
}

void CMy742BTORVELINDlg::StartSession(const CommandOptions& options) {
    options_ = options;
    front_end_.Attach(model_, options_.silent_mode);

    const std::string ini_path = p_.utility.ProgramFile(kSettingsFileName);
    p_.settings.ini_auto_mode = 0;
    p_.settings.LoadIni(ini_path, p_.utility.program_directory(),
                        [this](const std::string& text) { front_end_.ShowOk(text); });
    if (p_.settings.ini_auto_mode != 0) {
        options_.auto_mode = true;
        model_.ApplyAutoModeLayout();
    }
    p_.settings.ini_file_path = ini_path;

    progress_ =
        std::make_unique<ConsoleProgress>(p_.console, ShowsConsoleProgress(options_.silent_mode));
    ops_ = std::make_unique<FlashOperations>(FlashOperationsDeps{
        Access(), model_, model_, model_, front_end_, *this, &p_.write_gate, progress_.get()});
    jobs_ = std::make_unique<JobControl>(*this, *ops_, p_.utility, clock_, Mode(), &p_.flash_lock,
                                         &p_.write_gate);
    SetUpButtons();
    // Whole now: a signal from here on reaches the dialog (and its jobs).
    p_.deferred_signals.SetTarget(*this);

    const bool driver_loaded = LoadDriver();
    const bool start_startup_thread =
        driver_loaded && !options_.compare_job && !options_.show_version_job;
    model_.SetText(ui::id::kIniPath, ini_path);

    if (options_.show_version_job) ShowVersionJob();
    if (options_.compare_job) CompareJob();
    // Without the driver an automatic or silent run has nothing to wait for.
    if (!driver_loaded && (options_.auto_mode || options_.silent_mode)) {
        FinishJob(kStatusNoController);
    }

    model_.ApplySettingsToControls();
    model_.ShowSaveLogSetting();
    model_.SetText(ui::id::kLockButton, ui::text::kUnlock);
    model_.ShowLockedState();

    // Started once the controls and the settings record are set up: the thread
    // writes the controls and must not race with the steps above. The dialog is busy
    // until its scan has ended.
    if (start_startup_thread) {
        model_.BeginWork();
        jobs_->StartStartupThread();
        startup_started_ = true;
    }
}

bool CMy742BTORVELINDlg::LoadDriver() {
    if (driver_loaded_.has_value()) return *driver_loaded_;
    IoLibrary& io = DriverIo();
    // The driver library says on standard error itself why it cannot load: what the
    // program has said before goes out first.
    p_.console.Flush(SystemClock(), kConsoleFlushLimitMs);
    io.UnloadZeqIODriver();
    driver_loaded_ = io.LoadZeqIODriver() != 0;
    if (!*driver_loaded_) {
        io.UnloadZeqIODriver();
        // The library has said why on standard error; this says what follows.
        std::fprintf(p_.err(), "%s\n", kDriverNotLoadedText);
    }
    return *driver_loaded_;
}

ControllerAccess CMy742BTORVELINDlg::Access() {
    return ControllerAccess{p_.spi,           p_.flash,   p_.utility, p_.spi_records,
                            p_.flash_records, DriverIo(), clock_,     &p_.spi_messages};
}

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

// Each work button's model part has made the dialog busy; the work itself runs in the
// background and ends with WorkEnded.
void CMy742BTORVELINDlg::SetUpButtons() {
    model_.SetButtonAction(ui::id::kStart, [this] {
        // The run works with the settings as they were when Start was pressed: a box
        // clicked while the run goes on is for the next one.
        work_.Start([this, settings = RunSettings()](std::stop_token) { RunJob(settings); });
    });
    model_.SetSpaceAction([this] {
        work_.Start([this](std::stop_token) {
            ListControllers();
            model_.PrepareRun();
            RunJob(RunSettings());
        });
    });
    model_.SetButtonAction(ui::id::kReScan, [this] {
        work_.Start([this](std::stop_token) {
            ListControllers();
            model_.UnlockRunControls();
            WorkEnded(false);
        });
    });
    for (const int port : {0, 1}) {
        model_.SetButtonAction(port == 0 ? ui::id::kSetPort0 : ui::id::kSetPort1, [this, port] {
            work_.Start([this, port](std::stop_token stop) {
                const CIni s = model_.Settings();
                const LinkModeChoice choice{
                    port, port == 0 ? s.setmode_gen_port0 : s.setmode_gen_port1,
                    port == 0 ? s.setmode_mode_port0 : s.setmode_mode_port1};
                SetLinkMode(Access(), choice, model_, model_, stop);
                WorkEnded(false);
            });
        });
    }
    model_.SetButtonAction(ui::id::kReadSn, [this] {
        work_.Start([this](std::stop_token stop) {
            ReadSerialNumbers(Access(), model_, stop);
            WorkEnded(false);
        });
    });
    // Reads the image file and writes the copy beside the program; no controller is
    // touched, so it runs on the dialog's thread.
    model_.SetButtonAction(ui::id::kCreateNewFile, [this] {
        ImageDialog dialog{
            model_, model_, model_, front_end_, p_.utility.records(), options_.silent_mode};
        SaveCustomizedImage(ImageSettingsFrom(model_.Settings()), p_.utility.program_directory(),
                            dialog);
    });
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

bool CMy742BTORVELINDlg::EndAfterWork(int /*signal*/) {
    if (jobs_) jobs_->Interrupt();
    close_after_work_ = true;
    // Work that ends from now on sees close_after_work_ and ends the program itself.
    return model_.Busy();
}

void CMy742BTORVELINDlg::Say(const std::string& text) {
    model_.AddMessage(text);
    if (!front_end_.EchoesMessageArea()) {
        std::fprintf(p_.err(), "%s\n", text.c_str());
        std::fflush(p_.err());
    }
}

void CMy742BTORVELINDlg::WorkEnded(bool run_ended) {
    model_.EndWork(run_ended);
    if (close_after_work_) ExitProgram();
}

void CMy742BTORVELINDlg::RequestClose() {
    if (model_.Busy()) {
        if (!front_end_.AskYesNo(kCloseWhileBusyQuestion)) return;
        close_after_work_ = true;
        // The work may have ended while the question was open.
        if (model_.Busy()) return;
    }
    ExitProgram();
}

void CMy742BTORVELINDlg::SetStartupControlsEnabled(bool enabled) {
    model_.SetStartupControlsEnabled(enabled);
    if (enabled) WorkEnded(false);  // the start-up scan has ended
}

void CMy742BTORVELINDlg::ListControllers() {
    p_.utility.ScanPciBus();
    const int count = std::min<int>(p_.utility.controller_count(), kMaxControllers);
    listed_count_ = p_.utility.controller_count();
    for (int slot = 0; slot < count; ++slot) {
        const ControllerRecord& r = p_.utility.record(slot);
        char line[96];
        std::snprintf(line, sizeof line, kListLineFormats[slot], r.bus, r.device, r.function);
        model_.AddDeviceLine(line);
        ops_->ReportSpiRomVersion(slot, {});
        model_.CheckFoundDevice(slot);
    }
    for (int slot = 0; slot < count; ++slot) {
        const ControllerRecord& r = p_.utility.record(slot);
        SpiControllerRecord& spi = p_.spi_records[static_cast<size_t>(slot)];
        spi.bus = r.bus;
        spi.device = r.device;
        spi.function = r.function;
    }
    if (count == 0) model_.AddDeviceLine(kNoDevicesText);
    model_.ScrollDeviceBoxToEnd();
}

void CMy742BTORVELINDlg::ShowVersionJob() {
    ListControllers();
    const int count = p_.utility.controller_count();
    for (int i = 0; i < count; ++i) {
        const ControllerRecord& r = p_.utility.record(i);
        ConsolePrint(p_.out(), kTargetHostFormat, i, r.bus, r.device, r.function);
        ConsolePrint(p_.out(), kSubsystemLineFormat, r.ssid.c_str(), r.svid.c_str());
        ConsolePrint(p_.out(), kVersionLineFormat, r.fw_version.c_str());
    }
    if (count == 0) ConsolePrint(p_.out(), "%s", kShowNoDeviceText);
    if (options_.json) {
        std::vector<ControllerReport> reports;
        for (int i = 0; i < std::min(count, kMaxControllers); ++i) {
            reports.push_back(
                {&p_.utility.record(i), &p_.flash_records[static_cast<size_t>(i)], std::nullopt});
        }
        WriteJson(ControllersJson(reports));
    }
    if (count == 0) FinishJob(kStatusNoController);
    if (!options_.auto_mode) FinishJob(kStatusOk);
}

void CMy742BTORVELINDlg::CompareJob() {
    ListControllers();
    ConsolePrint(p_.out(), kCompareInputFormat, options_.compare_version.c_str());
    const int count = p_.utility.controller_count();
    // The controllers compared so far: the job stops at the first that differs.
    std::vector<ControllerReport> compared;
    if (count == 0) {
        ConsolePrint(p_.out(), "%s", kCompareNoDeviceText);
        if (options_.json) WriteJson(ControllersJson(compared));
        FinishJob(kStatusNoController);
    }
    for (int i = 0; i < std::min(count, kMaxControllers); ++i) {
        const ControllerRecord& r = p_.utility.record(i);
        ConsolePrint(p_.out(), kTargetHostFormat, i, r.bus, r.device, r.function);
        ConsolePrint(p_.out(), kVersionLineFormat, r.fw_version.c_str());
        const bool match =
            CompareVersionPattern(options_.compare_version, r.fw_version) == kStatusOk;
        compared.push_back({&r, &p_.flash_records[static_cast<size_t>(i)], match});
        if (!match) {
            ConsolePrint(p_.out(), "%s", kCompareFailText);
            if (options_.json) WriteJson(ControllersJson(compared));
            FinishJob(kStatusVersionMismatch);
        }
        ConsolePrint(p_.out(), "%s", kComparePassText);
    }
    if (options_.json) WriteJson(ControllersJson(compared));
    if (!options_.auto_mode) FinishJob(kStatusOk);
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

void CMy742BTORVELINDlg::ShowError(std::string_view text, std::string_view caption) {
    front_end_.ShowErrorMessage(text, caption, {});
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

bool CMy742BTORVELINDlg::EnterSerialNumber(int slot, int32_t sn_numbers, std::string& serial,
                                           std::stop_token stop) {
    ui::SerialEntryRequest request{.slot = slot, .sn_numbers = sn_numbers, .stop = std::move(stop)};
    if (slot >= 0 && slot < kMaxControllers) {
        const ControllerRecord& board = p_.utility.record(slot);
        request.bus = board.bus;
        request.device = board.device;
        request.function = board.function;
    }
    return front_end_.EnterSerialNumber(request, serial);
}

void CMy742BTORVELINDlg::ShowSerialNumber(std::string_view serial) {
    model_.StoreScannedSerial(serial);
}

void CMy742BTORVELINDlg::FinishJob(Status exit_code) {
    DriverIo().UnloadZeqIODriver();
    model_.KillProgressTimer();
    exit_code_ = exit_code;
    // The result stays on screen a moment, but only in a window: a console keeps it. A
    // program ended by a signal ends without the pause.
    if (p_.deferred_signals.pending() == 0 && (options_.console_mode || options_.auto_mode) &&
        front_end_.ShowsWindow()) {
        clock_.sleep_ms(3000);
    }
    ExitProgram();
}

void CMy742BTORVELINDlg::WriteJson(const std::string& document) {
    if (json_fd_ < 0) return;
    // The usual lines, queued before, still go to standard error: only once they have
    // all been written may standard output be put back. When standard error has
    // stopped taking them, no report is written (the exit status still says the outcome).
    if (!p_.console.Flush(SystemClock(), kConsoleFlushLimitMs)) return;
    ::dup2(json_fd_, STDOUT_FILENO);
    ::close(json_fd_);
    json_fd_ = -1;
    p_.console.Text(ConsoleStream::kOut, document);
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

void CMy742BTORVELINDlg::ExitProgram() {
    const int signal = p_.deferred_signals.pending();
    // An automatic run's report comes at its every end, an end by a signal included.
    if (options_.auto_mode && json_fd_ >= 0) {
        WriteJson(RunJsonDocument(signal != 0 ? 128 + signal : ExitStatusOf(exit_code_.load())));
    }
    if (signal == 0 && front_end_.ShowsWindow()) clock_.sleep_ms(500);
    // Ends the process at once, from whichever thread: other threads are not waited
    // for, and buffered output is flushed first. A program asked to end by a signal
    // ends by it, after the same clean-up.
    std::fflush(nullptr);
    // What is still queued for the console goes out now, unless the console has
    // stopped taking output: then the program ends without it.
    p_.console.Flush(SystemClock(), kConsoleFlushLimitMs);
    p_.runtime_dir.Remove();
    if (signal != 0) DeferredSignals::EndBySignal(signal);
    ::_exit(ExitStatusOf(exit_code_.load()));
}

void CMy742BTORVELINDlg::Run() {
    // An automatic run ends the program through its job; with /S the program stays,
    // invisible, until its run or something outside ends it.
    const bool ended_by_run = startup_started_ && options_.auto_mode;
    const bool needs_operator = !(ended_by_run || options_.silent_mode);
    if (options_.silent_mode && !ended_by_run) std::fprintf(p_.err(), "%s\n", kSilentWaitText);
    front_end_.RunEventLoop(needs_operator, [this] { RequestClose(); });
    // No operator can be reached.
    jobs_->JoinThreads();
    exit_code_ = kStatusFail;
    ExitProgram();
}

}  // namespace zeq
