// The production dialog's controls as data: the state of every control of the template
// keyed by its id, the progress bar and the window, the busy gate, and the change
// notices a view follows (model_change.h). What the controls mean is the dialog's
// rules' (DialogModel); this store only keeps and announces their state.
//
// Any thread may use it. One mutex guards the state. Changes are made inside Change()
// only, through an Edit that exists while the lock is held; the notices they queued
// are delivered once the lock is let go, in the order made, and then the steps the
// change deferred run (message boxes, hooks, the buttons' actions). The dialog's rules
// keep their own state under the same lock: they touch it only inside Change() and
// Read().
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/model/control_state.h"
#include "ui/model/model_change.h"

namespace zeq::ui {

class ControlStore {
  public:
    // Steps that run outside the lock, in order, after the change's notices.
    using Deferred = std::vector<std::function<void()>>;
    class Edit;

    // Every control as the template starts it.
    ControlStore();
    ControlStore(const ControlStore&) = delete;
    ControlStore& operator=(const ControlStore&) = delete;

    void SetChangeListener(ChangeListener listener);

    // Reading. An id the dialog does not have reads as nothing / empty.
    std::optional<ControlState> Control(ControlId control) const;
    std::string Text(ControlId control) const;
    ProgressState Progress() const;
    WindowState Window() const;
    bool Busy() const;

    // Runs `change` under the lock, then delivers the notices and runs what it deferred.
    void Change(const std::function<void(Edit& edit, Deferred& after)>& change);
    // Runs `read` under the lock and returns what it returns.
    template <typename Read>
    auto Locked(Read&& read) const {
        std::lock_guard lock(mutex_);
        return read();
    }

  private:
    friend class Edit;
    void DeliverChanges();

    mutable std::mutex mutex_;
    std::vector<ControlState> controls_;  // by ControlTable() row
    std::vector<bool>
        wanted_enabled_;  // by row: enabled as the dialog set it, before the busy gate
    bool busy_ = false;
    ProgressState progress_;
    WindowState window_;
    ChangeListener listener_;
    std::vector<ModelChange> pending_;
    bool delivering_ = false;
};

// The changes, each queuing its notice; a change that leaves a state as it was
// announces nothing. Input to an id the dialog does not have is ignored.
class ControlStore::Edit {
  public:
    const ControlState* Find(ControlId control) const;

    void PutText(ControlId control, std::string_view text);
    // 1020, 1027: "\r\n" and the line are appended (a kAppend notice).
    void AppendLine(ControlId control, std::string_view line);
    // 1020, 1027: the text is appended as it is (a kState notice with the whole text).
    void AppendText(ControlId control, std::string_view text);
    void ScrollToEnd(ControlId control);
    void PutEnabled(ControlId control, bool enabled);
    void PutVisible(ControlId control, bool visible);
    void PutChecked(ControlId control, bool checked);
    void PutReadOnly(ControlId control, bool read_only);
    // Read-only and disabled, or neither.
    void PutEditable(ControlId control, bool editable);
    void PutPosition(ControlId control, PixelPoint position);
    // A combo box's items; then `stored_index` is selected (see Select).
    void FillList(ControlId control, std::span<const std::string_view> items, int stored_index);
    // An index outside the list leaves no selection, and an empty edit field.
    void Select(ControlId control, int index);

    const ProgressState& Progress() const;
    void PutProgress(const ProgressState& progress);
    void PutCaption(std::string_view caption);
    void PutWindowSize(PixelSize size);

    // The busy gate: while busy, the controls that start work on the controllers show
    // disabled, whatever enabled state the dialog gives them meanwhile.
    bool Busy() const;
    void SetBusy(bool busy);

  private:
    friend class ControlStore;
    explicit Edit(ControlStore& store) : s_(store) {}
    ControlState* At(ControlId control);
    void Notify(ControlId control, ChangeKind kind = ChangeKind::kState, std::string text = {});
    void ApplyWorkGate(ControlId control);

    ControlStore& s_;
};

}  // namespace zeq::ui
