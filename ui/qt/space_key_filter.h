// The Space key of the production window: after a run, an operator (or a barcode
// scanner that ends its input with a space) starts the next run with one key, even
// while the window is locked. Whether a press starts a run is the model's decision;
// this filter only decides which presses reach it:
//  - none while a modal window (login, serial number, a message box, a file window)
//    or a popup list is open;
//  - none with the focus in an editable text box: there the space is typed (a path or
//    a serial number may hold one), so typing never starts a flash run by accident;
//  - a key held down starts at most one run: its repeats are swallowed.
// A press the model does not take goes on to the focused control as usual, except to a
// guarded box (the device boxes, which choose the boards a run writes): Space toggles
// one only when the operator chose it, by the mouse or by Tab while no work runs, and
// never while work runs. A box that got the focus any other way (the window's first
// focus, a focus the program moved) is left as it is, and a scanner's blank during a
// run changes nothing.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QWidget;

namespace zeq::ui::qt {

class SpaceKeyFilter final : public QObject {
  public:
    // `window` is the production window; `press` returns true when it took the key.
    SpaceKeyFilter(QWidget* window, std::function<bool()> press);

    void SetPress(std::function<bool()> press) { press_ = std::move(press); }
    // The guarded boxes, and whether the dialog is idle (no work running).
    void Guard(std::vector<const QObject*> boxes, std::function<bool()> idle);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool IsGuarded(const QObject* object) const;
    void NoteFocusIn(const QObject* object, Qt::FocusReason reason);

    QWidget* window_;
    std::function<bool()> press_;
    std::vector<const QObject*> guarded_;
    std::function<bool()> idle_;
    const QObject* chosen_ = nullptr;  // the guarded box the operator chose, if any
};

}  // namespace zeq::ui::qt
