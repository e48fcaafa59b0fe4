// The model's hooks and actions, reading, the direct control methods and the message
// area, device box and version labels.
#include "ui/model/dialog_model.h"

#include <utility>

#include "ui/model/dialog_texts.h"

namespace zeq::ui {

// Keeps a reference to the caller's settings record, which the controls write as they change, so
// that record must outlive the model; the hooks are moved in and stay fixed.
DialogModel::DialogModel(CIni& settings, DialogModelHooks hooks)
    : settings_(settings), hooks_(std::move(hooks)) {}

void DialogModel::SetChangeListener(ChangeListener listener) {
    store_.SetChangeListener(std::move(listener));
}

// Stored in actions_ under the store's lock; a second call for the same button replaces the
// earlier action.
void DialogModel::SetButtonAction(ControlId button, std::function<void()> action) {
    store_.Change([&](Edit&, Deferred&) { actions_[button] = std::move(action); });
}

void DialogModel::SetSpaceAction(std::function<void()> action) {
    store_.Change([&](Edit&, Deferred&) { space_action_ = std::move(action); });
}

// An empty controller_count hook reads as zero controllers found.
int DialogModel::ControllerCount() const {
    return hooks_.controller_count ? hooks_.controller_count() : 0;
}

// --- Reading ---------------------------------------------------------------------

std::optional<ControlState> DialogModel::Control(ControlId control) const {
    return store_.Control(control);
}

std::string DialogModel::Text(ControlId control) const {
    return store_.Text(control);
}

ProgressState DialogModel::Progress() const {
    return store_.Progress();
}

WindowState DialogModel::Window() const {
    return store_.Window();
}

LoginLevels DialogModel::Login() const {
    // Copies login_ under the store's lock, so a login applied on another thread is never read
    // half-written.
    return store_.Locked([&] { return login_; });
}

CIni DialogModel::Settings() const {
    // Returns a whole copy of the settings record taken under the lock, so a reader never sees a
    // mix of old and new fields.
    return store_.Locked([&] { return settings_; });
}

bool DialogModel::Busy() const {
    return store_.Busy();
}

// --- Direct control methods --------------------------------------------------------

void DialogModel::SetText(ControlId control, std::string_view text) {
    store_.Change([&](Edit& e, Deferred&) { e.PutText(control, text); });
}

void DialogModel::SetCaption(std::string_view caption) {
    store_.Change([&](Edit& e, Deferred&) { e.PutCaption(caption); });
}

// Every starting state is set inside one Change, under one hold of the lock.
void DialogModel::InitialiseControls() {
    store_.Change([&](Edit& e, Deferred&) {
        for (ControlId box : {id::kDevice1, id::kDevice2, id::kDevice3, id::kDevice4})
            e.PutChecked(box, false);
        e.PutEditable(id::kSsidBox, false);
        e.PutEditable(id::kSvidBox, false);
        // The Locked variant is used because the lock is already held here.
        HidePicturesLocked(e);
        e.PutText(id::kMessageArea, text::kMessageAreaStart);
        e.PutText(id::kDeviceBox, text::kDeviceListHeading);
        // The version labels go back to their template captions from the control table ("FW
        // Version:", "OPROM Version:").
        e.PutText(id::kFwVersionLabel, TemplateText(id::kFwVersionLabel));
        e.PutText(id::kOpromVersionLabel, TemplateText(id::kOpromVersionLabel));
    });
}

// --- Message area, device box, version labels --------------------------------------

void DialogModel::AddMessage(std::string_view text) {
    // Goes through AppendLine, while AppendMessageText goes through AppendText.
    store_.Change([&](Edit& e, Deferred&) { e.AppendLine(id::kMessageArea, text); });
}

void DialogModel::ScrollMessagesToEnd() {
    store_.Change([&](Edit& e, Deferred&) { e.ScrollToEnd(id::kMessageArea); });
}

void DialogModel::SetMessageText(std::string_view text) {
    store_.Change([&](Edit& e, Deferred&) { e.PutText(id::kMessageArea, text); });
}

void DialogModel::AppendMessageText(std::string_view text) {
    store_.Change([&](Edit& e, Deferred&) { e.AppendText(id::kMessageArea, text); });
}

void DialogModel::ResetMessages() {
    // Replaces the whole message area with kMessageAreaStart, the same text InitialiseControls
    // puts there.
    SetMessageText(text::kMessageAreaStart);
}

void DialogModel::AddDeviceLine(std::string_view text) {
    store_.Change([&](Edit& e, Deferred&) { e.AppendLine(id::kDeviceBox, text); });
}

void DialogModel::ScrollDeviceBoxToEnd() {
    store_.Change([&](Edit& e, Deferred&) { e.ScrollToEnd(id::kDeviceBox); });
}

// Overwrites the template caption; InitialiseControls restores it.
void DialogModel::SetFirmwareVersionLabel(std::string_view text) {
    store_.Change([&](Edit& e, Deferred&) { e.PutText(id::kFwVersionLabel, text); });
}

void DialogModel::SetOptionRomVersionLabel(std::string_view text) {
    store_.Change([&](Edit& e, Deferred&) { e.PutText(id::kOpromVersionLabel, text); });
}

}  // namespace zeq::ui
