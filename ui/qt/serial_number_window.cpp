#include "ui/qt/serial_number_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <algorithm>
#include <cctype>

#include "ui/model/control_table.h"
#include "ui/model/serial_entry_rule.h"
#include "ui/qt/dialog_base.h"
#include "ui/qt/qt_text.h"

namespace zeq::ui::qt {
namespace {

// The window in dialog units, for its 8 point font.
constexpr int kFontPoints = 8;
constexpr DialogRect kWindow{0, 0, 226, 52};
constexpr DialogRect kLabel{8, 12, 56, 9};
constexpr DialogRect kEntry{66, 10, 152, 13};
constexpr DialogRect kController{8, 32, 210, 9};

// Nothing when the caller did not say which controller.
QString ControllerName(int slot) {
    const std::string controller = SerialEntryController(slot);
    return controller.empty() ? QString() : QStringLiteral("For ") + ToQString(controller);
}

}  // namespace

SerialNumberWindow::SerialNumberWindow(int slot, int32_t sn_numbers, QWidget* parent)
    : QDialog(parent), sn_numbers_(sn_numbers) {
    setWindowTitle(QStringLiteral("Serial Number Entering"));
    const DialogBase base = UseTemplateFont(this, kFontPoints);

    auto* label = new QLabel(QStringLiteral("Serial Number :"), this);
    label->setGeometry(ToQRect(ToPixels(kLabel, base)));
    entry_ = new QLineEdit(this);
    entry_->setGeometry(ToQRect(ToPixels(kEntry, base)));
    // A scanner types plain characters: no input method may compose or hold them back.
    entry_->setAttribute(Qt::WA_InputMethodEnabled, false);
    entry_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                Qt::ImhPreferLatin);
    controller_ = new QLabel(ControllerName(slot), this);
    controller_->setGeometry(ToQRect(ToPixels(kController, base)));
    controller_->setVisible(!controller_->text().isEmpty());

    setFixedSize(ToQRect(ToPixels(kWindow, base)).size());
    setFocusProxy(entry_);
    entry_->installEventFilter(this);
    connect(entry_, &QLineEdit::textEdited, this, [this](const QString& text) { OnEdited(text); });
}

void SerialNumberWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    entry_->clear();
    serial_.clear();
    raise();
    activateWindow();
    entry_->setFocus();
}

// Enter is the scanner's end of entry; it never reaches a default button.
bool SerialNumberWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == entry_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Whatever is typed or pasted, the box keeps only the digits; the caret stays after
// the same kept characters as before.
void SerialNumberWindow::OnEdited(const QString& text) {
    serial_ = FilterSerialEntry(ToStdString(text));
    const QString kept = ToQString(serial_);
    if (kept == text) return;
    const auto caret = FilterSerialEntry(ToStdString(text.left(entry_->cursorPosition()))).size();
    entry_->setText(kept);
    entry_->setCursorPosition(static_cast<int>(caret));
}

void SerialNumberWindow::OnEnter() {
    for (char& c : serial_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (SerialEntryComplete(serial_, sn_numbers_)) {
        accept();
        return;
    }
    serial_.clear();
    entry_->clear();
}

std::optional<std::string> RunSerialNumberWindow(QWidget* parent, int slot, int32_t sn_numbers,
                                                 std::stop_token stop) {
    if (stop.stop_requested()) return std::nullopt;
    SerialNumberWindow window(slot, sn_numbers, parent);
    // Declared after the window: unregistered before the window goes.
    std::stop_callback close_on_stop(stop, [&window] {
        QMetaObject::invokeMethod(
            &window, [&window] { window.reject(); }, Qt::QueuedConnection);
    });
    if (window.exec() != QDialog::Accepted || stop.stop_requested()) return std::nullopt;
    return window.Serial();
}

}  // namespace zeq::ui::qt
