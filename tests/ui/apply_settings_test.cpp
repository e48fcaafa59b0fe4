// ApplySettingsToControls: the settings record shown in the controls.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/ui/dialog_fixture.h"

namespace zeq::ui::test {
namespace {

using ApplySettingsTest = DialogTest;

// The check-only setting enables LoadFw but leaves Start and the update box locked.
TEST_F(ApplySettingsTest, ACheckSettingLeavesCheckChosenWithLoadFwAndTheRunLocked) {
    ini.fw_update_enable = 0;
    ini.fw_check_enable = 1;
    model.ApplySettingsToControls();
    EXPECT_FALSE(IsChecked(model, id::kFwUpdateEnable));
    EXPECT_TRUE(IsChecked(model, id::kFwCheckEnable));
    EXPECT_TRUE(IsEnabled(model, id::kLoadFw));
    EXPECT_FALSE(IsEnabled(model, id::kStart));
    EXPECT_FALSE(IsEnabled(model, id::kUpdateBox));
}

// The first apply checks the check box. With update set too, the second apply gives update
// precedence and clears the check flag in the record as well as in its box.
TEST_F(ApplySettingsTest, AnUpdateSettingClearsTheCheckFlagAndItsBox) {
    ini.fw_check_enable = 1;
    model.ApplySettingsToControls();
    ASSERT_TRUE(IsChecked(model, id::kFwCheckEnable));
    ini.fw_update_enable = 1;
    model.ApplySettingsToControls();
    EXPECT_TRUE(IsChecked(model, id::kFwUpdateEnable));
    EXPECT_EQ(ini.fw_check_enable, 0);
    EXPECT_FALSE(IsChecked(model, id::kFwCheckEnable));
}

// update_rom wins over the erase-only flag and clears it in the record. The update keeps its skip
// choice, shown checked but disabled.
TEST_F(ApplySettingsTest, TheOperationBoxesFollowTheRecord) {
    ini.update_rom = 1;
    ini.erase_all_content_of_spi_flash_rom_only = 1;
    ini.skip_customer_config_table = 1;
    model.ApplySettingsToControls();
    EXPECT_TRUE(IsChecked(model, id::kUpdateBox));
    EXPECT_FALSE(IsChecked(model, id::kEraseBox));
    EXPECT_EQ(ini.erase_all_content_of_spi_flash_rom_only, 0);
    EXPECT_TRUE(IsChecked(model, id::kSkipCustomerConfig));  // the update keeps its skip choice
    EXPECT_FALSE(IsEnabled(model, id::kSkipCustomerConfig));

    // With register_table_only chosen instead, the skip choice is cleared in both the box and the
    // record.
    ini.update_rom = 0;
    ini.register_table_only = 1;
    model.ApplySettingsToControls();
    EXPECT_FALSE(IsChecked(model, id::kUpdateBox));
    EXPECT_TRUE(IsChecked(model, id::kRegisterTableBox));
    EXPECT_FALSE(IsChecked(model, id::kSkipCustomerConfig));
    EXPECT_FALSE(IsEnabled(model, id::kSkipCustomerConfig));
    EXPECT_EQ(ini.skip_customer_config_table, 0);
}

// The second apply must also uncheck boxes checked by the first, so each flag is written in both
// directions. device_select maps in order onto Device1 to Device4.
TEST_F(ApplySettingsTest, BoxesLeftFromBeforeShowTheLoadedFlags) {
    ini.save_fw_image = 1;
    ini.savelog_enable = 1;
    ini.device_select = {1, 1, 0, 0};
    model.ApplySettingsToControls();
    for (ControlId box : {id::kSaveFwImage, id::kDevice1, id::kDevice2, id::kSaveLog})
        ASSERT_TRUE(IsChecked(model, box));
    ini.save_fw_image = 0;
    ini.savelog_enable = 0;
    ini.device_select = {0, 1, 0, 1};
    model.ApplySettingsToControls();
    EXPECT_FALSE(IsChecked(model, id::kSaveFwImage));
    EXPECT_FALSE(IsChecked(model, id::kDevice1));
    EXPECT_TRUE(IsChecked(model, id::kDevice2));
    EXPECT_TRUE(IsChecked(model, id::kDevice4));
    EXPECT_FALSE(IsChecked(model, id::kSaveLog));
}

TEST_F(ApplySettingsTest, SubsystemAndSerialSettingsFillTheirBoxes) {
    ini.subsys_enable = 1;
    ini.ssid = "2a05";
    ini.svid = "1D42";
    ini.serialnumber_enable = 3;
    ini.BarCode_enable = 1;
    ini.ATA_Serial = "WD-123";
    model.ApplySettingsToControls();
    EXPECT_TRUE(IsChecked(model, id::kSubSys));
    EXPECT_TRUE(IsEnabled(model, id::kSsidBox));
    EXPECT_FALSE(IsReadOnly(model, id::kSvidBox));
    EXPECT_EQ(model.Text(id::kSsidBox), "2a05");
    EXPECT_EQ(model.Text(id::kSvidBox), "1D42");
    EXPECT_TRUE(IsChecked(model, id::kSerialNumberEnable));
    EXPECT_TRUE(IsChecked(model, id::kBarCodeScan));
    EXPECT_EQ(model.Text(id::kSerialBox), "WD-123");

    ini.subsys_enable = 0;
    model.ApplySettingsToControls();
    EXPECT_FALSE(IsChecked(model, id::kSubSys));
    EXPECT_FALSE(IsEnabled(model, id::kSsidBox));
    EXPECT_TRUE(IsReadOnly(model, id::kSsidBox));
}

// The typed text is replaced by the selected item's text. Index 2 picks GEN3, and 4 picks SSOP,
// the last of five. Index 3 is one past the three GEN items and 255 is the stored 'no selection',
// so both end as selection -1 with empty text.
TEST_F(ApplySettingsTest, ThePortListsAreRefilledAndSelectTheStoredIndex) {
    model.SetText(id::kGenPort0, "typed");
    ini.setmode_port0_enable = 1;
    ini.setmode_gen_port0 = 2;
    ini.setmode_mode_port0 = 4;
    ini.setmode_gen_port1 = 3;     // past the end of the list
    ini.setmode_mode_port1 = 255;  // stored for "no selection"
    model.ApplySettingsToControls();
    // Applying twice checks that the lists are refilled rather than appended to, since each still
    // has only its own items.
    model.ApplySettingsToControls();  // a second load does not add items

    const ControlState gen0 = *model.Control(id::kGenPort0);
    EXPECT_EQ(gen0.items, (std::vector<std::string>{"GEN1", "GEN2", "GEN3"}));
    EXPECT_EQ(gen0.selection, 2);
    EXPECT_EQ(gen0.text, "GEN3");
    EXPECT_EQ(model.Control(id::kModePort0)->items,
              (std::vector<std::string>{"HFTP", "MFTP", "LFTP", "LBP", "SSOP"}));
    EXPECT_EQ(model.Text(id::kModePort0), "SSOP");
    EXPECT_EQ(model.Control(id::kGenPort1)->selection, -1);
    EXPECT_EQ(model.Text(id::kGenPort1), "");
    EXPECT_EQ(model.Control(id::kModePort1)->selection, -1);

    // Port 1's enable flag is never set here, so its box stays unchecked and its list, mode list
    // and Set button stay disabled.
    EXPECT_TRUE(IsChecked(model, id::kPort0));
    EXPECT_FALSE(IsChecked(model, id::kPort1));
    for (ControlId control : {id::kGenPort1, id::kModePort1, id::kSetPort1}) {
        EXPECT_FALSE(IsEnabled(model, control)) << control;
    }
}

// The three states the firmware image path can be in when the record is applied.
enum class ImageFile { kMissing, kReadOnly, kWritable };

class ApplySettingsImageTest : public DialogTest,
                               public ::testing::WithParamInterface<ImageFile> {};

TEST_P(ApplySettingsImageTest, TheImageIsCheckedOnlyWhenItPassesTheAccessCheck) {
    zeq::test::TempDir dir;
    const std::string path = dir.file("fw.rom");
    // Any file that exists gets 4096 bytes of 0xFF. The read-only case then drops every write
    // permission.
    if (GetParam() != ImageFile::kMissing)
        zeq::test::WriteFileBytes(path, std::string(0x1000, '\xFF'));
    if (GetParam() == ImageFile::kReadOnly) {
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    }
    ini.load_fw = path;
    model.ApplySettingsToControls();
    EXPECT_EQ(model.Text(id::kFwPath), path);
    // The path is always shown in kFwPath, but the check_image hook records it only for the
    // writable file.
    const std::vector<std::string> expected = GetParam() == ImageFile::kWritable
                                                  ? std::vector<std::string>{path}
                                                  : std::vector<std::string>{};
    EXPECT_EQ(checked_images, expected);
}

// The name generator gives each instance a readable suffix. The final empty return is reached only
// by a value outside the enum.
INSTANTIATE_TEST_SUITE_P(Files, ApplySettingsImageTest,
                         ::testing::Values(ImageFile::kMissing, ImageFile::kReadOnly,
                                           ImageFile::kWritable),
                         [](const auto& param_info) {
                             switch (param_info.param) {
                                 case ImageFile::kMissing:
                                     return "Missing";
                                 case ImageFile::kReadOnly:
                                     return "ReadOnly";
                                 case ImageFile::kWritable:
                                     return "Writable";
                             }
                             return "";
                         });

// A model is built here instead of using the fixture's, because the hook needs a pointer to the
// very model that runs it.
TEST_F(ApplySettingsTest, TheImageCheckMayWriteToTheDialog) {
    zeq::test::TempDir dir;
    const std::string path = dir.file("fw.rom");
    zeq::test::WriteFileBytes(path, "x");
    ini.load_fw = path;
    DialogModelHooks hooks;
    DialogModel* self = nullptr;
    hooks.check_image = [&](const std::string&) {
        self->SetFirmwareVersionLabel("FW Version: NA");
    };
    DialogModel dialog(ini, hooks);
    // self is set after construction but before ApplySettingsToControls, which is when check_image
    // is called. The label written from inside the hook must survive the rest of the apply.
    self = &dialog;
    dialog.ApplySettingsToControls();
    EXPECT_EQ(dialog.Text(id::kFwVersionLabel), "FW Version: NA");
}

}  // namespace
}  // namespace zeq::ui::test
