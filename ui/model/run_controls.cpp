// The run controls (what starts or changes work), the device boxes, the result
// pictures and the locked and unlocked access states.
#include <array>

#include "ui/model/dialog_model.h"
#include "ui/model/dialog_texts.h"

namespace zeq::ui {
namespace {

// Slot n (0 to 3) is box n+1 in this order. CheckFoundDevice, MarkDeviceBox and
// EnableDeviceChecksLocked all index by it, and settings_.device_select uses the same slot
// numbers.
constexpr std::array<ControlId, 4> kDeviceBoxes = {id::kDevice1, id::kDevice2, id::kDevice3,
                                                   id::kDevice4};

// Disabled while a run goes on and whenever no operation is chosen.
constexpr std::array kRunControls = {
    id::kEraseBox,
    id::kUpdateBox,
    id::kRegisterTableBox,
    id::kDeviceGroup,
    id::kStart,
    id::kReScan,
    id::kSkipCustomerConfig,
    id::kSkipFirmwareRecord,
    id::kLoadFw,
    id::kSubSys,
    id::kSerialBox,
    id::kBarCodeScan,
    id::kSerialNumberEnable,
    id::kReadSn,
    id::kCreateNewFile,
};

// Follow the firmware update choice when the run controls come back.
constexpr std::array kUpdateControls = {
    id::kEraseBox,           id::kUpdateBox,   id::kRegisterTableBox, id::kSubSys,
    id::kSerialNumberEnable, id::kBarCodeScan, id::kReadSn,           id::kSerialBox,
};

// Settings an operator without a login must not change.
constexpr std::array kLockedSettings = {
    id::kFwUpdateEnable, id::kFwCheckEnable, id::kSaveIni,   id::kLoadIni,  id::kSerialNumberEnable,
    id::kSerialBox,      id::kBarCodeScan,   id::kSaveLog,   id::kReadSn,   id::kPort0,
    id::kPort1,          id::kGenPort0,      id::kModePort0, id::kGenPort1, id::kModePort1,
    id::kSetPort0,       id::kSetPort1,
};

}  // namespace

// With a level 1 login, the full unlocked set of run controls comes back. Without one, only the
// device boxes for the found controllers are enabled, and the locked state is applied again.
void DialogModel::UnlockRunControls() {
    const int count = ControllerCount();
    store_.Change([&](Edit& e, Deferred&) {
        if (login_.level1) {
            UnlockRunControlsLocked(e, count);
            return;
        }
        EnableDeviceChecksLocked(e, count);
        ShowLockedStateLocked(e);
    });
}

// Disabling always reaches the three buttons and all four device boxes. Enabling touches only the
// three buttons, and only with a level 1 login; it leaves the device boxes to
// EnableDeviceChecksLocked.
void DialogModel::SetStartupControlsEnabled(bool enabled) {
    store_.Change([&](Edit& e, Deferred&) {
        if (!enabled || login_.level1) {
            for (ControlId button : {id::kStart, id::kReScan, id::kCreateNewFile})
                e.PutEnabled(button, enabled);
        }
        if (!enabled) {
            for (ControlId box : kDeviceBoxes) e.PutEnabled(box, false);
        }
    });
}

// A slot outside 0 to 3 is ignored. The box and the slot's device_select entry are set in one
// change, so the record matches the check mark without going through OnDeviceBox.
void DialogModel::CheckFoundDevice(int slot) {
    if (slot < 0 || slot >= static_cast<int>(kDeviceBoxes.size())) return;
    store_.Change([&](Edit& e, Deferred&) {
        const ControlId box = kDeviceBoxes[static_cast<std::size_t>(slot)];
        e.PutEnabled(box, true);
        e.PutChecked(box, true);
        settings_.device_select[static_cast<std::size_t>(slot)] = 1;
    });
}

void DialogModel::MarkDeviceBox(int slot, std::string_view mark) {
    if (slot < 0 || slot >= static_cast<int>(kDeviceBoxes.size())) return;
    const ControlId box = kDeviceBoxes[static_cast<std::size_t>(slot)];
    // "1st device" becomes "1st FAIL": the box keeps its ordinal, and the whole text
    // still fits the box.
    std::string text(TemplateText(box));
    // An empty mark puts the template text back unchanged.
    if (!mark.empty()) text = text.substr(0, text.find(' ')) + " " + std::string(mark);
    store_.Change([&](Edit& e, Deferred&) { e.PutText(box, text); });
}

// Exactly one of the two pictures is visible afterwards; HidePicturesLocked is the only place here
// that hides both.
void DialogModel::ShowResultPicture(bool pass) {
    store_.Change([&](Edit& e, Deferred&) {
        e.PutVisible(id::kPassPicture, pass);
        e.PutVisible(id::kFailPicture, !pass);
    });
}

void DialogModel::ShowLockedState() {
    store_.Change([&](Edit& e, Deferred&) { ShowLockedStateLocked(e); });
}

// Only the check mark is taken from the record; whether the box is enabled is left to the access
// state.
void DialogModel::ShowSaveLogSetting() {
    store_.Change(
        [&](Edit& e, Deferred&) { e.PutChecked(id::kSaveLog, settings_.savelog_enable != 0); });
}

// --- Locked helpers --------------------------------------------------------------------

void DialogModel::LockRunControlsLocked(Edit& e) {
    // Only enabled, read-only and editable states change. Check marks and settings stay, so a
    // later unlock shows the same choices.
    for (ControlId control : kRunControls) e.PutEnabled(control, false);
    e.PutReadOnly(id::kIniPath, true);
    e.PutEditable(id::kSsidBox, false);
    e.PutEditable(id::kSvidBox, false);
}

void DialogModel::UnlockRunControlsLocked(Edit& e, int controller_count) {
    // Controls that depend on the firmware update choice come back only when fw_update_enable is
    // 1; otherwise every control in kUpdateControls is disabled.
    if (settings_.fw_update_enable == 1) {
        for (ControlId control :
             {id::kEraseBox, id::kUpdateBox, id::kRegisterTableBox, id::kSubSys}) {
            e.PutEnabled(control, true);
        }
        Deferred unused;
        HandlerContext sub_sys{id::kSubSys, unused, controller_count};
        // Replaying OnSubSys with the box's own check mark makes the SSID and SVID boxes editable
        // exactly when it is checked, and rewrites subsys_enable from that mark. Anything a
        // handler queued on `unused` would be dropped.
        OnSubSys(e, sub_sys, e.Find(id::kSubSys)->checked);
        e.PutEnabled(id::kSerialNumberEnable, true);
        e.PutEnabled(id::kBarCodeScan, settings_.serialnumber_enable != 0);
        e.PutEnabled(id::kReadSn, settings_.serialnumber_enable != 0);
        e.PutEnabled(id::kSerialBox, settings_.BarCode_enable == 0);
    } else {
        for (ControlId control : kUpdateControls) e.PutEnabled(control, false);
    }
    EnableDeviceChecksLocked(e, controller_count);
    e.PutReadOnly(id::kIniPath, false);
    // The skip boxes stay disabled on unlock.
    e.PutEnabled(id::kSkipCustomerConfig, false);
    e.PutEnabled(id::kSkipFirmwareRecord, false);
    for (ControlId control : {id::kLoadFw, id::kStart, id::kReScan, id::kCreateNewFile})
        e.PutEnabled(control, true);
}

// Boxes 1 to n are enabled and the others disabled; more than four controllers is a
// count the dialog cannot show, so the boxes are left as they are.
void DialogModel::EnableDeviceChecksLocked(Edit& e, int controller_count) {
    // With a count of 2, boxes 1 and 2 are enabled and boxes 3 and 4 disabled. A count of 0 or
    // below disables all four.
    if (controller_count > static_cast<int>(kDeviceBoxes.size())) return;
    for (std::size_t slot = 0; slot < kDeviceBoxes.size(); ++slot) {
        e.PutEnabled(kDeviceBoxes[slot], static_cast<int>(slot) < controller_count);
    }
}

void DialogModel::HidePicturesLocked(Edit& e) {
    e.PutVisible(id::kPassPicture, false);
    e.PutVisible(id::kFailPicture, false);
}

void DialogModel::ShowLockedStateLocked(Edit& e) {
    LockRunControlsLocked(e);
    // Save FW Image is hidden as well as disabled, so it appears again only through
    // ShowUnlockedStateLocked with a level 2 login.
    for (ControlId control : kLockedSettings) e.PutEnabled(control, false);
    e.PutEnabled(id::kSaveFwImage, false);
    e.PutVisible(id::kSaveFwImage, false);
}

void DialogModel::ShowUnlockedStateLocked(Edit& e, Deferred& after, int controller_count) {
    e.PutEnabled(id::kFwUpdateEnable, true);
    e.PutEnabled(id::kFwCheckEnable, true);
    HandlerContext context{id::kFwUpdateEnable, after, controller_count};
    // Replaying the operation choice with the update box's current mark either unlocks the run
    // controls or locks them. When the box is checked, ChooseExclusive also unchecks the other
    // operation boxes and clears their flags.
    OnOperationChoice(e, context, e.Find(id::kFwUpdateEnable)->checked);
    if (login_.level2) {
        e.PutEnabled(id::kSaveFwImage, true);
        e.PutVisible(id::kSaveFwImage, true);
    }
    for (ControlId control : {id::kSaveIni, id::kLoadIni, id::kPort0, id::kPort1, id::kSaveLog,
                              id::kSerialNumberEnable}) {
        e.PutEnabled(control, true);
    }
    // Load FW comes back whenever firmware check is chosen, even if the update branch above left
    // it disabled.
    if (settings_.fw_check_enable == 1) e.PutEnabled(id::kLoadFw, true);
}

// login_ is replaced whole. Levels with level1 false, such as the empty levels OnLockButton passes
// without a login hook, give the locked state and the unlock caption.
void DialogModel::ApplyLogin(LoginLevels levels) {
    const int count = ControllerCount();
    store_.Change([&](Edit& e, Deferred& after) {
        login_ = levels;
        if (login_.level1) {
            e.PutText(id::kLockButton, text::kLock);
            ShowUnlockedStateLocked(e, after, count);
            // The save log check mark is taken from the record again after the unlock.
            e.PutChecked(id::kSaveLog, settings_.savelog_enable != 0);
        } else {
            e.PutText(id::kLockButton, text::kUnlock);
            ShowLockedStateLocked(e);
        }
    });
}

}  // namespace zeq::ui
