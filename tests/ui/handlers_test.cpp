// The operator's input: check boxes, edit box checks, lists and buttons.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/dialog_fixture.h"

namespace zeq::ui::test {
namespace {

// Exercises each input handler of the dialog model as a level-2 operator would, after a StartUp
// whose record has the firmware update chosen. Clicks, typed text and list selections go through
// Click, EditText and SelectItem. Each test then reads back both the control state (checked,
// enabled, read-only, text) and the field of the shared ini record the handler writes, because
// each handler keeps the two in step. Messages raised by a handler are collected in boxes.shown,
// so a rejected entry appears as one message plus an emptied box. Table-driven tests replay click
// sequences to show which choices exclude each other.
class HandlersTest : public DialogTest {
  protected:
    void SetUp() override {
        ini.fw_update_enable = 1;
        StartUp();
        LogIn(kLevel2);
    }
};

// One click of a table-driven sequence and what must hold after it: three boxes' checked states
// and three record flags, in the order the test using the table asserts them.
struct ChoiceStep {
    ControlId clicked;
    std::array<bool, 3> boxes;     // checked: a, b, c
    std::array<uint8_t, 3> flags;  // the matching record flags
};

TEST_F(HandlersTest, AtMostOneOfUpdateCheckAndSaveImageIsChosen) {
    // The fixture starts with the update chosen, so the first click both checks the check box and
    // clears the update; the last step clicks the chosen update box again, which unchooses it and
    // leaves all three off.
    const ChoiceStep steps[] = {
        {id::kFwCheckEnable, {false, true, false}, {0, 1, 0}},
        {id::kSaveFwImage, {false, false, true}, {0, 0, 1}},
        {id::kFwUpdateEnable, {true, false, false}, {1, 0, 0}},
        {id::kFwUpdateEnable, {false, false, false}, {0, 0, 0}},
    };
    for (const ChoiceStep& step : steps) {
        model.Click(step.clicked);
        EXPECT_EQ(IsChecked(model, id::kFwUpdateEnable), step.boxes[0]) << step.clicked;
        EXPECT_EQ(IsChecked(model, id::kFwCheckEnable), step.boxes[1]) << step.clicked;
        EXPECT_EQ(IsChecked(model, id::kSaveFwImage), step.boxes[2]) << step.clicked;
        EXPECT_EQ(ini.fw_update_enable, step.flags[0]) << step.clicked;
        EXPECT_EQ(ini.fw_check_enable, step.flags[1]) << step.clicked;
        EXPECT_EQ(ini.save_fw_image, step.flags[2]) << step.clicked;
    }
}

TEST_F(HandlersTest, SaveFwImageLocksTheRunControlsButLeavesStartUsable) {
    // While an operation is still chosen, Start, ReScan and CreateNewFile stay enabled; the second
    // click below shows they are disabled once none is left.
    model.Click(id::kSaveFwImage);
    EXPECT_FALSE(IsEnabled(model, id::kUpdateBox));
    EXPECT_FALSE(IsEnabled(model, id::kLoadFw));
    EXPECT_TRUE(IsEnabled(model, id::kStart));
    EXPECT_TRUE(IsEnabled(model, id::kReScan));
    EXPECT_TRUE(IsEnabled(model, id::kCreateNewFile));

    // Unchecked, no operation is left: nothing for "Start" to run.
    model.Click(id::kSaveFwImage);
    EXPECT_EQ(ini.save_fw_image, 0);
    for (ControlId control : {id::kStart, id::kReScan, id::kCreateNewFile})
        EXPECT_FALSE(IsEnabled(model, control));
}

// The register-table box is hidden (the template hides it, and nothing shows it), so
// only the record can choose it; a click on the others then clears it.
TEST_F(HandlersTest, AtMostOneOfEraseUpdateAndRegisterTableIsChosen) {
    // Only the record chooses the register-table operation; ApplySettingsToControls copies it into
    // the hidden box so the first step can show a click on the update box clearing it.
    ini.register_table_only = 1;
    model.ApplySettingsToControls();
    model.Click(id::kRegisterTableBox);  // hidden: ignored
    // A click on an already checked box unchecks it and leaves none of the three chosen, as steps
    // four and six show.
    const ChoiceStep steps[] = {
        {id::kUpdateBox, {false, true, false}, {0, 1, 0}},
        {id::kEraseBox, {true, false, false}, {1, 0, 0}},
        {id::kUpdateBox, {false, true, false}, {0, 1, 0}},
        {id::kUpdateBox, {false, false, false}, {0, 0, 0}},
        {id::kEraseBox, {true, false, false}, {1, 0, 0}},
        {id::kEraseBox, {false, false, false}, {0, 0, 0}},
    };
    for (const ChoiceStep& step : steps) {
        model.Click(step.clicked);
        EXPECT_EQ(IsChecked(model, id::kEraseBox), step.boxes[0]) << step.clicked;
        EXPECT_EQ(IsChecked(model, id::kUpdateBox), step.boxes[1]) << step.clicked;
        EXPECT_EQ(IsChecked(model, id::kRegisterTableBox), step.boxes[2]) << step.clicked;
        EXPECT_EQ(ini.erase_all_content_of_spi_flash_rom_only, step.flags[0]) << step.clicked;
        EXPECT_EQ(ini.update_rom, step.flags[1]) << step.clicked;
        EXPECT_EQ(ini.register_table_only, step.flags[2]) << step.clicked;
    }
}

// The skip choices belong to the update: loaded with it, they stay while it is
// chosen, and go when another operation is chosen or the update is unchosen.
TEST_F(HandlersTest, LeavingTheUpdateClearsBothSkipChoices) {
    // Both ways of leaving the update start from the same record: choosing the erase instead, and
    // clicking the chosen update box off.
    for (const ControlId clicked : {id::kEraseBox, id::kUpdateBox}) {
        SCOPED_TRACE(clicked);
        ini.update_rom = 1;
        ini.erase_all_content_of_spi_flash_rom_only = 0;
        ini.skip_customer_config_table = 1;
        ini.skip_firmware_record_table = 1;
        // The record is pushed into the controls before each click so the skip box starts checked,
        // as asserted on the next line.
        model.ApplySettingsToControls();
        ASSERT_TRUE(IsChecked(model, id::kSkipCustomerConfig));
        model.Click(clicked);  // another operation chosen, or the update unchosen
        EXPECT_FALSE(IsChecked(model, id::kSkipCustomerConfig));
        EXPECT_FALSE(IsEnabled(model, id::kSkipFirmwareRecord));
        EXPECT_EQ(ini.skip_customer_config_table, 0);
        EXPECT_EQ(ini.skip_firmware_record_table, 0);
    }
}

TEST_F(HandlersTest, UnchoosingTheEraseLeavesTheSkipChoicesAsTheyAre) {
    ini.update_rom = 0;
    ini.erase_all_content_of_spi_flash_rom_only = 1;
    model.ApplySettingsToControls();
    ini.skip_customer_config_table = 1;  // only the record holds it: its box is off
    // Unchoosing the erase must not clear skip_customer_config_table, because the skip choices
    // belong to the update, which was never chosen here.
    model.Click(id::kEraseBox);
    EXPECT_EQ(ini.erase_all_content_of_spi_flash_rom_only, 0);
    EXPECT_EQ(ini.skip_customer_config_table, 1);
}

// One entry typed into an ID box, with what the box and the matching record field must hold
// afterwards.
struct HexCase {
    const char* name;
    ControlId box;
    std::string typed;
    std::string shown;    // box text afterwards
    std::string message;  // message box, if any
};

class HexBoxTest : public HandlersTest, public ::testing::WithParamInterface<HexCase> {};

TEST_P(HexBoxTest, TakesUpToFourHexDigitsAndEmptiesOnAnythingElse) {
    const HexCase& c = GetParam();
    // SubSys is clicked first because the ID boxes take no input while it is off; both fields are
    // then set to a marker so each case shows the field was overwritten.
    model.Click(id::kSubSys);
    ini.ssid = "old";
    ini.svid = "old";
    model.EditText(c.box, c.typed);
    EXPECT_EQ(model.Text(c.box), c.shown);
    EXPECT_EQ((c.box == id::kSsidBox ? ini.ssid : ini.svid).str(), c.shown);
    const std::vector<std::string> expected =
        c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message};
    EXPECT_EQ(boxes.shown, expected);
}

// Mixed-case hex is kept as typed; an x or a trailing blank empties box and field and names the
// box in the message; a fifth digit is dropped, leaving 1234 silently; empty stays empty with no
// message.
INSTANTIATE_TEST_SUITE_P(
    Typed, HexBoxTest,
    ::testing::Values(HexCase{"MixedCase", id::kSsidBox, "ab1F", "ab1F", ""},
                      HexCase{"LetterX", id::kSsidBox, "123x", "", "Invalid SSID\r\n"},
                      HexCase{"FifthCannotBeTyped", id::kSsidBox, "12345", "1234", ""},
                      HexCase{"Blank", id::kSvidBox, "1D4 ", "", "Invalid SVID\r\n"},
                      HexCase{"Empty", id::kSvidBox, "", "", ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(HandlersTest, TheIdBoxesTakeNoInputWhileSubSysIsOff) {
    ini.ssid = "kept";
    model.EditText(id::kSsidBox, "12");
    EXPECT_EQ(model.Text(id::kSsidBox), "");
    EXPECT_EQ(ini.ssid.str(), "kept");
}

TEST_F(HandlersTest, ASerialNumberOfMoreThan20CharactersIsRefused) {
    // Exactly 20 characters is the longest serial accepted; at 21 both the box and ATA_Serial are
    // emptied and one message is shown.
    model.EditText(id::kSerialBox, std::string(20, 'S'));
    EXPECT_EQ(ini.ATA_Serial.str(), std::string(20, 'S'));
    EXPECT_TRUE(boxes.shown.empty());

    model.EditText(id::kSerialBox, std::string(21, 'S'));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"Type Too Much Character\r\n"});
    EXPECT_EQ(model.Text(id::kSerialBox), "");
    EXPECT_EQ(ini.ATA_Serial.str(), "");
}

TEST_F(HandlersTest, TheIniPathBoxStoresAtMost126Characters) {
    // Unlike the serial box, an overlong ini path is cut rather than refused: 200 characters
    // typed, the first 126 kept.
    model.EditText(id::kIniPath, std::string(200, 'p'));
    EXPECT_EQ(ini.ini_file_path.str(), std::string(126, 'p'));
}

TEST_F(HandlersTest, SerialNumberEnableAndBarCodeScanDecideWhoEntersTheSerial) {
    model.Click(id::kSerialNumberEnable);
    EXPECT_EQ(ini.serialnumber_enable, 1);
    EXPECT_TRUE(IsEnabled(model, id::kReadSn));
    EXPECT_TRUE(IsEnabled(model, id::kBarCodeScan));
    EXPECT_TRUE(IsEnabled(model, id::kSerialBox));

    // Choosing the bar-code scan disables the serial box, while ReadSn and the scan box stay
    // enabled under the serial-number choice.
    model.Click(id::kBarCodeScan);
    EXPECT_EQ(ini.BarCode_enable, 1);
    EXPECT_FALSE(IsEnabled(model, id::kSerialBox));

    // Unchoosing the serial number disables all three serial controls, whatever the scan choice
    // is.
    model.Click(id::kSerialNumberEnable);
    EXPECT_EQ(ini.serialnumber_enable, 0);
    for (ControlId control : {id::kSerialBox, id::kBarCodeScan, id::kReadSn}) {
        EXPECT_FALSE(IsEnabled(model, control)) << control;
    }
}

TEST_F(HandlersTest, APortBoxUnlocksItsListsWhichStoreTheSelection) {
    EXPECT_FALSE(IsEnabled(model, id::kGenPort0));
    model.SelectItem(id::kGenPort0, 1);  // ignored while disabled
    EXPECT_EQ(ini.setmode_gen_port0, 0);

    // Enabling port 0 unlocks only port 0's controls; port 1's lists stay disabled.
    model.Click(id::kPort0);
    EXPECT_EQ(ini.setmode_port0_enable, 1);
    EXPECT_TRUE(IsEnabled(model, id::kSetPort0));
    EXPECT_FALSE(IsEnabled(model, id::kGenPort1));
    model.SelectItem(id::kGenPort0, 1);
    EXPECT_EQ(ini.setmode_gen_port0, 1);
    EXPECT_EQ(model.Text(id::kGenPort0), "GEN2");
    // A selection of -1, or an index past the end of the list, is stored as 255 rather than as the
    // index.
    model.SelectItem(id::kModePort0, -1);
    EXPECT_EQ(ini.setmode_mode_port0, 255);
    model.SelectItem(id::kModePort0, 9);
    EXPECT_EQ(ini.setmode_mode_port0, 255);

    model.Click(id::kPort0);
    EXPECT_EQ(ini.setmode_port0_enable, 0);
    EXPECT_FALSE(IsEnabled(model, id::kModePort0));
}

TEST_F(HandlersTest, DeviceAndLogBoxesWriteTheirFlags) {
    // The first click stores 0 and the second 1, so this box starts checked; box 2 maps to element
    // 1 of device_select.
    model.Click(id::kDevice2);
    EXPECT_EQ(ini.device_select[1], 0);
    model.Click(id::kDevice2);
    EXPECT_EQ(ini.device_select[1], 1);
    model.Click(id::kSaveLog);
    EXPECT_EQ(ini.savelog_enable, 1);
}

TEST_F(HandlersTest, StartLocksTheRunAndHidesThePicturesBeforeTheJobStarts) {
    model.ShowResultPicture(false);
    int started = 0;
    // The action runs when Start launches the job, so its checks prove the button is already
    // disabled and the fail picture hidden by that moment.
    model.SetButtonAction(id::kStart, [&] {
        ++started;
        EXPECT_FALSE(IsEnabled(model, id::kStart));
        EXPECT_FALSE(IsVisible(model, id::kFailPicture));
    });
    model.Click(id::kStart);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(IsEnabled(model, id::kReScan));

    model.Click(id::kStart);  // a second press while the run goes on does nothing
    EXPECT_EQ(started, 1);
}

TEST_F(HandlersTest, InputToALockedDialogIsIgnored) {
    // The lock button locks a logged-in dialog; every later click and edit must leave the record,
    // the action count and the FW path text unchanged.
    model.Click(id::kLockButton);
    const CIni before = ini;
    int actions = 0;
    model.SetButtonAction(id::kSaveIni, [&] { ++actions; });
    for (ControlId control :
         {id::kSaveIni, id::kFwUpdateEnable, id::kPort0, id::kSaveLog, id::kStart}) {
        model.Click(control);
    }
    model.EditText(id::kFwPath, "/tmp/x.rom");  // read-only
    model.EditText(id::kSerialBox, "123");
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(ini, before);
    EXPECT_EQ(model.Text(id::kFwPath), "");
}

}  // namespace
}  // namespace zeq::ui::test
