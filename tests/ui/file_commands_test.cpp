// "Save ini", "Load ini" and "Load FW" through the file chooser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/whole_file_write.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/dialog_fixture.h"

namespace zeq::ui::test {
namespace {

// Drives the three file buttons of the dialog model through a file chooser that the fixture
// answers with next_file. Each test checks the request the model made, which file_requests records
// by kind, start directory and filter, and what the chosen path then does to the ini record and
// the shown controls. SetUp gives the record version 24 with the update chosen, runs StartUp and
// logs in at level 1 so the buttons take clicks. Files go into a fresh TempDir per test and are
// read back through CIni itself.
class FileCommandsTest : public DialogTest {
  protected:
    void SetUp() override {
        ini.ver = 24;
        ini.fw_update_enable = 1;
        ini.update_rom = 1;
        StartUp();
        LogIn(kLevel1);
    }
    zeq::test::TempDir dir;
};

TEST_F(FileCommandsTest, SaveIniWritesTheRecordToTheChosenFileAndShowsItsPath) {
    ini.svid = "1D42";
    next_file = dir.file("line3.ini");
    model.Click(id::kSaveIni);
    ASSERT_EQ(file_requests.size(), 1u);
    EXPECT_EQ(file_requests[0].kind, FileKind::kSaveIni);
    EXPECT_EQ(file_requests[0].start_directory, "/opt/zeq");
    EXPECT_EQ(file_requests[0].filter, "(*.ini)|*.ini||");
    EXPECT_EQ(model.Text(id::kIniPath), dir.file("line3.ini"));
    EXPECT_EQ(ini.ini_file_path.str(), dir.file("line3.ini"));

    // A fresh record loaded from the saved file must carry the SVID and update flag set before the
    // save; any error the loader reports through the callback is discarded.
    CIni read_back;
    read_back.LoadIni(dir.file("line3.ini"), dir.path(),
                      [](const std::string&) {});  // its image file is missing
    EXPECT_EQ(read_back.svid.str(), "1D42");
    EXPECT_EQ(read_back.fw_update_enable, 1);
}

TEST_F(FileCommandsTest, ACancelledChooserChangesNothing) {
    const CIni before = ini;
    // Both ways a chooser can come back empty, no answer and an empty string, are tried on all
    // three buttons: six requests are made, and none may change the record or check an image.
    next_file.reset();
    for (ControlId button : {id::kSaveIni, id::kLoadIni, id::kLoadFw}) model.Click(button);
    next_file = "";
    for (ControlId button : {id::kSaveIni, id::kLoadIni, id::kLoadFw}) model.Click(button);
    EXPECT_EQ(file_requests.size(), 6u);
    EXPECT_EQ(ini, before);
    EXPECT_TRUE(checked_images.empty());
}

TEST_F(FileCommandsTest, LoadIniOfCheckOnlySettingsLeavesTheCheckChosenAndTheRunLocked) {
    CIni file;
    file.ver = 24;
    file.fw_check_enable = 1;
    file.ssid = "2A05";
    ASSERT_TRUE(WriteWholeFile(dir.file("check.ini"), ""));
    ASSERT_TRUE(file.SaveIni(dir.file("check.ini")));

    next_file = dir.file("check.ini");
    model.Click(id::kLoadIni);
    // The loaded record chooses only the check, so fw_update_enable drops to 0 and the controls
    // follow: Load FW stays usable while Start and the update box are disabled.
    EXPECT_EQ(ini.fw_check_enable, 1);
    EXPECT_EQ(ini.fw_update_enable, 0);
    EXPECT_EQ(ini.ssid.str(), "2A05");
    EXPECT_EQ(ini.ini_file_path.str(), dir.file("check.ini"));
    EXPECT_EQ(model.Text(id::kIniPath), dir.file("check.ini"));
    EXPECT_EQ(model.Text(id::kSsidBox), "2A05");
    EXPECT_TRUE(IsChecked(model, id::kFwCheckEnable));
    EXPECT_FALSE(IsChecked(model, id::kFwUpdateEnable));
    EXPECT_TRUE(IsEnabled(model, id::kLoadFw));
    EXPECT_FALSE(IsEnabled(model, id::kStart));
    EXPECT_FALSE(IsEnabled(model, id::kUpdateBox));
}

TEST_F(FileCommandsTest, LoadIniIgnoresAFileThatMayNotBeWritten) {
    CIni file;
    file.ver = 24;
    file.fw_check_enable = 1;
    ASSERT_TRUE(WriteWholeFile(dir.file("ro.ini"), ""));
    ASSERT_TRUE(file.SaveIni(dir.file("ro.ini")));
    ::chmod(dir.file("ro.ini").c_str(), 0444);
    const CIni before = ini;
    next_file = dir.file("ro.ini");
    model.Click(id::kLoadIni);
    next_file = dir.file("missing.ini");
    model.Click(id::kLoadIni);
    EXPECT_EQ(ini, before);
}

TEST_F(FileCommandsTest, LoadFwTakesTheChosenImageAndChecksIt) {
    next_file = dir.file("new.rom");
    model.Click(id::kLoadFw);
    ASSERT_EQ(file_requests.size(), 1u);
    EXPECT_EQ(file_requests[0].kind, FileKind::kFirmware);
    EXPECT_EQ(file_requests[0].filter, "(*.*)|*.*||");
    EXPECT_EQ(model.Text(id::kFwPath), dir.file("new.rom"));
    EXPECT_EQ(ini.load_fw.str(), dir.file("new.rom"));
    EXPECT_EQ(checked_images, std::vector<std::string>{dir.file("new.rom")});

    // A path the settings field cannot hold is refused, not cut to another file's name.
    next_file = "/" + std::string(300, 'a') + ".rom";
    // This path is 1 + 300 + 4 = 305 characters, more than load_fw holds, so the earlier path and
    // the single image check must remain.
    model.Click(id::kLoadFw);
    EXPECT_EQ(ini.load_fw.str(), dir.file("new.rom"));
    EXPECT_EQ(checked_images.size(), 1u);
}

}  // namespace
}  // namespace zeq::ui::test
