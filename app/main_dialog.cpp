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
#include "ops/image_settings_view.h"
#include "ops/version_pattern.h"
#include "settings/result_log.h"
#include "ui/headless/serial_number_entry.h"
#include "ui/model/control_ids.h"

namespace zeq {

CMy742BTORVELINDlg::CMy742BTORVELINDlg(ProgramObjects& program, MessageBoxes& boxes, bool headless)
    : p_(program),
      boxes_(boxes),
      headless_(headless),
      clock_(SystemClock()),
      model_(program.settings,
             ui::DialogModelHooks{[this] { return static_cast<int>(p_.utility.controller_count()); },
                                  [this](const std::string& path) { CheckImageFile(path); },
                                  nullptr, &boxes}) {}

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
        boxes_.ShowOk(kUsageText);
        FinishJob(kStatusOk);
    }
    if (options_.auto_mode) model_.ApplyAutoModeLayout();
    if (!options_.error_text.empty()) {
        boxes_.ShowOk(options_.error_text);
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

    const std::string ini_path = p_.utility.ProgramFile(kSettingsFileName);
    p_.settings.ini_auto_mode = 0;
    p_.settings.LoadIni(ini_path, p_.utility.program_directory(),
                        [this](const std::string& text) { boxes_.ShowOk(text); });
    if (p_.settings.ini_auto_mode != 0) {
        options_.auto_mode = true;
        model_.ApplyAutoModeLayout();
    }
    p_.settings.ini_file_path = ini_path;

    ops_ = std::make_unique<FlashOperations>(FlashOperationsDeps{
        p_.spi, p_.flash, p_.utility, p_.spi_records, p_.flash_records, p_.settings, DriverIo(), clock_, *this,
        model_, model_, boxes_, *this, &std::cout, options_.silent_mode});
    jobs_ = std::make_unique<JobControl>(*this, *ops_, p_.settings, p_.utility, clock_, Mode(), &p_.flash_lock);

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
    // Without the driver an automatic or silent run has nothing to wait for, and
    // without a window nobody can be shown the empty dialog either.
    if (!driver_loaded && (options_.auto_mode || options_.silent_mode || headless_)) {
        FinishJob(kStatusNoController);
    }

    model_.ApplySettingsToControls();
    model_.ShowSaveLogSetting();
    model_.SetText(ui::id::kLockButton, "Unlock");
    model_.ShowLockedState();

    // Started once the controls and the settings record are set up: the thread
    // writes the record (auto mode) and the controls, and must not race with the
    // steps above.
    if (start_startup_thread) {
        jobs_->StartStartupThread();
        startup_started_ = true;
    }
}

void CMy742BTORVELINDlg::ListControllers() {
    p_.utility.ScanPciBus();
    const int count = std::min<int>(p_.utility.controller_count(), kMaxControllers);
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
    image::ImageSettings view = ImageSettingsFrom(p_.settings);
    view.load_fw = path;
    image::ImageDialog dialog{*this, model_, model_, boxes_, p_.utility.records(), options_.silent_mode};
    return image::CheckImageFile(view, dialog);
}

void CMy742BTORVELINDlg::WriteResultLog() {
    zeq::WriteResultLog(p_.settings, p_.utility.records(), p_.utility.controller_count(),
                        p_.utility.program_directory(), clock_);
}

void CMy742BTORVELINDlg::ShowError(std::string_view text, std::string_view /*caption*/) { boxes_.ShowOk(text); }

void CMy742BTORVELINDlg::RestartMachine(bool silent) { zeq::RestartMachine(silent); }

void CMy742BTORVELINDlg::AddMessage(std::string_view text) {
    model_.AddMessage(text);
    if (headless_ && !options_.silent_mode) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
}

bool CMy742BTORVELINDlg::EnterSerialNumber(int32_t sn_numbers, std::string& serial, std::stop_token stop) {
    return ReadSerialNumberLines(STDIN_FILENO, sn_numbers, serial, std::move(stop));
}

void CMy742BTORVELINDlg::ShowSerialNumber(std::string_view serial) { model_.SetText(ui::id::kSerialBox, serial); }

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

void CMy742BTORVELINDlg::RunHeadless() {
    // An automatic run ends the program through its job; with /S the program stays,
    // invisible, until it is ended from outside.
    if ((startup_started_ && options_.auto_mode) || options_.silent_mode) {
        for (;;) ::pause();
    }
    std::fprintf(stderr, "%s\n", kHeadlessNoOperatorText);
    jobs_->JoinThreads();
    exit_code_ = kStatusFail;
    ExitProgram();
}

}  // namespace zeq
