#include "ui/qt/login_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/qt/dialog_base.h"
#include "ui/qt/qt_text.h"

namespace zeq::ui::qt {
namespace {

// The window in dialog units, for its 12 point font.
constexpr int kFontPoints = 12;
constexpr DialogRect kWindow{0, 0, 230, 113};
constexpr DialogRect kLabel{15, 18, 200, 12};
constexpr DialogRect kPassword{45, 38, 140, 16};
constexpr DialogRect kOk{45, 78, 60, 20};
constexpr DialogRect kCancel{125, 78, 60, 20};

}  // namespace

LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Login"));
    const DialogBase base = UseTemplateFont(this, kFontPoints);

    auto* label = new QLabel(QStringLiteral("Password"), this);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(ToQRect(ToPixels(kLabel, base)));

    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(kPasswordMaxLength);
    password_->setGeometry(ToQRect(ToPixels(kPassword, base)));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setGeometry(ToQRect(ToPixels(kOk, base)));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setGeometry(ToQRect(ToPixels(kCancel, base)));
    cancel_->setAutoDefault(false);

    setFixedSize(ToQRect(ToPixels(kWindow, base)).size());
    connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    password_->setFocus();
}

void LoginWindow::OnOk() {
    raise();
    activateWindow();
    levels_ = CheckPassword(ToStdString(password_->text()));
    if (!levels_.level1) password_->setFocus();
    accept();
}

UnlockLevels RunLoginWindow(QWidget* parent) {
    LoginWindow window(parent);
    window.exec();
    return window.Levels();
}

}  // namespace zeq::ui::qt
