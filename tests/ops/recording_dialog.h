// A dialog stand-in for tests: records every line, label and message box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/dialog_sinks.h"
#include "ops/image_dialog.h"

namespace zeq::test {

// One object stands for all four dialog sinks. dialog() hands itself to ImageDialog in each role,
// along with records and the silent flag, so everything the dialog shows ends up in these fields.
class RecordingDialog final : public MessageArea,
                              public DeviceBox,
                              public VersionLabels,
                              public MessageBoxes {
  public:
    void AddMessage(std::string_view text) override { messages.emplace_back(text); }
    void ScrollMessagesToEnd() override { ++scrolls; }
    void AddDeviceLine(std::string_view text) override { device_lines.emplace_back(text); }
    void SetFirmwareVersionLabel(std::string_view text) override { fw_label = text; }
    void SetOptionRomVersionLabel(std::string_view text) override { oprom_label = text; }
    void ShowOk(std::string_view text) override { boxes.emplace_back(text); }
    // Every question is recorded in boxes and answered no.
    bool AskYesNo(std::string_view text) override {
        boxes.emplace_back(text);
        return false;
    }

    ImageDialog dialog(bool silent = false) {
        return {*this, *this, *this, *this, records, silent};
    }

    std::vector<std::string> messages;
    std::vector<std::string> device_lines;
    std::vector<std::string> boxes;
    // The labels start as "unchanged", so a test can tell a label that was never set from one set
    // to empty.
    std::string fw_label = "unchanged";
    std::string oprom_label = "unchanged";
    int scrolls = 0;
    ControllerRecords records{};
};

}  // namespace zeq::test
