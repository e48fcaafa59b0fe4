#include "ui/qt/space_key_filter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace zeq::ui::qt {
namespace {

bool IsEditableText(QObject* object) {
    if (const auto* line = qobject_cast<QLineEdit*>(object)) return !line->isReadOnly();
    if (const auto* plain = qobject_cast<QPlainTextEdit*>(object)) return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<QTextEdit*>(object)) return !rich->isReadOnly();
    return false;
}

}  // namespace

SpaceKeyFilter::SpaceKeyFilter(QWidget* window, std::function<bool()> press)
    : QObject(window), window_(window), press_(std::move(press)) {}

void SpaceKeyFilter::Guard(std::vector<const QObject*> boxes, std::function<bool()> idle) {
    guarded_ = std::move(boxes);
    idle_ = std::move(idle);
    chosen_ = nullptr;
}

bool SpaceKeyFilter::IsGuarded(const QObject* object) const {
    return std::find(guarded_.begin(), guarded_.end(), object) != guarded_.end();
}

void SpaceKeyFilter::NoteFocusIn(const QObject* object, Qt::FocusReason reason) {
    if (!IsGuarded(object)) return;
    switch (reason) {
        case Qt::MouseFocusReason:
            chosen_ = object;
            break;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            chosen_ = idle_ && idle_() ? object : nullptr;
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            // The focus coming back where it was: chosen only if it was before.
            if (chosen_ != object) chosen_ = nullptr;
            break;
        default:
            chosen_ = nullptr;
            break;
    }
}

bool SpaceKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        NoteFocusIn(watched, static_cast<QFocusEvent*>(event)->reason());
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) return false;
    // Installed on the application, the filter sees the press once for the widget it is
    // sent to and again for each parent it travels up to; only the first one counts.
    QWidget* first = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window_;
    if (watched != first || first->window() != window_) return false;
    if (QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
        return false;
    if (IsEditableText(watched)) return false;
    const bool idle = !idle_ || idle_();
    // A check box toggles on the release of a press it saw; both are kept from a box
    // the operator did not choose.
    const bool keep_from_box = IsGuarded(watched) && (watched != chosen_ || !idle);
    if (event->type() == QEvent::KeyRelease) return keep_from_box;
    if (key->isAutoRepeat()) return true;
    if (press_ && press_()) return true;
    // A blank while work runs (a scanner's) also unchooses the box for later.
    if (!idle && watched == chosen_) chosen_ = nullptr;
    return keep_from_box;
}

}  // namespace zeq::ui::qt
