#include "app/main_dialog.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/console.h"
#include "app/console_jobs.h"
#include "app/console_progress.h"
#include "app/escaped_text.h"
#include "app/process_control.h"
#include "app/program_texts.h"
#include "ops/customized_copy.h"
#include "ops/image_dialog.h"
#include "ops/image_settings_view.h"
#include "ops/link_mode_setting.h"
#include "ops/serial_number_report.h"
#include "ops/thread_priority.h"
#include "settings/ini_layout.h"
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
    if (options_.json) p_.json.SetAside();
    // Echoed escaped: a word may hold bytes a terminal would act on.
    for (const std::string& word : options_.ignored) {
        std::fprintf(p_.err(), kIgnoredArgumentFormat, EscapedForTerminal(word).c_str());
    }
    const char* job_run = options_.auto_mode ? "/A" : options_.show_version_job ? "/D" : "/T";
    for (const std::string& dropped : options_.dropped)
        std::fprintf(p_.err(), kDroppedJobFormat, dropped.c_str(), job_run);
    if (options_.auto_mode) {
        model_.ApplyAutoModeLayout();
        p_.json.ExpectRunReport();
    }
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
        p_.json.ExpectRunReport();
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

    if (options_.show_version_job) {
        ListControllers();
        EndConsoleJob(ShowVersionsJob(p_, options_.auto_mode));
    }
    if (options_.compare_job) {
        ListControllers();
        EndConsoleJob(CompareVersionsJob(p_, options_.compare_version, options_.auto_mode));
    }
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

void CMy742BTORVELINDlg::EndConsoleJob(const ConsoleJobResult& result) {
    if (options_.json) p_.json.Write(p_.console, result.json);
    if (result.exit) FinishJob(*result.exit);
}

void CMy742BTORVELINDlg::ShowError(std::string_view text, std::string_view caption) {
    front_end_.ShowErrorMessage(text, caption, {});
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

void CMy742BTORVELINDlg::ExitProgram() {
    const int signal = p_.deferred_signals.pending();
    // An automatic run's report comes at its every end, an end by a signal included.
    if (options_.auto_mode && p_.json.waiting()) {
        p_.json.Write(p_.console, RunJsonDocument(signal != 0 ? 128 + signal
                                                              : ExitStatusOf(exit_code_.load())));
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
