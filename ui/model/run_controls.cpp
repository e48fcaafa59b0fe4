// The run controls (what starts or changes work), the device boxes, the result
// pictures and the locked and unlocked access states.
#include <array>

#include "ui/model/dialog_model.h"
#include "ui/model/dialog_texts.h"

namespace zeq::ui {
namespace {

constexpr std::array<ControlId, 4> kDeviceBoxes = {id::kDevice1, id::kDevice2, id::kDevice3, id::kDevice4};

// Disabled while a run goes on and whenever no operation is chosen.
constexpr std::array kRunControls = {
    id::kEraseBox,   id::kUpdateBox, id::kRegisterTableBox,  id::kDeviceGroup,  id::kStart,
    id::kReScan,     id::kSkipCustomerConfig, id::kSkipFirmwareRecord, id::kLoadFw, id::kSubSys,
    id::kSerialBox,  id::kBarCodeScan, id::kSerialNumberEnable, id::kReadSn, id::kCreateNewFile,
};

// Follow the firmware update choice when the run controls come back.
constexpr std::array kUpdateControls = {
    id::kEraseBox, id::kUpdateBox, id::kRegisterTableBox, id::kSubSys, id::kSerialNumberEnable,
    id::kBarCodeScan, id::kReadSn, id::kSerialBox,
};

// Settings an operator without a login must not change.
constexpr std::array kLockedSettings = {
    id::kFwUpdateEnable, id::kFwCheckEnable, id::kSaveIni,   id::kLoadIni,   id::kSerialNumberEnable,
    id::kSerialBox,      id::kBarCodeScan,   id::kSaveLog,   id::kReadSn,    id::kPort0,
    id::kPort1,          id::kGenPort0,      id::kModePort0, id::kGenPort1,  id::kModePort1,
    id::kSetPort0,       id::kSetPort1,
};

}  // namespace

void DialogModel::LockRunControls() {
    Mutate([&](Deferred&) { LockRunControlsLocked(); });
}

void DialogModel::UnlockRunControls() {
    const int count = ControllerCount();
    Mutate([&](Deferred&) {
        if (login_.level1) {
            UnlockRunControlsLocked(count);
            return;
        }
        EnableDeviceChecksLocked(count);
        ShowLockedStateLocked();
    });
}

void DialogModel::EnableDeviceChecks() {
    const int count = ControllerCount();
    Mutate([&](Deferred&) { EnableDeviceChecksLocked(count); });
}

void DialogModel::SetStartupControlsEnabled(bool enabled) {
    Mutate([&](Deferred&) {
        if (!enabled || login_.level1) {
            for (ControlId button : {id::kStart, id::kReScan, id::kCreateNewFile}) PutEnabled(button, enabled);
        }
        if (!enabled) {
            for (ControlId box : kDeviceBoxes) PutEnabled(box, false);
        }
    });
}

void DialogModel::CheckFoundDevice(int slot) {
    if (slot < 0 || slot >= static_cast<int>(kDeviceBoxes.size())) return;
    Mutate([&](Deferred&) {
        const ControlId box = kDeviceBoxes[static_cast<std::size_t>(slot)];
        PutEnabled(box, true);
        PutChecked(box, true);
        settings_.device_select[static_cast<std::size_t>(slot)] = 1;
    });
}

void DialogModel::ShowResultPicture(bool pass) {
    Mutate([&](Deferred&) {
        PutVisible(id::kPassPicture, pass);
        PutVisible(id::kFailPicture, !pass);
    });
}

void DialogModel::HideResultPictures() {
    Mutate([&](Deferred&) { HidePicturesLocked(); });
}

void DialogModel::ShowLockedState() {
    Mutate([&](Deferred&) { ShowLockedStateLocked(); });
}

void DialogModel::ShowUnlockedState() {
    const int count = ControllerCount();
    Mutate([&](Deferred& after) { ShowUnlockedStateLocked(after, count); });
}

void DialogModel::ShowSaveLogSetting() {
    Mutate([&](Deferred&) { PutChecked(id::kSaveLog, settings_.savelog_enable != 0); });
}

// --- Locked helpers --------------------------------------------------------------------

void DialogModel::LockRunControlsLocked() {
    for (ControlId control : kRunControls) PutEnabled(control, false);
    PutReadOnly(id::kIniPath, true);
    PutEditable(id::kSsidBox, false);
    PutEditable(id::kSvidBox, false);
}

void DialogModel::UnlockRunControlsLocked(int controller_count) {
    if (settings_.fw_update_enable == 1) {
        for (ControlId control : {id::kEraseBox, id::kUpdateBox, id::kRegisterTableBox, id::kSubSys}) {
            PutEnabled(control, true);
        }
        Deferred unused;
        HandlerContext sub_sys{id::kSubSys, unused, controller_count};
        OnSubSys(sub_sys, Find(id::kSubSys)->checked);
        PutEnabled(id::kSerialNumberEnable, true);
        PutEnabled(id::kBarCodeScan, settings_.serialnumber_enable != 0);
        PutEnabled(id::kReadSn, settings_.serialnumber_enable != 0);
        PutEnabled(id::kSerialBox, settings_.BarCode_enable == 0);
    } else {
        for (ControlId control : kUpdateControls) PutEnabled(control, false);
    }
    EnableDeviceChecksLocked(controller_count);
    PutReadOnly(id::kIniPath, false);
    PutEnabled(id::kSkipCustomerConfig, false);
    PutEnabled(id::kSkipFirmwareRecord, false);
    for (ControlId control : {id::kLoadFw, id::kStart, id::kReScan, id::kCreateNewFile}) PutEnabled(control, true);
}

// Boxes 1 to n are enabled and the others disabled; more than four controllers is a
// count the dialog cannot show, so the boxes are left as they are.
void DialogModel::EnableDeviceChecksLocked(int controller_count) {
    if (controller_count > static_cast<int>(kDeviceBoxes.size())) return;
    for (std::size_t slot = 0; slot < kDeviceBoxes.size(); ++slot) {
        PutEnabled(kDeviceBoxes[slot], static_cast<int>(slot) < controller_count);
    }
}

void DialogModel::HidePicturesLocked() {
    PutVisible(id::kPassPicture, false);
    PutVisible(id::kFailPicture, false);
}

void DialogModel::ShowLockedStateLocked() {
    LockRunControlsLocked();
    for (ControlId control : kLockedSettings) PutEnabled(control, false);
    PutEnabled(id::kSaveFwImage, false);
    PutVisible(id::kSaveFwImage, false);
}

void DialogModel::ShowUnlockedStateLocked(Deferred& after, int controller_count) {
    PutEnabled(id::kFwUpdateEnable, true);
    PutEnabled(id::kFwCheckEnable, true);
    HandlerContext context{id::kFwUpdateEnable, after, controller_count};
    OnFwUpdateEnable(context, Find(id::kFwUpdateEnable)->checked);
    if (login_.level2) {
        PutEnabled(id::kSaveFwImage, true);
        PutVisible(id::kSaveFwImage, true);
    }
    for (ControlId control : {id::kSaveIni, id::kLoadIni, id::kPort0, id::kPort1, id::kSaveLog,
                              id::kSerialNumberEnable}) {
        PutEnabled(control, true);
    }
    if (settings_.fw_check_enable == 1) PutEnabled(id::kLoadFw, true);
}

void DialogModel::ApplyLogin(LoginLevels levels) {
    const int count = ControllerCount();
    Mutate([&](Deferred& after) {
        login_ = levels;
        if (login_.level1) {
            PutText(id::kLockButton, text::kLock);
            ShowUnlockedStateLocked(after, count);
            PutChecked(id::kSaveLog, settings_.savelog_enable != 0);
        } else {
            PutText(id::kLockButton, text::kUnlock);
            ShowLockedStateLocked();
        }
    });
}

}  // namespace zeq::ui
