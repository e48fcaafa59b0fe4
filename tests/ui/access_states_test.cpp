// The locked state after start-up, the two login levels and the lock button.
#include <gtest/gtest.h>

#include "tests/ui/dialog_fixture.h"

namespace zeq::ui::test {
namespace {

// Runs StartUp after setting the record's flags, because StartUp applies the record to the
// controls once; a flag set after SetUp would not show until ApplySettingsToControls is called
// again.
class AccessStateTest : public DialogTest {
  protected:
    void SetUp() override {
        ini.fw_update_enable = 1;
        ini.update_rom = 1;
        ini.savelog_enable = 1;
        StartUp();
    }
};

// The fixture finds two controllers, so StartUp checks slots 0 and 1. That leaves Device1 and
// Device2 usable and Device3 not, while every setting and run control stays disabled until a
// login.
TEST_F(AccessStateTest, StartsLockedWithOnlyTheDeviceBoxesOfFoundControllersUsable) {
    for (ControlId control :
         {id::kStart, id::kReScan, id::kSaveIni, id::kLoadIni, id::kFwUpdateEnable,
          id::kFwCheckEnable, id::kEraseBox, id::kUpdateBox, id::kSerialNumberEnable,
          id::kSerialBox, id::kBarCodeScan, id::kReadSn, id::kPort0, id::kPort1, id::kGenPort0,
          id::kModePort1, id::kSetPort0, id::kSetPort1, id::kSaveLog}) {
        EXPECT_FALSE(IsEnabled(model, control)) << control;
    }
    EXPECT_FALSE(IsVisible(model, id::kSaveFwImage));
    EXPECT_EQ(model.Text(id::kLockButton), "Unlock");
    EXPECT_TRUE(IsEnabled(model, id::kDevice1));
    EXPECT_TRUE(IsEnabled(model, id::kDevice2));
    EXPECT_FALSE(IsEnabled(model, id::kDevice3));
    EXPECT_TRUE(IsChecked(model, id::kSaveLog));
    // A default LoginLevels grants no level, which is how the locked state reads.
    EXPECT_EQ(model.Login(), LoginLevels{});
}

TEST_F(AccessStateTest, LevelOneUnlocksTheSettingsButNotSaveFwImage) {
    LogIn(kLevel1);
    // The label is compared exactly, trailing blank included.
    EXPECT_EQ(model.Text(id::kLockButton), "Lock ");
    for (ControlId control :
         {id::kStart, id::kReScan, id::kSaveIni, id::kLoadIni, id::kFwUpdateEnable,
          id::kFwCheckEnable, id::kEraseBox, id::kUpdateBox, id::kPort0, id::kPort1, id::kSaveLog,
          id::kSerialNumberEnable}) {
        EXPECT_TRUE(IsEnabled(model, control)) << control;
    }
    // The port lists wait for their port's box to be clicked.
    EXPECT_FALSE(IsEnabled(model, id::kGenPort0));
    // Only the port boxes are unlocked; the lists and Set buttons behind them stay disabled.
    EXPECT_FALSE(IsEnabled(model, id::kSetPort1));
    EXPECT_FALSE(IsVisible(model, id::kSaveFwImage));
    EXPECT_FALSE(IsEnabled(model, id::kSaveFwImage));
}

TEST_F(AccessStateTest, LevelTwoAlsoShowsSaveFwImage) {
    LogIn(kLevel2);
    EXPECT_TRUE(IsVisible(model, id::kSaveFwImage));
    EXPECT_TRUE(IsEnabled(model, id::kSaveFwImage));
    EXPECT_EQ(model.Login(), kLevel2);
}

// The login hook returns no level. The prompt is counted once, but nothing unlocks and the button
// keeps offering Unlock.
TEST_F(AccessStateTest, AFailedLoginLeavesTheDialogLocked) {
    LogIn(LoginLevels{});
    EXPECT_EQ(logins_shown, 1);
    EXPECT_EQ(model.Text(id::kLockButton), "Unlock");
    EXPECT_FALSE(IsEnabled(model, id::kStart));
    EXPECT_FALSE(IsEnabled(model, id::kFwUpdateEnable));
}

TEST_F(AccessStateTest, LockLocksAtOnceWithoutAskingForAPassword) {
    LogIn(kLevel2);
    // With the dialog unlocked, the same button locks it directly, so logins_shown stays at the 1
    // from the earlier LogIn.
    model.Click(id::kLockButton);
    EXPECT_EQ(logins_shown, 1);
    EXPECT_EQ(model.Login(), LoginLevels{});
    EXPECT_EQ(model.Text(id::kLockButton), "Unlock");
    EXPECT_FALSE(IsVisible(model, id::kSaveFwImage));
    EXPECT_FALSE(IsEnabled(model, id::kStart));
    EXPECT_FALSE(IsEnabled(model, id::kSaveIni));
}

TEST_F(AccessStateTest, LoginShowsTheSaveLogSettingOfTheRecord) {
    LogIn(kLevel1);
    // After this click both the box and the record's savelog flag are cleared.
    model.Click(id::kSaveLog);  // unchecked, and the record's flag with it
    model.Click(id::kLockButton);
    ini.savelog_enable = 1;  // the record says otherwise meanwhile
    // Locking alone does not refresh the box from the record, so it is still unchecked here.
    ASSERT_FALSE(IsChecked(model, id::kSaveLog));
    LogIn(kLevel1);
    // The login re-reads the record, so the box follows the record's 1 and not its own earlier
    // state.
    EXPECT_TRUE(IsChecked(model, id::kSaveLog));
}

TEST_F(AccessStateTest, ACheckSettingUnlocksLoadFwButNotTheRunControls) {
    // SetUp turned update on and StartUp already applied it, so the record is changed and
    // re-applied before the login.
    ini.fw_update_enable = 0;
    ini.fw_check_enable = 1;
    model.ApplySettingsToControls();
    LogIn(kLevel1);
    EXPECT_TRUE(IsEnabled(model, id::kLoadFw));
    EXPECT_FALSE(IsEnabled(model, id::kStart));
}

}  // namespace
}  // namespace zeq::ui::test
