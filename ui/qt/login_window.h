// The login window: a masked password box of at most 7 characters, OK (the default
// button, also reached by Enter) and Cancel (also Escape). OK always closes the
// window; only the levels it leaves tell whether the password was right.
#pragma once

#include <QDialog>

#include "ui/model/login_rule.h"

class QLineEdit;
class QPushButton;

namespace zeq::ui::qt {

class LoginWindow final : public QDialog {
  public:
    explicit LoginWindow(QWidget* parent = nullptr);

    // What the last OK granted; nothing after Cancel or Escape.
    UnlockLevels Levels() const { return levels_; }

    QLineEdit* PasswordBox() const { return password_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

  private:
    void OnOk();

    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
    UnlockLevels levels_;
};

// Shows the login window modally over `parent` and returns the levels it granted.
UnlockLevels RunLoginWindow(QWidget* parent);

}  // namespace zeq::ui::qt
