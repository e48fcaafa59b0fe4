#include "ui/model/control_store.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zeq::ui {
namespace {

// The controls that start work on the controllers: disabled while the store is busy.
constexpr ControlId kWorkControls[] = {id::kStart, id::kReScan, id::kSetPort0, id::kSetPort1,
                                       id::kReadSn};

bool IsWorkControl(ControlId control) {
    return std::find(std::begin(kWorkControls), std::end(kWorkControls), control) !=
           std::end(kWorkControls);
}

// The two multi-line boxes whose state notices carry their whole text.
bool IsTextBox(ControlId control) {
    return control == id::kMessageArea || control == id::kDeviceBox;
}

}  // namespace

ControlStore::ControlStore() {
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

void ControlStore::SetChangeListener(ChangeListener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

std::optional<ControlState> ControlStore::Control(ControlId control) const {
    std::lock_guard lock(mutex_);
    const auto index = ControlIndex(control);
    if (!index) return std::nullopt;
    return controls_[*index];
}

std::string ControlStore::Text(ControlId control) const {
    std::lock_guard lock(mutex_);
    const auto index = ControlIndex(control);
    return index ? controls_[*index].text : std::string();
}

ProgressState ControlStore::Progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

WindowState ControlStore::Window() const {
    std::lock_guard lock(mutex_);
    return window_;
}

bool ControlStore::Busy() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

void ControlStore::Change(const std::function<void(Edit& edit, Deferred& after)>& change) {
    Deferred after;
    {
        std::lock_guard lock(mutex_);
        Edit edit(*this);
        change(edit, after);
    }
    DeliverChanges();
    for (auto& step : after) step();
}

// Notices are queued under the lock in the order the changes were made. The first
// thread to find nobody delivering becomes the deliverer and drains the queue outside
// the lock until it is empty; others only queue. So notices keep their order, a
// listener may read the store, and no thread waits on another's listener.
void ControlStore::DeliverChanges() {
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

// --- Edit --------------------------------------------------------------------------

ControlState* ControlStore::Edit::At(ControlId control) {
    const auto index = ControlIndex(control);
    return index ? &s_.controls_[*index] : nullptr;
}

const ControlState* ControlStore::Edit::Find(ControlId control) const {
    const auto index = ControlIndex(control);
    return index ? &s_.controls_[*index] : nullptr;
}

void ControlStore::Edit::Notify(ControlId control, ChangeKind kind, std::string text) {
    std::vector<ModelChange>& pending = s_.pending_;
    // A text box's state notice carries the whole text as it is now, which holds every
    // line announced before it: those earlier notices still waiting are dropped, and a
    // view that applies what remains in order never shows a line twice.
    if (kind == ChangeKind::kState && IsTextBox(control)) {
        std::erase_if(pending, [&](const ModelChange& change) {
            return change.control == control && change.kind != ChangeKind::kScrollToEnd;
        });
        pending.push_back(ModelChange{control, kind, Find(control)->text});
        return;
    }
    // One state notice per control is enough while it waits: the view reads the state.
    if (kind == ChangeKind::kState) {
        const bool queued =
            std::any_of(pending.begin(), pending.end(), [&](const ModelChange& change) {
                return change.control == control && change.kind == ChangeKind::kState;
            });
        if (queued) return;
    }
    pending.push_back(ModelChange{control, kind, std::move(text)});
}

void ControlStore::Edit::PutText(ControlId control, std::string_view text) {
    ControlState* state = At(control);
    if (state == nullptr || state->text == text) return;
    state->text = std::string(text);
    Notify(control);
}

void ControlStore::Edit::AppendLine(ControlId control, std::string_view line) {
    ControlState* state = At(control);
    if (state == nullptr) return;
    state->text.append("\r\n").append(line);
    Notify(control, ChangeKind::kAppend, std::string(line));
}

void ControlStore::Edit::AppendText(ControlId control, std::string_view text) {
    ControlState* state = At(control);
    if (state == nullptr) return;
    state->text.append(text);
    Notify(control);
}

void ControlStore::Edit::ScrollToEnd(ControlId control) {
    Notify(control, ChangeKind::kScrollToEnd);
}

void ControlStore::Edit::PutEnabled(ControlId control, bool enabled) {
    const auto index = ControlIndex(control);
    if (!index) return;
    s_.wanted_enabled_[*index] = enabled;
    ApplyWorkGate(control);
}

// A control shows the enabled state the dialog wants, except that the work controls
// stay disabled while the store is busy.
void ControlStore::Edit::ApplyWorkGate(ControlId control) {
    const auto index = ControlIndex(control);
    if (!index) return;
    const bool enabled = s_.wanted_enabled_[*index] && !(s_.busy_ && IsWorkControl(control));
    ControlState& state = s_.controls_[*index];
    if (state.enabled == enabled) return;
    state.enabled = enabled;
    Notify(control);
}

bool ControlStore::Edit::Busy() const {
    return s_.busy_;
}

void ControlStore::Edit::SetBusy(bool busy) {
    s_.busy_ = busy;
    for (ControlId control : kWorkControls) ApplyWorkGate(control);
}

void ControlStore::Edit::PutVisible(ControlId control, bool visible) {
    ControlState* state = At(control);
    if (state == nullptr || state->visible == visible) return;
    state->visible = visible;
    Notify(control);
}

void ControlStore::Edit::PutChecked(ControlId control, bool checked) {
    ControlState* state = At(control);
    if (state == nullptr || state->checked == checked) return;
    state->checked = checked;
    Notify(control);
}

void ControlStore::Edit::PutReadOnly(ControlId control, bool read_only) {
    ControlState* state = At(control);
    if (state == nullptr || state->read_only == read_only) return;
    state->read_only = read_only;
    Notify(control);
}

void ControlStore::Edit::PutEditable(ControlId control, bool editable) {
    PutReadOnly(control, !editable);
    PutEnabled(control, editable);
}

void ControlStore::Edit::PutPosition(ControlId control, PixelPoint position) {
    ControlState* state = At(control);
    if (state == nullptr || state->position == position) return;
    state->position = position;
    Notify(control);
}

void ControlStore::Edit::FillList(ControlId control, std::span<const std::string_view> items,
                                  int stored_index) {
    ControlState* state = At(control);
    if (state == nullptr) return;
    state->items.assign(items.begin(), items.end());
    state->selection = -1;
    state->text.clear();
    Notify(control);
    Select(control, stored_index);
}

void ControlStore::Edit::Select(ControlId control, int index) {
    ControlState* state = At(control);
    if (state == nullptr) return;
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < state->items.size();
    const int selection = inside ? index : -1;
    std::string text = inside ? state->items[static_cast<std::size_t>(index)] : std::string();
    if (state->selection == selection && state->text == text) return;
    state->selection = selection;
    state->text = std::move(text);
    Notify(control);
}

const ProgressState& ControlStore::Edit::Progress() const {
    return s_.progress_;
}

void ControlStore::Edit::PutProgress(const ProgressState& progress) {
    if (s_.progress_ == progress) return;
    s_.progress_ = progress;
    Notify(id::kProgressBar);
}

void ControlStore::Edit::PutCaption(std::string_view caption) {
    if (s_.window_.caption == caption) return;
    s_.window_.caption = std::string(caption);
    Notify(kWindowId);
}

void ControlStore::Edit::PutWindowSize(PixelSize size) {
    if (s_.window_.size == size) return;
    s_.window_.size = size;
    Notify(kWindowId);
}

}  // namespace zeq::ui
