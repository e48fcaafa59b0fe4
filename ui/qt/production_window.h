// The production window: every control of the dialog template, placed from the control
// table and drawn from the dialog model's state. Operator input goes to the model; the
// model's change notices come back (from any thread) through a relay and are applied on
// the GUI thread in their order.
//
// Keys: Enter presses no button and Escape does not close the window (the window has
// no dialog keys of its own); Space is the model's, through the space key filter.
// When the control with the focus is disabled or hidden, the focus goes to the window
// itself, never on along the chain to a control (a device box) that Space would toggle.
//
// The controls sit on a canvas of the template's size inside a scroll area. The window
// is the template's size where the screen allows, and smaller on a small screen (or a
// large scale factor), where it scrolls; at the end of a run it scrolls "Start" and the
// result picture into view.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/model/control_table.h"
#include "ui/model/dialog_model.h"

class QProgressBar;
class QScrollArea;
class QTimer;

namespace zeq::ui::qt {

class LogView;
class NoticeRelay;
class SpaceKeyFilter;

class ProductionWindow final : public QWidget {
  public:
    // The model must outlive the window. Installs the window as the model's listener.
    explicit ProductionWindow(DialogModel& model, QWidget* parent = nullptr);
    ~ProductionWindow() override;

    // The widget that shows control `control`, or null for an id the dialog lacks.
    QWidget* Control(ControlId control) const;
    QProgressBar* ProgressBar() const;
    QTimer* ProgressTimer() const { return progress_timer_; }
    // The scroll area around the controls.
    QScrollArea* ScrollArea() const { return scroll_; }

    // Space in the window (see SpaceKeyFilter); `press` returns true when it took the key.
    void SetSpaceKeyHandler(std::function<bool()> press);
    // Closing the window (its close box) asks this instead of closing; without one the
    // window just closes.
    void SetCloseHandler(std::function<void()> on_close);

    // Applies every notice that has reached the GUI thread; for tests and benchmarks
    // that need the window current without spinning the event loop themselves.
    void ApplyPendingNotices();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Build();
    QWidget* MakeWidget(const ControlRow& row);
    void Apply(std::vector<ModelChange>& batch);
    void Refresh(ControlId control);
    void RefreshWindow();
    void RefreshProgress();
    // Sizes the window to the canvas, bounded by the screen's available room.
    void FitToScreen();
    void KeepRunEndInView();
    QRect Place(const ControlRow& row, const ControlState& state, QWidget* widget) const;
    // After input the model may have ignored (a control that changed under the
    // operator's hand): show the model's state again at once.
    void Forwarded(ControlId control) { Refresh(control); }

    DialogModel& model_;
    DialogBase base_;
    QScrollArea* scroll_ = nullptr;
    QWidget* canvas_ = nullptr;
    QSize fitted_for_;  // the canvas size the window was last fitted to
    std::map<ControlId, QWidget*> widgets_;
    std::map<ControlId, LogView*> logs_;
    QProgressBar* progress_ = nullptr;
    QTimer* progress_timer_ = nullptr;
    SpaceKeyFilter* space_filter_ = nullptr;
    std::function<void()> on_close_;
    std::shared_ptr<NoticeRelay> relay_;
};

}  // namespace zeq::ui::qt
