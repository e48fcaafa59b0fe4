// The run controls as a run locks them (Start, the Space key) and UnlockRunControls
// gives them back, and the device boxes.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/ui/dialog_fixture.h"

namespace zeq::ui::test {
namespace {

// Tests what PrepareRun locks and what UnlockRunControls gives back, as these depend on the login,
// the record's update, serial and SubSys choices, and how many controllers the fixture reports.
// PrepareRun disables the controls that start or change work and makes the ini path and ID boxes
// read-only, leaving the controls in kUntouchedByARun exactly as they were. UnlockRunControls
// re-enables controls from the record and the check boxes, and enables one device box per found
// controller. The tests also cover the device boxes and the result pictures; kDeviceBoxes lists
// the four boxes in slot order.
constexpr std::array<ControlId, 4> kDeviceBoxes = {id::kDevice1, id::kDevice2, id::kDevice3,
                                                   id::kDevice4};

// Controls a run leaves as they were.
constexpr std::array kUntouchedByARun = {
    id::kFwUpdateEnable, id::kFwCheckEnable, id::kSaveFwImage, id::kSaveLog,
    id::kDevice1,        id::kDevice3,       id::kPort0,       id::kGenPort0,
    id::kSetPort1,       id::kSaveIni,       id::kLoadIni,     id::kLockButton,
};

using RunControlsTest = DialogTest;

TEST_F(RunControlsTest, LockDisablesWhatStartsOrChangesWorkAndNothingElse) {
    model.SetStartupControlsEnabled(false);
    model.CheckFoundDevice(0);  // device box 1 on and checked, box 3 off
    std::vector<ControlState> before;
    // Whole control states are saved, not just enabled flags, so any change the run makes to them
    // is caught.
    for (ControlId control : kUntouchedByARun) before.push_back(*model.Control(control));

    model.PrepareRun();

    for (ControlId control :
         {id::kEraseBox, id::kUpdateBox, id::kRegisterTableBox, id::kDeviceGroup, id::kStart,
          id::kReScan, id::kSkipCustomerConfig, id::kSkipFirmwareRecord, id::kLoadFw, id::kSubSys,
          id::kSerialBox, id::kBarCodeScan, id::kSerialNumberEnable, id::kReadSn,
          id::kCreateNewFile, id::kSsidBox, id::kSvidBox}) {
        EXPECT_FALSE(IsEnabled(model, control)) << control;
    }
    // The ini path box stays enabled but read-only, so its text remains shown while it cannot be
    // edited.
    EXPECT_TRUE(IsReadOnly(model, id::kIniPath));
    EXPECT_TRUE(IsEnabled(model, id::kIniPath));
    EXPECT_TRUE(IsReadOnly(model, id::kSsidBox));
    EXPECT_TRUE(IsReadOnly(model, id::kSvidBox));
    for (std::size_t i = 0; i < kUntouchedByARun.size(); ++i) {
        EXPECT_EQ(*model.Control(kUntouchedByARun[i]), before[i]) << kUntouchedByARun[i];
    }
}

TEST_F(RunControlsTest, UnlockWithoutFirmwareUpdateKeepsTheOperationBoxesOff) {
    LogIn(kLevel1);
    // Set after login and before the run, so the unlock reads these values: without the update,
    // the operation and serial controls stay off although serialnumber_enable is 1.
    ini.fw_update_enable = 0;
    ini.serialnumber_enable = 1;
    model.PrepareRun();
    model.UnlockRunControls();
    for (ControlId control :
         {id::kEraseBox, id::kUpdateBox, id::kRegisterTableBox, id::kSubSys,
          id::kSerialNumberEnable, id::kBarCodeScan, id::kReadSn, id::kSerialBox}) {
        EXPECT_FALSE(IsEnabled(model, control)) << control;
    }
    for (ControlId control : {id::kLoadFw, id::kStart, id::kReScan, id::kCreateNewFile}) {
        EXPECT_TRUE(IsEnabled(model, control)) << control;
    }
    EXPECT_FALSE(IsReadOnly(model, id::kIniPath));
    EXPECT_FALSE(IsEnabled(model, id::kSkipCustomerConfig));
}

// A record's serial settings and which serial controls the unlock must enable; the last case shows
// a serialnumber_enable of 2 counts as on, like 1.
struct SerialCase {
    uint8_t serialnumber_enable;
    uint8_t BarCode_enable;
    bool scan_and_read_enabled;
    bool serial_box_enabled;
};

class UnlockSerialControlsTest : public DialogTest,
                                 public ::testing::WithParamInterface<SerialCase> {};

TEST_P(UnlockSerialControlsTest, FollowTheSerialNumberSettings) {
    const SerialCase& c = GetParam();
    LogIn(kLevel1);
    ini.fw_update_enable = 1;
    ini.serialnumber_enable = c.serialnumber_enable;
    ini.BarCode_enable = c.BarCode_enable;
    model.PrepareRun();
    model.UnlockRunControls();
    EXPECT_TRUE(IsEnabled(model, id::kSerialNumberEnable));
    EXPECT_EQ(IsEnabled(model, id::kBarCodeScan), c.scan_and_read_enabled);
    EXPECT_EQ(IsEnabled(model, id::kReadSn), c.scan_and_read_enabled);
    EXPECT_EQ(IsEnabled(model, id::kSerialBox), c.serial_box_enabled);
    EXPECT_TRUE(IsEnabled(model, id::kEraseBox));
    EXPECT_FALSE(IsEnabled(model, id::kSkipFirmwareRecord));
}

// With the serial number off, the scan and ReadSn stay off and typing is allowed; with it on, the
// bar-code choice alone decides whether the serial box is enabled.
INSTANTIATE_TEST_SUITE_P(Settings, UnlockSerialControlsTest,
                         ::testing::Values(SerialCase{0, 0, false, true},
                                           SerialCase{1, 0, true, true},
                                           SerialCase{1, 1, true, false},
                                           SerialCase{2, 1, true, false}),
                         [](const auto& param_info) {
                             return "Serial" +
                                    std::to_string(param_info.param.serialnumber_enable) +
                                    "BarCode" + std::to_string(param_info.param.BarCode_enable);
                         });

TEST_F(RunControlsTest, UnlockAppliesTheSubSysBoxToTheIdBoxesAndTheRecord) {
    ini.fw_update_enable = 1;
    StartUp();
    LogIn(kLevel1);
    model.Click(id::kSubSys);  // checked
    ASSERT_TRUE(IsChecked(model, id::kSubSys));
    model.PrepareRun();
    // The record is changed behind the check box; the unlock follows the box, writes it back to
    // subsys_enable and opens the ID boxes.
    ini.subsys_enable = 0;  // the record says otherwise meanwhile
    model.UnlockRunControls();
    EXPECT_TRUE(IsEnabled(model, id::kSsidBox));
    EXPECT_FALSE(IsReadOnly(model, id::kSvidBox));
    EXPECT_EQ(ini.subsys_enable, 1);

    model.Click(id::kSubSys);  // unchecked
    ini.subsys_enable = 1;
    model.UnlockRunControls();
    EXPECT_FALSE(IsEnabled(model, id::kSsidBox));
    EXPECT_EQ(ini.subsys_enable, 0);
}

// A controller count and which of the four device boxes the unlock must leave enabled.
struct DeviceCountCase {
    int controllers;
    std::array<bool, 4> enabled;
};

class EnableDeviceChecksTest : public DialogTest,
                               public ::testing::WithParamInterface<DeviceCountCase> {};

// The end of a run or a rescan on a locked dialog: only the device boxes follow.
TEST_P(EnableDeviceChecksTest, EnablesOneBoxPerControllerFound) {
    // A pattern no count produces, so "unchanged" is visible.
    model.SetStartupControlsEnabled(false);
    model.CheckFoundDevice(1);
    model.CheckFoundDevice(3);
    controllers = GetParam().controllers;
    // On a locked dialog the unlock sets only the device boxes: a count from 0 to 4 enables that
    // many boxes from the first, while 5, beyond the four slots, leaves the earlier pattern
    // untouched.
    model.UnlockRunControls();
    for (std::size_t slot = 0; slot < kDeviceBoxes.size(); ++slot) {
        EXPECT_EQ(IsEnabled(model, kDeviceBoxes[slot]), GetParam().enabled[slot]) << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, EnableDeviceChecksTest,
                         ::testing::Values(DeviceCountCase{0, {false, false, false, false}},
                                           DeviceCountCase{1, {true, false, false, false}},
                                           DeviceCountCase{4, {true, true, true, true}},
                                           DeviceCountCase{5, {false, true, false, true}}),
                         [](const auto& param_info) {
                             return "Found" + std::to_string(param_info.param.controllers);
                         });

TEST_F(RunControlsTest, AFoundControllerIsCheckedAndSelected) {
    model.SetStartupControlsEnabled(false);
    model.CheckFoundDevice(2);
    model.CheckFoundDevice(4);  // no such slot
    EXPECT_TRUE(IsEnabled(model, id::kDevice3));
    EXPECT_TRUE(IsChecked(model, id::kDevice3));
    // Only slot 2 is recorded, the out-of-range slot changes nothing, and checking a device on a
    // locked dialog does not enable Start.
    EXPECT_EQ(ini.device_select, (std::array<uint8_t, 4>{0, 0, 1, 0}));
    EXPECT_FALSE(IsEnabled(model, id::kDevice1));
    EXPECT_FALSE(IsEnabled(model, id::kStart));
}

TEST_F(RunControlsTest, OneResultPictureAtATime) {
    model.ShowResultPicture(true);
    EXPECT_TRUE(IsVisible(model, id::kPassPicture));
    EXPECT_FALSE(IsVisible(model, id::kFailPicture));
    // Showing the fail picture hides the pass picture, so at most one is visible, and PrepareRun
    // hides them for the next run.
    model.ShowResultPicture(false);
    EXPECT_FALSE(IsVisible(model, id::kPassPicture));
    EXPECT_TRUE(IsVisible(model, id::kFailPicture));
    model.PrepareRun();  // the next run
    EXPECT_FALSE(IsVisible(model, id::kFailPicture));
}

}  // namespace
}  // namespace zeq::ui::test
