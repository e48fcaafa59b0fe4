#include "app/main_dialog.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "app/console.h"
#include "app/process_control.h"
#include "app/program_texts.h"
#include "app/restart.h"
#include "image/check_image_file.h"
#include "image/image_dialog.h"
#include "image/customized_copy.h"
#include "ops/image_settings_view.h"
#include "ops/link_mode_setting.h"
#include "ops/serial_number_report.h"
#include "ops/thread_priority.h"
#include "ops/version_pattern.h"
#include "settings/result_log.h"
#include "ui/model/control_ids.h"
#include "ui/model/dialog_texts.h"

namespace zeq {

CMy742BTORVELINDlg::CMy742BTORVELINDlg(ProgramObjects& program, ui::FrontEnd& front_end, Clock& clock)
    : p_(program),
      front_end_(front_end),
      clock_(clock),
      model_(program.settings,
             ui::DialogModelHooks{
                 .controller_count = [this] { return listed_count_.load(); },
                 .check_image = [this](const std::string& path) { CheckImageFile(path); },
                 .run_login = [this] { return front_end_.RunLogin(); },
                 .message_boxes = &front_end,
                 .choose_file = [this](const ui::FileRequest& request) { return front_end_.ChooseFile(request); },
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
    if (options_.auto_mode) model_.ApplyAutoModeLayout();
    if (!options_.error_text.empty()) {
        front_end_.ShowOk(options_.error_text);
        FinishJob(kStatusInvalid);
    }

    if (options_.console_mode) {
        AttachConsoleOutput();
        ConsolePrint(kBannerFormat, kProgramName, kVersionText);
    } else {
        DetachConsole();
    }
    char title[64];
    std::snprintf(title, sizeof title, "%s %s", kProgramName, kVersionText);
    model_.SetCaption(title);

    // Ends another running copy, but never while it works on a flash; when that copy
    // keeps working past the limit, this one gives way.
    if (TerminateOtherInstances(p_.flash_lock, clock_, stderr) == OtherCopy::kStillWorking) {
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

    // The jobs work on their own copy of the record; nothing else runs yet.
    run_settings_ = p_.settings;
    ops_ = std::make_unique<FlashOperations>(FlashOperationsDeps{
        p_.spi, p_.flash, p_.utility, p_.spi_records, p_.flash_records, run_settings_, DriverIo(), clock_, model_,
        model_, model_, front_end_, *this, &std::cout, options_.silent_mode});
    jobs_ = std::make_unique<JobControl>(*this, *ops_, run_settings_, p_.utility, clock_, Mode(), &p_.flash_lock);
    SetUpButtons();

    IoLibrary& io = DriverIo();
    io.UnloadZeqIODriver();
    bool start_startup_thread = false;
    const bool driver_loaded = io.LoadZeqIODriver() != 0;
    if (driver_loaded) {
        start_startup_thread = !options_.compare_job && !options_.show_version_job;
    } else {
        io.UnloadZeqIODriver();
        // The library has said why on standard error; this says what follows.
        std::fprintf(stderr, "%s\n", kDriverNotLoadedText);
    }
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

ControllerAccess CMy742BTORVELINDlg::Access() {
    return ControllerAccess{p_.spi,  p_.flash, p_.utility, p_.spi_records, p_.flash_records,
                            DriverIo(), clock_,  &std::cout};
}

void CMy742BTORVELINDlg::TakeRunSettings() { run_settings_ = model_.Settings(); }

// Each work button's model part has made the dialog busy; the work itself runs in the
// background and ends with WorkEnded.
void CMy742BTORVELINDlg::SetUpButtons() {
    model_.SetButtonAction(ui::id::kStart, [this] {
        work_.Start([this](std::stop_token) { RunJob(); });
    });
    model_.SetSpaceAction([this] {
        work_.Start([this](std::stop_token) {
            ListControllers();
            model_.PrepareRun();
            RunJob();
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
                const LinkModeChoice choice{port, port == 0 ? s.setmode_gen_port0 : s.setmode_gen_port1,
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
        image::ImageDialog dialog{model_, model_, model_, front_end_, p_.utility.records(), options_.silent_mode};
        image::SaveCustomizedImage(ImageSettingsFrom(model_.Settings()), p_.utility.program_directory(), dialog);
    });
}

void CMy742BTORVELINDlg::RunJob() {
    TakeRunSettings();
    SetCurrentThreadPriority(ThreadPriority::kHighest);
    jobs_->JobThread();
    WorkEnded(true);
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
    // No run goes on while the controllers are listed: an automatic run starts from
    // the record as the listing left it.
    TakeRunSettings();
}

void CMy742BTORVELINDlg::ShowVersionJob() {
    ListControllers();
    const int count = p_.utility.controller_count();
    for (int i = 0; i < count; ++i) {
        const ControllerRecord& r = p_.utility.record(i);
        ConsolePrint(kTargetHostFormat, i, r.bus, r.device, r.function);
        ConsolePrint(kSubsystemLineFormat, r.ssid.c_str(), r.svid.c_str());
        ConsolePrint(kVersionLineFormat, r.fw_version.c_str());
    }
    if (count == 0) {
        ConsolePrint("%s", kShowNoDeviceText);
        FinishJob(kStatusNoController);
    }
    if (!options_.auto_mode) FinishJob(kStatusOk);
}

void CMy742BTORVELINDlg::CompareJob() {
    ListControllers();
    ConsolePrint(kCompareInputFormat, options_.compare_version.c_str());
    const int count = p_.utility.controller_count();
    if (count == 0) {
        ConsolePrint("%s", kCompareNoDeviceText);
        FinishJob(kStatusNoController);
    }
    for (int i = 0; i < count; ++i) {
        const ControllerRecord& r = p_.utility.record(i);
        ConsolePrint(kTargetHostFormat, i, r.bus, r.device, r.function);
        ConsolePrint(kVersionLineFormat, r.fw_version.c_str());
        if (CompareVersionPattern(options_.compare_version, r.fw_version) != kStatusOk) {
            ConsolePrint("%s", kCompareFailText);
            FinishJob(kStatusVersionMismatch);
        }
        ConsolePrint("%s", kComparePassText);
    }
    if (!options_.auto_mode) FinishJob(kStatusOk);
}

Status CMy742BTORVELINDlg::CheckImageFile(const std::string& path) {
    image::ImageSettings view = ImageSettingsFrom(model_.Settings());
    view.load_fw = path;
    image::ImageDialog dialog{model_, model_, model_, front_end_, p_.utility.records(), options_.silent_mode};
    return image::CheckImageFile(view, dialog);
}

// On the job's thread, with the job's settings.
void CMy742BTORVELINDlg::WriteResultLog() {
    zeq::WriteResultLog(run_settings_, p_.utility.records(), p_.utility.controller_count(),
                        p_.utility.program_directory(), clock_);
}

void CMy742BTORVELINDlg::ShowError(std::string_view text, std::string_view /*caption*/) { front_end_.ShowOk(text); }

// The Space key starts no further run once a restart is asked for, unless the system
// refuses it.
void CMy742BTORVELINDlg::RestartMachine(bool silent) {
    model_.NoteRestartRequested();
    zeq::RestartMachine(silent, [this] { model_.NoteRestartRefused(); });
}

bool CMy742BTORVELINDlg::EnterSerialNumber(int slot, int32_t sn_numbers, std::string& serial, std::stop_token stop) {
    return front_end_.EnterSerialNumber(ui::SerialEntryRequest{.slot = slot, .sn_numbers = sn_numbers, .stop = std::move(stop)},
                                        serial);
}

void CMy742BTORVELINDlg::ShowSerialNumber(std::string_view serial) { model_.StoreScannedSerial(serial); }

void CMy742BTORVELINDlg::FinishJob(Status exit_code) {
    DriverIo().UnloadZeqIODriver();
    model_.KillProgressTimer();
    exit_code_ = exit_code;
    if (options_.console_mode || options_.auto_mode) clock_.sleep_ms(3000);
    ExitProgram();
}

void CMy742BTORVELINDlg::ExitProgram() {
    clock_.sleep_ms(500);
    // Ends the process at once, from whichever thread: other threads are not waited
    // for, and buffered output is flushed first.
    std::fflush(nullptr);
    ::_exit(ExitStatusOf(exit_code_.load()));
}

void CMy742BTORVELINDlg::Run() {
    // An automatic run ends the program through its job; with /S the program stays,
    // invisible, until its run or something outside ends it.
    const bool needs_operator = !((startup_started_ && options_.auto_mode) || options_.silent_mode);
    front_end_.RunEventLoop(needs_operator, [this] { RequestClose(); });
    // No operator can be reached.
    jobs_->JoinThreads();
    exit_code_ = kStatusFail;
    ExitProgram();
}

}  // namespace zeq
