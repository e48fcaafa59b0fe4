// Which presses of Space in the production window reach the model: none while a
// modal window is open, none with the focus in an editable text box (the space is
// typed there), one per press however long the key is held.
#include <gtest/gtest.h>

#include <QDialog>

#include "tests/ui_qt/window_fixture.h"

namespace zeq::ui::qt::test {
namespace {

class SpaceKeyTest : public WindowTest {
  protected:
    void SetUp() override {
        StartUp();
        next_login = zeq::ui::test::kLevel1;
        Show();
        ClickOn(id::kLockButton);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.SetSpaceKeyHandler([this] {
            ++presses;
            return model_takes_it;
        });
    }

    void PressSpace(ControlId focus, bool auto_repeat = false) {
        QWidget* widget = window.Control(focus);
        widget->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), widget);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", auto_repeat);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", auto_repeat);
        QApplication::sendEvent(widget, &release);
        window.ApplyPendingNotices();
    }

    int presses = 0;
    bool model_takes_it = true;
};

struct SpaceCase {
    const char* name;
    ControlId focus;
    bool auto_repeat;
    bool model_takes_it;
    int presses;             // times the model was asked
    bool check_box_toggled;  // "SaveLog" under the focus
};

TEST_F(SpaceKeyTest, ReachesTheModelOncePerPressUnlessTypedIntoABox) {
    const std::vector<SpaceCase> cases = {
        {"a taken press does not also toggle the focused box", id::kSaveLog, false, true, 1, false},
        {"a press the model leaves goes on to the box", id::kSaveLog, false, false, 1, true},
        {"a repeat of a held key is swallowed", id::kSaveLog, true, true, 0, false},
        {"the read-only message area passes it to the model", id::kMessageArea, false, true, 1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presses = 0;
        model_takes_it = c.model_takes_it;
        const bool checked = IsChecked(model, id::kSaveLog);
        PressSpace(c.focus, c.auto_repeat);
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(IsChecked(model, id::kSaveLog) != checked, c.check_box_toggled);
        EXPECT_TRUE(ShowsModel(window, model));
    }
}

TEST_F(SpaceKeyTest, IsTypedIntoAnEditableBoxAndStartsNothing) {
    ClickOn(id::kFwUpdateEnable);  // the INI path box is editable while an operation is chosen
    ASSERT_FALSE(IsReadOnly(model, id::kIniPath));
    W<QLineEdit>(id::kIniPath)->setText("/opt/my");
    PressSpace(id::kIniPath);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(W<QLineEdit>(id::kIniPath)->text(), "/opt/my ");
    EXPECT_EQ(ini.ini_file_path.str(), "/opt/my ");
}

TEST_F(SpaceKeyTest, DoesNothingWhileAModalWindowIsOpen) {
    QDialog modal(&window);
    modal.setModal(true);
    modal.show();
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&modal, &press);
    QApplication::sendEvent(window.Control(id::kSaveLog), &press);
    EXPECT_EQ(presses, 0);
}

}  // namespace
}  // namespace zeq::ui::qt::test

namespace zeq::ui::qt::test {
namespace {

// The whole way from the key to the model's Space rule: a run starts only after a run
// has ended and with "BarCodeScan" on, and also while the window is locked.
struct ModelSpaceCase {
    const char* name;
    bool barcode;
    bool run_ended;
    bool unlocked;
    int runs;
};

TEST(SpaceKeyModel, StartsTheNextRunOnlyAfterARunWithBarCodeScanOnEvenWhileLocked) {
    const std::vector<ModelSpaceCase> cases = {
        {"before the first run nothing starts", true, false, false, 0},
        {"after a run, locked, the next one starts", true, true, false, 1},
        {"after a run, unlocked, too", true, true, true, 1},
        {"without BarCodeScan nothing starts", false, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIni settings;
        settings.fw_update_enable = 1;
        settings.BarCode_enable = c.barcode ? 1 : 0;
        DialogModelHooks hooks;
        hooks.controller_count = [] { return 1; };
        hooks.run_login = [] { return zeq::ui::test::kLevel1; };
        DialogModel model(settings, hooks);  // one per case: an ended run is not undone
        model.InitialiseControls();
        model.ApplySettingsToControls();
        model.ShowLockedState();
        int runs = 0;
        model.SetSpaceAction([&] { ++runs; });
        if (c.unlocked) model.Click(id::kLockButton);
        if (c.run_ended) {
            ASSERT_TRUE(model.BeginWork());
            model.EndWork(/*run_ended=*/true);
        }
        ProductionWindow window(model);
        window.SetSpaceKeyHandler([&] { return model.PressSpace(); });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* focus = window.Control(id::kMessageArea);
        focus->setFocus();
        // A held key: the first press and its repeats start one run at most.
        QTest::keyPress(focus, Qt::Key_Space);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", /*autorep=*/true);
        QApplication::sendEvent(focus, &repeat);
        QTest::keyRelease(focus, Qt::Key_Space);
        window.ApplyPendingNotices();
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(model.Busy(), c.runs > 0);
        EXPECT_TRUE(ShowsModel(window, model));
    }
}

}  // namespace
}  // namespace zeq::ui::qt::test
