// The busy state of work on the controllers, the Space key's run, and what a run
// hands back to the dialog (a scanned serial number, a restart request).
#include "common/trace.h"
#include "ui/model/dialog_model.h"
#include "ui/model/dialog_texts.h"

namespace zeq::ui {

bool DialogModel::BeginWork() {
    bool begun = false;
    store_.Change([&](Edit& e, Deferred&) {
        if (e.Busy()) return;
        e.SetBusy(true);
        begun = true;
    });
    return begun;
}

void DialogModel::EndWork(bool run_ended) {
    store_.Change([&](Edit& e, Deferred&) {
        if (run_ended) run_ended_ = true;
        e.SetBusy(false);
    });
}

void DialogModel::PrepareRun() {
    store_.Change([&](Edit& e, Deferred&) { PrepareRunLocked(e); });
}

void DialogModel::PrepareRunLocked(Edit& e) {
    TraceLine(text::kTraceStartBegin, "CMy742BTORVELINDlg::OnBnClickedButtonStart", __LINE__);
    LockRunControlsLocked(e);
    HidePicturesLocked(e);
}

bool DialogModel::PressSpace() {
    bool used = false;
    store_.Change([&](Edit& e, Deferred& after) {
        if (settings_.BarCode_enable == 0 || !run_ended_ || e.Busy() || restart_requested_) return;
        e.SetBusy(true);
        HidePicturesLocked(e);
        e.PutText(id::kDeviceBox, text::kDeviceListHeading);
        if (space_action_) after.push_back(space_action_);
        used = true;
    });
    return used;
}

void DialogModel::NoteRestartRequested() {
    store_.Change([&](Edit&, Deferred&) { restart_requested_ = true; });
}

void DialogModel::NoteRestartRefused() {
    store_.Change([&](Edit&, Deferred&) { restart_requested_ = false; });
}

void DialogModel::StoreScannedSerial(std::string_view serial) {
    store_.Change([&](Edit& e, Deferred&) {
        e.PutText(id::kSerialBox, serial);
        settings_.ATA_Serial = serial;
    });
}

}  // namespace zeq::ui
