#include "ui/qt/space_key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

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

bool SpaceKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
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
    if (key->isAutoRepeat()) return true;
    return press_ && press_();
}

}  // namespace zeq::ui::qt
