// The production dialog without a framework: every control's state keyed by its id,
// the routines the threads call, and the operator's input. A view draws it and
// forwards events to it; the headless front end uses it without drawing.
//
// The dialog's rules over its control store (control_store.h): the handlers of the
// controls, the access states, the run controls and the settings record they show.
// Any thread may call any method: the store's lock guards the controls and the rules'
// own state alike, and change notices, message boxes and the injected hooks run
// outside it.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/dialog_sinks.h"
#include "settings/ini.h"
#include "ui/model/control_state.h"
#include "ui/model/control_store.h"
#include "ui/model/file_request.h"
#include "ui/model/model_change.h"

namespace zeq::ui {

// What the model needs from the layers it must not depend on. Each may be empty.
struct DialogModelHooks {
    // Controllers found by the last scan (device boxes 1 to n are enabled).
    std::function<int()> controller_count;
    // Validates the image file `load_fw` and shows its versions; called only for a
    // file that passes the file access check.
    std::function<void(const std::string& load_fw)> check_image;
    // Shows the login dialog and returns the flags it left.
    std::function<LoginLevels()> run_login;
    // Message boxes of the edit box checks and of loading a settings file.
    MessageBoxes* message_boxes = nullptr;
    // Shows a file chooser; the chosen path, or nothing on Cancel.
    std::function<std::optional<std::string>(const FileRequest&)> choose_file;
    // Where the file choosers open, and what a relative image path in a loaded
    // settings file is taken relative to.
    std::string program_directory;
};

// The job threads reach it through the narrow interfaces below and the methods named
// as the job host's (UnlockRunControls, SetProgressFailed, ShowResultPicture, ...).
//
// Busy: from the moment work that touches the controllers is accepted ("Start",
// "Re-Scan", "Set", "READ SN", the Space key, the start-up scan) until EndWork, the
// controls that start such work stay disabled whatever else the dialog does (a login,
// the end of a run), so two pieces of work never reach one controller at once.
//
// Once the session has loaded the settings file into it, the settings record is written
// only here, under the store's lock: by the controls' handlers, by the scan's device
// selection and by "Load ini". Others read a copy (Settings()).
class DialogModel final : public MessageArea,
                          public MessageText,
                          public DeviceBox,
                          public VersionLabels {
  public:
    // `settings` is the program's one settings record: the controls write it as they change.
    DialogModel(CIni& settings, DialogModelHooks hooks);
    DialogModel(const DialogModel&) = delete;
    DialogModel& operator=(const DialogModel&) = delete;

    void SetChangeListener(ChangeListener listener);
    // What a button does beyond the model ("Start", "Re-Scan", "Set", "READ SN",
    // "Create New File"); it runs on the clicking thread once the model has done its
    // part. For the work buttons the model is then busy until EndWork.
    void SetButtonAction(ControlId button, std::function<void()> action);
    // What the Space key does once the model has accepted it (rescan, then a run).
    void SetSpaceAction(std::function<void()> action);

    // Reading. An id the dialog does not have reads as nothing / empty.
    std::optional<ControlState> Control(ControlId control) const;
    std::string Text(ControlId control) const;
    ProgressState Progress() const;
    WindowState Window() const;
    LoginLevels Login() const;
    // A copy of the settings record, consistent as of one moment.
    CIni Settings() const;
    bool Busy() const;

    // Setting a text does not run the box's input checks.
    void SetText(ControlId control, std::string_view text);
    void SetCaption(std::string_view caption);

    // Start-up: device boxes unchecked, SSID and SVID boxes read-only and disabled,
    // result pictures hidden, starting texts of the message area, device box and labels.
    void InitialiseControls();

    // Message area (1020).
    void AddMessage(std::string_view text) override;
    void ScrollMessagesToEnd() override;
    void SetMessageText(std::string_view text) override;
    void AppendMessageText(std::string_view text) override;
    // The message area's text becomes "Message:".
    void ResetMessages();
    // Device box (1027).
    void AddDeviceLine(std::string_view text) override;
    void ScrollDeviceBoxToEnd();
    // Version labels (1024, 1025).
    void SetFirmwareVersionLabel(std::string_view text) override;
    void SetOptionRomVersionLabel(std::string_view text) override;

    // Progress bar (1031) and timer 1.
    void StartProgressTimer();
    void KillProgressTimer();
    // One timer period: the bar moves on by one and wraps from 100 to 0. Does nothing
    // when the timer is not running (a tick queued before it was killed).
    void Tick();
    // The bar at the end of its range (a job's end).
    void SetProgressFull();
    // Red and full: a controller failed.
    void SetProgressFailed();

    // Run controls and access states. The end of a run or a rescan. Locked (nobody logged in), the
    // dialog stays locked: only the device boxes follow the controllers found.
    void UnlockRunControls();
    // While the start-up scan runs: off are "Start", "Create New File", "Re-Scan" and the
    // device boxes; on again are the three buttons, unless the dialog is locked.
    void SetStartupControlsEnabled(bool enabled);

    // Busy state. BeginWork is false (and changes nothing) while busy already.
    bool BeginWork();
    // The work has ended; `run_ended` when it was a run.
    void EndWork(bool run_ended = false);
    // Start's own part (trace line, run controls locked, pictures hidden) for a run the
    // Space key started.
    void PrepareRun();
    // The Space key: with "BarCodeScan" on and a run ended, nothing busy and no restart
    // asked for, hides the pictures, resets the device list, becomes busy and runs the
    // Space action. True when the key was used (consumed).
    bool PressSpace();
    // A restart of the machine was asked for: the Space key starts no further run,
    // until the system refuses the restart.
    void NoteRestartRequested();
    void NoteRestartRefused();
    // A serial number scanned for an update: shown in box 1049 and kept in `ATA_Serial`.
    void StoreScannedSerial(std::string_view serial);
    // A controller was found in `slot` (0-3): its device box is enabled and checked and
    // the slot is selected in the settings.
    void CheckFoundDevice(int slot);
    // The device box of `slot` (0-3) shows its ordinal and `mark` ("1st FAIL"), or its
    // name ("1st device") when `mark` is empty: a run's failures stay on the box that
    // failed until the next run.
    void MarkDeviceBox(int slot, std::string_view mark);
    // Shows the PASS (1043) or the FAIL (1044) picture and hides the other.
    void ShowResultPicture(bool pass);
    void ApplySettingsToControls();
    void ShowLockedState();
    void ApplyAutoModeLayout();
    // "SaveLog" box from `savelog_enable` (start-up and after a login).
    void ShowSaveLogSetting();

    // Operator input, as a view forwards it. Input to a control that is disabled,
    // hidden or read-only is ignored (a late event from before the control changed).
    // A check box toggles and runs its handler; a button runs its handler and action.
    void Click(ControlId control);
    // The operator changed an edit box's text (typing limit applied, then its check).
    void EditText(ControlId control, std::string_view text);
    // The operator picked list entry `index` (-1: none) of a combo box.
    void SelectItem(ControlId control, int index);

  private:
    using Deferred = ControlStore::Deferred;
    using Edit = ControlStore::Edit;
    struct HandlerContext {
        ControlId control;
        Deferred& after;  // runs outside the lock, in order, after the notices
        int controller_count;
    };
    struct HandlerRow;
    static const HandlerRow* FindHandler(ControlId control);

    int ControllerCount() const;

    // Everything below runs inside store_.Change (the lock held).
    void LockRunControlsLocked(Edit& e);
    void UnlockRunControlsLocked(Edit& e, int controller_count);
    void EnableDeviceChecksLocked(Edit& e, int controller_count);
    void ShowLockedStateLocked(Edit& e);
    void ShowUnlockedStateLocked(Edit& e, Deferred& after, int controller_count);
    void ShowSettingsLocked(Edit& e);
    void HidePicturesLocked(Edit& e);
    void PrepareRunLocked(Edit& e);

    // Handlers of the controls; `checked` is the box's state after the click.
    template <typename Row, std::size_t N>
    void ChooseExclusive(Edit& e, const std::array<Row, N>& group, ControlId box, bool checked);
    void OnOperationChoice(Edit& e, HandlerContext& context, bool checked);
    void OnFlashOperation(Edit& e, HandlerContext& context, bool checked);
    void OnFlagBox(Edit& e, HandlerContext& context, bool checked);
    void OnDeviceBox(Edit& e, HandlerContext& context, bool checked);
    void OnSubSys(Edit& e, HandlerContext& context, bool checked);
    void OnPort(Edit& e, HandlerContext& context, bool checked);
    void OnBarCodeScan(Edit& e, HandlerContext& context, bool checked);
    void OnSerialNumberEnable(Edit& e, HandlerContext& context, bool checked);
    void OnStart(Edit& e, HandlerContext& context, bool checked);
    void OnReScan(Edit& e, HandlerContext& context, bool checked);
    void OnWorkButton(Edit& e, HandlerContext& context, bool checked);
    void OnSaveIni(Edit& e, HandlerContext& context, bool checked);
    void OnLoadIni(Edit& e, HandlerContext& context, bool checked);
    void OnLoadFw(Edit& e, HandlerContext& context, bool checked);
    void OnLockButton(Edit& e, HandlerContext& context, bool checked);
    void OnIniPathText(Edit& e, HandlerContext& context, std::string_view text);
    void OnSsidText(Edit& e, HandlerContext& context, std::string_view text);
    void OnSvidText(Edit& e, HandlerContext& context, std::string_view text);
    void OnSerialText(Edit& e, HandlerContext& context, std::string_view text);
    void OnListSelection(Edit& e, HandlerContext& context, int index);

    void CheckHexBox(Edit& e, HandlerContext& context, std::string_view text,
                     std::string_view invalid_message, IniText CIni::*field);
    void RejectBoxText(HandlerContext& context, ControlId box, std::string_view message);
    void ApplyLogin(LoginLevels levels);
    std::optional<std::string> ChooseFile(FileKind kind, std::string_view filter) const;
    void LoadIniFile(const std::string& path);

    CIni& settings_;
    const DialogModelHooks hooks_;
    ControlStore store_;

    // Under the store's lock.
    bool run_ended_ = false;
    bool restart_requested_ = false;
    std::function<void()> space_action_;
    LoginLevels login_;
    std::map<ControlId, std::function<void()>> actions_;
};

}  // namespace zeq::ui
