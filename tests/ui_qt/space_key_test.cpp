// Which presses of Space in the production window reach the model: none while a
// modal window is open, none with the focus in an editable text box (the space is
// typed there), one per press however long the key is held.
#include <gtest/gtest.h>

#include <QDialog>
#include <array>
#include <functional>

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

namespace zeq::ui::qt::test {
namespace {

// The device boxes choose the boards a run writes: the keyboard must not change them
// behind the operator's back.
class DeviceBoxKeyTest : public WindowTest {
  protected:
    void SetUp() override {
        controllers = 4;
        ini.fw_update_enable = 1;
        ini.update_rom = 1;
        StartUp();
        LogIn(zeq::ui::test::kLevel1);
        Show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.SetSpaceKeyHandler([this] { return model.PressSpace(); });
        ASSERT_TRUE(IsEnabled(model, id::kStart));
    }

    std::array<bool, 4> Boxes() {
        window.ApplyPendingNotices();
        std::array<bool, 4> boxes{};
        for (int i = 0; i < 4; ++i)
            boxes[static_cast<std::size_t>(i)] = W<QCheckBox>(id::kDevice1 + i)->isChecked();
        return boxes;
    }

    bool FocusOnADeviceBox() {
        for (int i = 0; i < 4; ++i) {
            if (QApplication::focusWidget() == window.Control(id::kDevice1 + i)) return true;
        }
        return false;
    }

    // Space as a keyboard or a scanner sends it, to whatever has the focus.
    void Space() {
        QWidget* target =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, Qt::Key_Space);
        window.ApplyPendingNotices();
    }

    // Tab from the control before `control` in the focus chain, as an operator does.
    void TabTo(ControlId control) {
        QWidget* box = window.Control(control);
        QWidget* before = box->previousInFocusChain();
        while (!((before->focusPolicy() & Qt::TabFocus) && before->isEnabled() &&
                 before->isVisible())) {
            before = before->previousInFocusChain();
        }
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), box);
    }

    void EndRun() {
        model.UnlockRunControls();
        model.EndWork(/*run_ended=*/true);
        window.ApplyPendingNotices();
    }
};

TEST_F(DeviceBoxKeyTest, StartDisablingItselfLeavesNoDeviceBoxWithTheFocusAndSpaceChangesNoBoard) {
    for (const bool barcode : {false, true}) {
        SCOPED_TRACE(barcode ? "BarCodeScan on" : "BarCodeScan off");
        if (IsChecked(model, id::kBarCodeScan) != barcode) {
            ClickOn(id::kSerialNumberEnable);
            ClickOn(id::kBarCodeScan);
            ClickOn(id::kSerialNumberEnable);
        }
        ClickOn(id::kDevice3);  // the operator leaves board 3 out
        const std::array<bool, 4> chosen = Boxes();
        const auto selected = model.Settings().device_select;

        ClickOn(id::kStart);
        ASSERT_TRUE(model.Busy());
        ASSERT_FALSE(W<QPushButton>(id::kStart)->isEnabled());
        EXPECT_FALSE(FocusOnADeviceBox());
        for (int i = 0; i < 3; ++i) Space();  // during the run
        EXPECT_EQ(Boxes(), chosen);
        EndRun();
        EXPECT_FALSE(FocusOnADeviceBox());
        Space();  // after it: with BarCodeScan the next run, without nothing
        EXPECT_EQ(model.Busy(), barcode);
        EXPECT_EQ(Boxes(), chosen);
        EXPECT_EQ(model.Settings().device_select, selected);
        EXPECT_TRUE(ShowsModel(window, model));
        if (model.Busy()) EndRun();
        ClickOn(id::kDevice3);
    }
}

struct BoxFocusCase {
    const char* name;
    std::function<void()> focus;  // gives "2nd device" the focus
    bool run_on_space;            // the Space comes during a run
    bool toggles;
};

TEST_F(DeviceBoxKeyTest, SpaceTogglesADeviceBoxOnlyWhenTheOperatorChoseItWhileIdle) {
    const std::vector<BoxFocusCase> cases = {
        {"clicked",
         [this] {
             ClickOn(id::kDevice2);
             ClickOn(id::kDevice2);
         },
         false, true},
        {"Tab while idle", [this] { TabTo(id::kDevice2); }, false, true},
        {"clicked, Space during a run",
         [this] {
             ClickOn(id::kDevice2);
             ClickOn(id::kDevice2);
         },
         true, false},
        {"Tab during a run",
         [this] {
             ASSERT_TRUE(model.BeginWork());
             TabTo(id::kDevice2);
         },
         true, false},
        {"moved there by the program", [this] { window.Control(id::kDevice2)->setFocus(); }, false,
         false},
        {"the window's first focus",
         [this] { window.Control(id::kDevice2)->setFocus(Qt::ActiveWindowFocusReason); }, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.focus();
        ASSERT_EQ(QApplication::focusWidget(), window.Control(id::kDevice2));
        if (c.run_on_space && !model.Busy()) {
            ASSERT_TRUE(model.BeginWork());
        }
        const bool before = W<QCheckBox>(id::kDevice2)->isChecked();
        Space();
        EXPECT_EQ(W<QCheckBox>(id::kDevice2)->isChecked() != before, c.toggles);
        EXPECT_TRUE(ShowsModel(window, model));
        if (model.Busy()) {
            model.EndWork();
            // A blank during the run also unchose the box: after it, Space leaves it too.
            const bool after_run = W<QCheckBox>(id::kDevice2)->isChecked();
            Space();
            EXPECT_EQ(W<QCheckBox>(id::kDevice2)->isChecked(), after_run);
        }
        window.setFocus();
    }
}

}  // namespace
}  // namespace zeq::ui::qt::test
