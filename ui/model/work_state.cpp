// The busy state of work on the controllers, the Space key's run, and what a run
// hands back to the dialog (a scanned serial number, a restart request).
#include "common/trace.h"
#include "ui/model/dialog_model.h"
#include "ui/model/dialog_texts.h"

namespace zeq::ui {

bool DialogModel::BeginWork() {
    bool begun = false;
    Mutate([&](Deferred&) {
        if (busy_) return;
        SetBusyLocked(true);
        begun = true;
    });
    return begun;
}

void DialogModel::EndWork(bool run_ended) {
    Mutate([&](Deferred&) {
        if (run_ended) run_ended_ = true;
        SetBusyLocked(false);
    });
}

void DialogModel::PrepareRun() {
    Mutate([&](Deferred&) { PrepareRunLocked(); });
}

void DialogModel::PrepareRunLocked() {
    TraceLine(text::kTraceStartBegin, "CMy742BTORVELINDlg::OnBnClickedButtonStart", __LINE__);
    LockRunControlsLocked();
    HidePicturesLocked();
}

bool DialogModel::PressSpace() {
    bool used = false;
    Mutate([&](Deferred& after) {
        if (settings_.BarCode_enable == 0 || !run_ended_ || busy_ || restart_requested_) return;
        SetBusyLocked(true);
        HidePicturesLocked();
        PutText(id::kDeviceBox, text::kDeviceListHeading);
        if (space_action_) after.push_back(space_action_);
        used = true;
    });
    return used;
}

void DialogModel::NoteRestartRequested() {
    std::lock_guard lock(mutex_);
    restart_requested_ = true;
}

void DialogModel::NoteRestartRefused() {
    std::lock_guard lock(mutex_);
    restart_requested_ = false;
}

void DialogModel::StoreScannedSerial(std::string_view serial) {
    Mutate([&](Deferred&) {
        PutText(id::kSerialBox, serial);
        settings_.ATA_Serial = serial;
    });
}

}  // namespace zeq::ui
