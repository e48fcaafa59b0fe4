// The busy state of work on the controllers, the Space key, and what a run hands back.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/dialog_fixture.h"

namespace zeq::ui::test {
namespace {

// The five buttons that start work on the controllers; SetUp turns on the setting behind each one
// so all five begin enabled.
constexpr ControlId kWorkButtons[] = {id::kStart, id::kReScan, id::kSetPort0, id::kSetPort1,
                                      id::kReadSn};

class WorkStateTest : public DialogTest {
  protected:
    // The settings are set before StartUp and the level 1 login, so the first test's check that
    // every work button is enabled holds from the start.
    void SetUp() override {
        ini.fw_update_enable = 1;
        ini.update_rom = 1;
        ini.serialnumber_enable = 1;
        ini.setmode_port0_enable = 1;
        ini.setmode_port1_enable = 1;
        StartUp();
        LogIn(kLevel1);
        model.Click(id::kPort0);  // the ports' "Set" buttons come with a click on their box
        model.Click(id::kPort0);
        model.Click(id::kPort1);
        model.Click(id::kPort1);
        // Each work button's action only records its id, so a test can tell which clicks actually
        // ran work.
        for (ControlId button : kWorkButtons) {
            model.SetButtonAction(button, [this, button] { actions.push_back(button); });
        }
    }
    std::vector<ControlId> actions;
};

// For each button in turn: its click makes the dialog busy, disables all five, and ignores clicks
// on the others; ending the work restores them.
TEST_F(WorkStateTest, EachWorkButtonMakesTheDialogBusyUntilItsWorkEnds) {
    for (ControlId button : kWorkButtons) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(IsEnabled(model, button));
        actions.clear();
        model.Click(button);
        EXPECT_TRUE(model.Busy());
        for (ControlId other : kWorkButtons) {
            EXPECT_FALSE(IsEnabled(model, other)) << other;
            // A click on a disabled button must run nothing, so afterwards actions holds just the
            // button that started the work.
            model.Click(other);
        }
        EXPECT_EQ(actions, std::vector<ControlId>{button});
        // While busy, BeginWork returns false, so no second piece of work can start.
        EXPECT_FALSE(model.BeginWork());

        // Start and ReScan also lock the run controls, so the test unlocks them before EndWork;
        // only then are all five buttons expected enabled again.
        if (button == id::kStart || button == id::kReScan) model.UnlockRunControls();
        model.EndWork();
        EXPECT_FALSE(model.Busy());
        for (ControlId other : kWorkButtons) EXPECT_TRUE(IsEnabled(model, other)) << other;
    }
}

// Unlocking, enabling the startup controls, locking, logging in again and toggling the serial
// number all try to re-enable buttons during work; none may succeed.
TEST_F(WorkStateTest, WhileBusyNothingElseEnablesAWorkButton) {
    ASSERT_TRUE(model.BeginWork());
    model.UnlockRunControls();
    model.SetStartupControlsEnabled(true);
    model.Click(id::kLockButton);
    LogIn(kLevel2);
    model.Click(id::kSerialNumberEnable);  // the operator turns the serial number off and on again
    model.Click(id::kSerialNumberEnable);
    for (ControlId button : kWorkButtons) EXPECT_FALSE(IsEnabled(model, button)) << button;
    // What the dialog asked for meanwhile shows once the work has ended.
    model.EndWork();
    // Requests made while busy are kept and applied by EndWork.
    EXPECT_TRUE(IsEnabled(model, id::kReadSn));
    EXPECT_TRUE(IsEnabled(model, id::kStart));
}

// ReScan replaces the device box with its heading, dropping the old line, and keeps the update box
// and new-file control disabled.
TEST_F(WorkStateTest, ReScanShowsTheHeadingAndLocksTheRunUntilTheListingEnds) {
    model.AddDeviceLine("1st - Bus[01] Device[ 0] Function[ 0]");
    model.Click(id::kReScan);
    EXPECT_EQ(model.Text(id::kDeviceBox), "Detect ZEQ742X/R devices :");
    EXPECT_FALSE(IsEnabled(model, id::kUpdateBox));
    EXPECT_FALSE(IsEnabled(model, id::kCreateNewFile));
}

// kRefused is set on top of kRequested: the test notes the request first, then the refusal.
enum class Restart { kNone, kRequested, kRefused };

struct SpaceCase {
    std::string name;
    uint8_t bar_code;
    bool run_ended;
    bool busy;
    Restart restart;
    bool logged_in;
    bool starts;
};

class SpaceKeyTest : public DialogTest, public testing::WithParamInterface<SpaceCase> {};

// When run_ended is set, a whole failed run is played: BeginWork, PrepareRun, unlock, the fail
// picture, then EndWork(true).
TEST_P(SpaceKeyTest, StartsTheNextRunOnlyAfterARunHasEnded) {
    const SpaceCase& c = GetParam();
    ini.fw_update_enable = 1;
    ini.BarCode_enable = c.bar_code;
    ini.serialnumber_enable = 1;
    StartUp();
    if (c.logged_in) LogIn(kLevel1);
    int started = 0;
    model.SetSpaceAction([&] { ++started; });
    if (c.run_ended) {
        ASSERT_TRUE(model.BeginWork());
        model.PrepareRun();
        model.UnlockRunControls();
        model.ShowResultPicture(false);
        model.EndWork(true);
    }
    if (c.restart != Restart::kNone) model.NoteRestartRequested();
    if (c.restart == Restart::kRefused) model.NoteRestartRefused();
    if (c.busy) {
        ASSERT_TRUE(model.BeginWork());
    }
    // This line is in the device box so the test can tell whether the Space key started a run that
    // reset the box to its heading.
    model.AddDeviceLine("old listing");

    EXPECT_EQ(model.PressSpace(), c.starts);
    EXPECT_EQ(started, c.starts ? 1 : 0);
    if (c.starts) {
        EXPECT_TRUE(model.Busy());
        EXPECT_FALSE(IsVisible(model, id::kFailPicture));
        EXPECT_EQ(model.Text(id::kDeviceBox), "Detect ZEQ742X/R devices :");
        EXPECT_FALSE(model.PressSpace()) << "a second key while the run goes on";
    } else {
        EXPECT_NE(model.Text(id::kDeviceBox), "Detect ZEQ742X/R devices :");
    }
}

// Space starts a run only with bar code scanning on, after a run has ended, while idle, and with
// no pending restart unless the system refused it; login makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpaceKeyTest,
    testing::Values(SpaceCase{"AfterARunWhileLocked", 1, true, false, Restart::kNone, false, true},
                    SpaceCase{"AfterARunWhileUnlocked", 1, true, false, Restart::kNone, true, true},
                    SpaceCase{"BeforeTheFirstRun", 1, false, false, Restart::kNone, false, false},
                    SpaceCase{"WithoutBarCodeScan", 0, true, false, Restart::kNone, false, false},
                    SpaceCase{"WhileWorkGoesOn", 1, true, true, Restart::kNone, false, false},
                    SpaceCase{"AfterARestartWasAskedFor", 1, true, false, Restart::kRequested,
                              false, false},
                    SpaceCase{"AfterTheSystemRefusedTheRestart", 1, true, false, Restart::kRefused,
                              false, true}),
    [](const auto& param_info) { return param_info.param.name; });

// The scanned serial must reach the serial box, the ini the model was built on, and the model's
// own settings.
TEST_F(WorkStateTest, AScannedSerialNumberReachesTheBoxAndTheRecord) {
    model.StoreScannedSerial("0123456789AB");
    EXPECT_EQ(model.Text(id::kSerialBox), "0123456789AB");
    EXPECT_EQ(ini.ATA_Serial.str(), "0123456789AB");
    EXPECT_EQ(model.Settings().ATA_Serial.str(), "0123456789AB");
}

}  // namespace
}  // namespace zeq::ui::test
