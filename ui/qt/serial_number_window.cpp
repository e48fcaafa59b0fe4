#include "ui/qt/serial_number_window.h"

#include <QBoxLayout>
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

// The entry row in dialog units, for its 8 point font; the board's name and place
// above it are set in large type, so the window grows to fit them.
constexpr int kFontPoints = 8;
constexpr int kWindowWidth = 226;
constexpr DialogRect kLabel{0, 0, 56, 9};
constexpr DialogRect kEntry{0, 0, 152, 13};
constexpr int kNamePoints = 24;   // "1st device", read at a glance from the scanner
constexpr int kPlacePoints = 14;  // "PCI bus 01, device 00, function 00"

QLabel* LargeLabel(const QString& text, int points, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(points);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setVisible(!text.isEmpty());
    return label;
}

}  // namespace

SerialNumberWindow::SerialNumberWindow(const SerialEntryBoard& board, int32_t sn_numbers,
                                       QWidget* parent)
    : QDialog(parent), sn_numbers_(sn_numbers) {
    setWindowTitle(ToQString(kSerialEntryTitle));
    const DialogBase base = UseTemplateFont(this, kFontPoints);

    controller_ = LargeLabel(ToQString(SerialEntryDeviceName(board.slot)), kNamePoints, this);
    const bool named = !controller_->text().isEmpty();
    place_ = LargeLabel(named ? ToQString(SerialEntryPciLocation(board)) : QString(), kPlacePoints,
                        this);

    auto* label = new QLabel(QStringLiteral("Serial Number :"), this);
    label->setFixedWidth(ToQRect(ToPixels(kLabel, base)).width());
    entry_ = new QLineEdit(this);
    entry_->setFixedWidth(ToQRect(ToPixels(kEntry, base)).width());
    // A scanner types plain characters: no input method may compose or hold them back.
    entry_->setAttribute(Qt::WA_InputMethodEnabled, false);
    entry_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                Qt::ImhPreferLatin);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(entry_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(controller_);
    layout->addWidget(place_);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(ToQRect(ToPixels(DialogRect{0, 0, kWindowWidth, 0}, base)).width());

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

std::optional<std::string> RunSerialNumberWindow(QWidget* parent, const SerialEntryBoard& board,
                                                 int32_t sn_numbers, std::stop_token stop) {
    if (stop.stop_requested()) return std::nullopt;
    SerialNumberWindow window(board, sn_numbers, parent);
    // Declared after the window: unregistered before the window goes.
    std::stop_callback close_on_stop(stop, [&window] {
        QMetaObject::invokeMethod(
            &window, [&window] { window.reject(); }, Qt::QueuedConnection);
    });
    if (window.exec() != QDialog::Accepted || stop.stop_requested()) return std::nullopt;
    return window.Serial();
}

}  // namespace zeq::ui::qt
