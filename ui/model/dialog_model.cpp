// The model's state, its lock and the delivery of change notices; the control methods
// and the message area, device box and version labels.
#include "ui/model/dialog_model.h"

#include <algorithm>
#include <utility>

#include "ui/model/dialog_texts.h"

namespace zeq::ui {
namespace {

// The controls that start work on the controllers: disabled while the model is busy.
constexpr ControlId kWorkControls[] = {id::kStart, id::kReScan, id::kSetPort0, id::kSetPort1, id::kReadSn};

bool IsWorkControl(ControlId control) {
    return std::find(std::begin(kWorkControls), std::end(kWorkControls), control) != std::end(kWorkControls);
}

// The two multi-line boxes whose state notices carry their whole text.
bool IsTextBox(ControlId control) { return control == id::kMessageArea || control == id::kDeviceBox; }

}  // namespace

DialogModel::DialogModel(CIni& settings, DialogModelHooks hooks)
    : settings_(settings), hooks_(std::move(hooks)) {
    for (const ControlRow& row : ControlTable()) {
        ControlState state;
        state.text = std::string(row.text);
        state.visible = row.starts_visible;
        state.read_only = row.starts_read_only;
        state.text_limit = row.text_limit;
        controls_.push_back(std::move(state));
        wanted_enabled_.push_back(true);
    }
}

void DialogModel::SetChangeListener(ChangeListener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void DialogModel::SetButtonAction(ControlId button, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    actions_[button] = std::move(action);
}

void DialogModel::SetSpaceAction(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    space_action_ = std::move(action);
}

void DialogModel::Mutate(const std::function<void(Deferred& after)>& change) {
    Deferred after;
    {
        std::lock_guard lock(mutex_);
        change(after);
    }
    DeliverChanges();
    for (auto& step : after) step();
}

// Notices are queued under the lock in the order the changes were made. The first
// thread to find nobody delivering becomes the deliverer and drains the queue outside
// the lock until it is empty; others only queue. So notices keep their order, a
// listener may read the model, and no thread waits on another's listener.
void DialogModel::DeliverChanges() {
    std::unique_lock lock(mutex_);
    if (delivering_) return;
    delivering_ = true;
    while (!pending_.empty()) {
        std::vector<ModelChange> batch;
        batch.swap(pending_);
        ChangeListener listener = listener_;
        lock.unlock();
        try {
            if (listener) {
                for (const ModelChange& change : batch) listener(change);
            }
        } catch (...) {
            lock.lock();
            delivering_ = false;
            throw;
        }
        lock.lock();
    }
    delivering_ = false;
}

int DialogModel::ControllerCount() const { return hooks_.controller_count ? hooks_.controller_count() : 0; }

// --- Reading ---------------------------------------------------------------------

std::optional<ControlState> DialogModel::Control(ControlId control) const {
    std::lock_guard lock(mutex_);
    const ControlState* state = Find(control);
    if (state == nullptr) return std::nullopt;
    return *state;
}

std::string DialogModel::Text(ControlId control) const {
    std::lock_guard lock(mutex_);
    const ControlState* state = Find(control);
    return state ? state->text : std::string();
}

bool DialogModel::IsEnabled(ControlId control) const {
    std::lock_guard lock(mutex_);
    const ControlState* state = Find(control);
    return state && state->enabled;
}

bool DialogModel::IsVisible(ControlId control) const {
    std::lock_guard lock(mutex_);
    const ControlState* state = Find(control);
    return state && state->visible;
}

bool DialogModel::IsChecked(ControlId control) const {
    std::lock_guard lock(mutex_);
    const ControlState* state = Find(control);
    return state && state->checked;
}

bool DialogModel::IsReadOnly(ControlId control) const {
    std::lock_guard lock(mutex_);
    const ControlState* state = Find(control);
    return state && state->read_only;
}

ProgressState DialogModel::Progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

WindowState DialogModel::Window() const {
    std::lock_guard lock(mutex_);
    return window_;
}

LoginLevels DialogModel::Login() const {
    std::lock_guard lock(mutex_);
    return login_;
}

CIni DialogModel::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

bool DialogModel::Busy() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

bool DialogModel::RunEnded() const {
    std::lock_guard lock(mutex_);
    return run_ended_;
}

// --- Direct control methods --------------------------------------------------------

void DialogModel::SetText(ControlId control, std::string_view text) {
    Mutate([&](Deferred&) { PutText(control, text); });
}

void DialogModel::SetEnabled(ControlId control, bool enabled) {
    Mutate([&](Deferred&) { PutEnabled(control, enabled); });
}

void DialogModel::SetVisible(ControlId control, bool visible) {
    Mutate([&](Deferred&) { PutVisible(control, visible); });
}

void DialogModel::SetChecked(ControlId control, bool checked) {
    Mutate([&](Deferred&) { PutChecked(control, checked); });
}

void DialogModel::SetReadOnly(ControlId control, bool read_only) {
    Mutate([&](Deferred&) { PutReadOnly(control, read_only); });
}

void DialogModel::SetCaption(std::string_view caption) {
    Mutate([&](Deferred&) {
        if (window_.caption == caption) return;
        window_.caption = std::string(caption);
        Notify(kWindowId);
    });
}

void DialogModel::InitialiseControls() {
    Mutate([&](Deferred&) {
        for (ControlId box : {id::kDevice1, id::kDevice2, id::kDevice3, id::kDevice4}) PutChecked(box, false);
        PutEditable(id::kSsidBox, false);
        PutEditable(id::kSvidBox, false);
        HidePicturesLocked();
        PutText(id::kMessageArea, text::kMessageAreaStart);
        PutText(id::kDeviceBox, text::kDeviceListHeading);
        PutText(id::kFwVersionLabel, TemplateText(id::kFwVersionLabel));
        PutText(id::kOpromVersionLabel, TemplateText(id::kOpromVersionLabel));
    });
}

// --- Message area, device box, version labels --------------------------------------

void DialogModel::AddMessage(std::string_view text) {
    Mutate([&](Deferred&) { Append(id::kMessageArea, text); });
}

void DialogModel::ScrollMessagesToEnd() {
    Mutate([&](Deferred&) { Notify(id::kMessageArea, ChangeKind::kScrollToEnd); });
}

void DialogModel::SetMessageText(std::string_view text) {
    Mutate([&](Deferred&) { PutText(id::kMessageArea, text); });
}

void DialogModel::AppendMessageText(std::string_view text) {
    Mutate([&](Deferred&) {
        ControlState* state = Find(id::kMessageArea);
        state->text.append(text);
        Notify(id::kMessageArea);
    });
}

void DialogModel::ResetMessages() { SetMessageText(text::kMessageAreaStart); }

void DialogModel::AddDeviceLine(std::string_view text) {
    Mutate([&](Deferred&) { Append(id::kDeviceBox, text); });
}

void DialogModel::SetDeviceText(std::string_view text) {
    Mutate([&](Deferred&) { PutText(id::kDeviceBox, text); });
}

void DialogModel::ResetDeviceList() { SetDeviceText(text::kDeviceListHeading); }

void DialogModel::ScrollDeviceBoxToEnd() {
    Mutate([&](Deferred&) { Notify(id::kDeviceBox, ChangeKind::kScrollToEnd); });
}

void DialogModel::SetFirmwareVersionLabel(std::string_view text) {
    Mutate([&](Deferred&) { PutText(id::kFwVersionLabel, text); });
}

void DialogModel::SetOptionRomVersionLabel(std::string_view text) {
    Mutate([&](Deferred&) { PutText(id::kOpromVersionLabel, text); });
}

// --- Locked helpers --------------------------------------------------------------------

ControlState* DialogModel::Find(ControlId control) {
    const auto index = ControlIndex(control);
    return index ? &controls_[*index] : nullptr;
}

const ControlState* DialogModel::Find(ControlId control) const {
    const auto index = ControlIndex(control);
    return index ? &controls_[*index] : nullptr;
}

void DialogModel::Notify(ControlId control, ChangeKind kind, std::string text) {
    // A text box's state notice carries the whole text as it is now, which holds every
    // line announced before it: those earlier notices still waiting are dropped, and a
    // view that applies what remains in order never shows a line twice.
    if (kind == ChangeKind::kState && IsTextBox(control)) {
        std::erase_if(pending_, [&](const ModelChange& change) {
            return change.control == control && change.kind != ChangeKind::kScrollToEnd;
        });
        pending_.push_back(ModelChange{control, kind, Find(control)->text});
        return;
    }
    // One state notice per control is enough while it waits: the view reads the state.
    if (kind == ChangeKind::kState) {
        const bool queued = std::any_of(pending_.begin(), pending_.end(), [&](const ModelChange& change) {
            return change.control == control && change.kind == ChangeKind::kState;
        });
        if (queued) return;
    }
    pending_.push_back(ModelChange{control, kind, std::move(text)});
}

void DialogModel::PutText(ControlId control, std::string_view text) {
    ControlState* state = Find(control);
    if (state == nullptr || state->text == text) return;
    state->text = std::string(text);
    Notify(control);
}

void DialogModel::Append(ControlId control, std::string_view text) {
    ControlState* state = Find(control);
    if (state == nullptr) return;
    state->text.append("\r\n").append(text);
    Notify(control, ChangeKind::kAppend, std::string(text));
}

void DialogModel::PutEnabled(ControlId control, bool enabled) {
    const auto index = ControlIndex(control);
    if (!index) return;
    wanted_enabled_[*index] = enabled;
    ApplyWorkGate(control);
}

// A control shows the enabled state the dialog wants, except that the work controls
// stay disabled while the model is busy.
void DialogModel::ApplyWorkGate(ControlId control) {
    const auto index = ControlIndex(control);
    if (!index) return;
    const bool enabled = wanted_enabled_[*index] && !(busy_ && IsWorkControl(control));
    ControlState& state = controls_[*index];
    if (state.enabled == enabled) return;
    state.enabled = enabled;
    Notify(control);
}

void DialogModel::SetBusyLocked(bool busy) {
    busy_ = busy;
    for (ControlId control : kWorkControls) ApplyWorkGate(control);
}

void DialogModel::PutVisible(ControlId control, bool visible) {
    ControlState* state = Find(control);
    if (state == nullptr || state->visible == visible) return;
    state->visible = visible;
    Notify(control);
}

void DialogModel::PutChecked(ControlId control, bool checked) {
    ControlState* state = Find(control);
    if (state == nullptr || state->checked == checked) return;
    state->checked = checked;
    Notify(control);
}

void DialogModel::PutReadOnly(ControlId control, bool read_only) {
    ControlState* state = Find(control);
    if (state == nullptr || state->read_only == read_only) return;
    state->read_only = read_only;
    Notify(control);
}

void DialogModel::PutEditable(ControlId control, bool editable) {
    PutReadOnly(control, !editable);
    PutEnabled(control, editable);
}

void DialogModel::PutPosition(ControlId control, PixelPoint position) {
    ControlState* state = Find(control);
    if (state == nullptr || state->position == position) return;
    state->position = position;
    Notify(control);
}

void DialogModel::PutProgress(const ProgressState& progress) {
    if (progress_ == progress) return;
    progress_ = progress;
    Notify(id::kProgressBar);
}

void DialogModel::FillList(ControlId control, std::span<const std::string_view> items, int stored_index) {
    ControlState* state = Find(control);
    if (state == nullptr) return;
    state->items.assign(items.begin(), items.end());
    state->selection = -1;
    state->text.clear();
    Notify(control);
    Select(control, stored_index);
}

// An index outside the list leaves no selection, and an empty edit field.
void DialogModel::Select(ControlId control, int index) {
    ControlState* state = Find(control);
    if (state == nullptr) return;
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < state->items.size();
    const int selection = inside ? index : -1;
    std::string text = inside ? state->items[static_cast<std::size_t>(index)] : std::string();
    if (state->selection == selection && state->text == text) return;
    state->selection = selection;
    state->text = std::move(text);
    Notify(control);
}

}  // namespace zeq::ui
