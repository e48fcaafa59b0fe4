// The Qt face as the program uses it: the model's hooks answered by the real windows.
#include "ui/qt/qt_front_end.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "tests/ui_qt/window_fixture.h"
#include "ui/qt/login_window.h"

namespace zeq::ui::qt::test {
namespace {

// Types a password into the next login window that opens.
void TypePasswordWhenAsked(const char* password) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, password] {
        if (auto* login = dynamic_cast<LoginWindow*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            QTest::keyClicks(login->PasswordBox(), password);
            QTest::keyClick(login->PasswordBox(), Qt::Key_Return);
        }
    });
    timer->start(5);
}

class QtFrontEndTest : public ::testing::Test {
  protected:
    QtFrontEndTest() {
        DialogModelHooks hooks;
        hooks.controller_count = [] { return 2; };
        hooks.run_login = [this] { return front_end.RunLogin(); };
        hooks.message_boxes = &front_end;
        model = std::make_unique<DialogModel>(ini, hooks);
        model->InitialiseControls();
        model->ApplySettingsToControls();
        model->ShowLockedState();
        front_end.Attach(*model, false);
        front_end.Window()->show();
    }

    void ClickLockButton() {
        QWidget* button = front_end.Window()->Control(id::kLockButton);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        front_end.Window()->ApplyPendingNotices();
    }

    CIni ini;
    std::unique_ptr<DialogModel> model;  // outlives the window, which listens to it
    QtFrontEnd front_end;
};

TEST_F(QtFrontEndTest, UnlockAsksForThePasswordEveryTimeTheWindowIsLocked) {
    TypePasswordWhenAsked("quilter");
    ClickLockButton();
    EXPECT_EQ(model->Text(id::kLockButton), "Lock ");
    ClickLockButton();
    EXPECT_EQ(model->Text(id::kLockButton), "Unlock");
    TypePasswordWhenAsked("marvos");
    ClickLockButton();
    EXPECT_EQ(model->Text(id::kLockButton), "Lock ");
    EXPECT_EQ(model->Login(), (LoginLevels{true, true}));
}

}  // namespace
}  // namespace zeq::ui::qt::test
