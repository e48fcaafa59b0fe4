#include "ui/qt/message_boxes.h"

#include <QMessageBox>
#include <QMetaObject>

#include "ui/qt/qt_text.h"

namespace zeq::ui::qt {
namespace {

// The texts end with CR LF as the system writes them; a box shows them as lines.
QString BoxText(const std::string& text) {
    QString shown = ToDisplayText(text);
    while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
    return shown;
}

int RunBox(QWidget* owner, const std::string& caption, const std::string& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton on_stop,
           std::stop_token stop, QMessageBox::StandardButton default_answer = QMessageBox::Yes,
           QMessageBox::Icon icon = QMessageBox::NoIcon) {
    if (icon == QMessageBox::NoIcon)
        icon = buttons == QMessageBox::Ok ? QMessageBox::Information : QMessageBox::Question;
    QMessageBox box(icon, ToQString(caption), BoxText(text), buttons, owner);
    if (buttons != QMessageBox::Ok) box.setDefaultButton(default_answer);
    // Declared after the box: it is unregistered (waiting for a running callback)
    // before the box goes. A close posted to a box already gone is dropped by Qt.
    std::stop_callback close_on_stop(stop, [&box, on_stop] {
        QMetaObject::invokeMethod(
            &box, [&box, on_stop] { box.done(on_stop); }, Qt::QueuedConnection);
    });
    return box.exec();
}

}  // namespace

QtMessageBoxes::QtMessageBoxes(GuiInvoker& invoker, std::string caption, QWidget* owner)
    : invoker_(invoker), caption_(std::move(caption)), owner_(owner) {}

void QtMessageBoxes::SetOwner(QWidget* owner) {
    owner_ = owner;
}

void QtMessageBoxes::ShowOk(std::string_view text, std::stop_token stop) {
    invoker_.Call<int>(
        [this, shown = std::string(text)](std::stop_token token) {
            return RunBox(owner_.data(), caption_, shown, QMessageBox::Ok, QMessageBox::Ok, token);
        },
        stop);
}

void QtMessageBoxes::ShowError(std::string_view text, std::string_view caption,
                               std::stop_token stop) {
    invoker_.Call<int>(
        [this, shown = std::string(text), title = std::string(caption)](std::stop_token token) {
            return RunBox(owner_.data(), title, shown, QMessageBox::Ok, QMessageBox::Ok, token,
                          QMessageBox::Ok, QMessageBox::Critical);
        },
        stop);
}

bool QtMessageBoxes::AskYesNo(std::string_view text, std::stop_token stop) {
    const auto answer = invoker_.Call<int>(
        [this, shown = std::string(text)](std::stop_token token) {
            return RunBox(owner_.data(), caption_, shown, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::No, token);
        },
        stop);
    return answer.value_or(QMessageBox::No) == QMessageBox::Yes;
}

bool QtMessageBoxes::AskYesNoDefaultNo(std::string_view text, std::stop_token stop) {
    const auto answer = invoker_.Call<int>(
        [this, shown = std::string(text)](std::stop_token token) {
            return RunBox(owner_.data(), caption_, shown, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::No, token, QMessageBox::No);
        },
        stop);
    return answer.value_or(QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace zeq::ui::qt
