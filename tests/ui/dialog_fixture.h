// A dialog model over a settings record, with recording fakes for its hooks.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dialog_sinks.h"
#include "settings/ini.h"
#include "tests/ui/control_reading.h"
#include "ui/model/dialog_model.h"

namespace zeq::ui::test {

// Records every message text in display order. Each yes/no question is answered no, so tests see
// the path taken when the user declines.
class RecordingMessageBoxes : public MessageBoxes {
  public:
    void ShowOk(std::string_view text) override { shown.emplace_back(text); }
    bool AskYesNo(std::string_view text) override {
        shown.emplace_back(text);
        return false;
    }
    std::vector<std::string> shown;
};

class DialogTest : public ::testing::Test {
  protected:
    // The hooks read the fixture's fields when they are called, so a test can change controllers,
    // next_login or next_file after the model exists. program_directory is captured when Hooks()
    // runs.
    DialogModelHooks Hooks() {
        DialogModelHooks hooks;
        hooks.controller_count = [this] { return controllers; };
        hooks.check_image = [this](const std::string& path) { checked_images.push_back(path); };
        hooks.run_login = [this] {
            ++logins_shown;
            return next_login;
        };
        hooks.choose_file = [this](const FileRequest& request) {
            file_requests.push_back(request);
            return next_file;
        };
        hooks.message_boxes = &boxes;
        hooks.program_directory = program_directory;
        return hooks;
    }

    // The state the dialog's initialisation leaves with `controllers` found: devices
    // listed and selected, the record shown, locked.
    void StartUp() {
        model.InitialiseControls();
        model.SetStartupControlsEnabled(false);
        // Checks slots 0 to controllers - 1, so the default 2 checks slots 0 and 1.
        for (int slot = 0; slot < controllers; ++slot) model.CheckFoundDevice(slot);
        model.SetStartupControlsEnabled(true);
        model.ApplySettingsToControls();
        model.ShowSaveLogSetting();
        model.ShowLockedState();
    }

    // Sets what the login hook will answer, then clicks the lock button, which prompts only while
    // the dialog is locked.
    void LogIn(LoginLevels levels) {
        next_login = levels;
        model.Click(id::kLockButton);
    }

    CIni ini;
    int controllers = 2;
    RecordingMessageBoxes boxes;
    LoginLevels next_login;
    int logins_shown = 0;
    std::vector<std::string> checked_images;
    std::optional<std::string> next_file;  // what the file chooser answers (nothing: Cancel)
    std::vector<FileRequest> file_requests;
    std::string program_directory = "/opt/zeq";
    // Declared last, so every field Hooks() reads or points at is constructed before the model.
    DialogModel model{ini, Hooks()};
};

// Level 1 unlocks the settings; level 2 also grants the second level that shows SaveFwImage.
inline constexpr LoginLevels kLevel1{true, false};
inline constexpr LoginLevels kLevel2{true, true};

}  // namespace zeq::ui::test
