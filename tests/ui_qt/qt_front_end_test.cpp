// The Qt face as the program uses it: the model's hooks answered by the real windows.
#include "ui/qt/qt_front_end.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <future>

#include "tests/ui_qt/window_fixture.h"
#include "ui/qt/login_window.h"
#include "ui/qt/production_window.h"
#include "ui/qt/serial_number_window.h"

namespace zeq::ui::qt::test {
namespace {

// Acts on the next modal window of type `Window` that opens, once.
template <typename Window>
void WhenOpen(std::function<void(Window*)> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        if (auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start(5);
}

// Types a password into the next login window that opens.
void TypePasswordWhenAsked(const char* password) {
    WhenOpen<LoginWindow>([password](LoginWindow* login) {
        QTest::keyClicks(login->PasswordBox(), password);
        QTest::keyClick(login->PasswordBox(), Qt::Key_Return);
    });
}

// Scans a serial number into the next serial-number window that opens; the window's
// controller label is kept in `named`.
void ScanSerialWhenAsked(const char* digits, QString* named) {
    WhenOpen<SerialNumberWindow>([digits, named](SerialNumberWindow* window) {
        *named = window->ControllerLabel()->text();
        QTest::keyClicks(window->EntryBox(), digits);
        QTest::keyClick(window->EntryBox(), Qt::Key_Return);
    });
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

// /S hides the production window, and only that: the update of a silent automatic run
// with bar-code entry on still asks for each controller's serial number in its window.
TEST(QtFrontEnd, SilentShowsNoProductionWindowButTheSerialNumberWindow) {
    CIni ini;
    DialogModel model(ini, {});
    QtFrontEnd front_end;
    front_end.Attach(model, /*silent=*/true);
    QTimer::singleShot(0, [] { QApplication::exit(0); });  // RunEventLoop would show it here
    front_end.RunEventLoop(false, [] {});
    EXPECT_FALSE(front_end.Window()->isVisible());

    QString named;
    ScanSerialWhenAsked("a1b2c3d4e5f6", &named);
    // Asked from the update's worker thread, as a run asks it.
    auto entry = std::async(std::launch::async, [&front_end] {
        std::string serial;
        const bool ok =
            front_end.EnterSerialNumber({.slot = 1, .sn_numbers = 0, .stop = {}}, serial);
        return ok ? serial : std::string("(cancelled)");
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return entry.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        10000));
    EXPECT_EQ(entry.get(), "A1B2C3D4E5F6");
    EXPECT_TRUE(named.contains("2nd device")) << named.toStdString();
    EXPECT_FALSE(front_end.Window()->isVisible());
}

}  // namespace
}  // namespace zeq::ui::qt::test
