// What the view shows of a run: the controls, the progress bar, the result picture,
// the device boxes and the message area. The production dialog implements it over its
// model; tests use a fake. What a run's end does besides (the result log, the restart,
// the end of the program) is the JobHost's.
#pragma once

#include <string_view>

#include "common/dialog_sinks.h"

namespace zeq {

class RunView {
  public:
    virtual ~RunView() = default;

    // "Start", "Re-Scan" and "Create New File" (and, when disabling, the device boxes)
    // while the start-up scan runs.
    virtual void SetStartupControlsEnabled(bool enabled) = 0;
    virtual void UnlockRunControls() = 0;
    virtual void StartProgressTimer() = 0;
    virtual void KillProgressTimer() = 0;
    virtual void SetProgressFailed() = 0;
    virtual void SetProgressFull() = 0;
    // Shows the PASS (true) or the FAIL picture.
    virtual void ShowResultPicture(bool pass) = 0;
    // The message area's text becomes "Message:".
    virtual void ResetMessages() = 0;
    // A line for the message area that standard error gets too (once, whatever the face).
    virtual void AddMessageAndConsoleLine(std::string_view text) = 0;
    // The device box of `slot` (0-3) shows its ordinal and `mark` ("1st FAIL"), or its
    // name ("1st device") when `mark` is empty.
    virtual void MarkDeviceBox(int slot, std::string_view mark) = 0;
    virtual MessageArea& messages() = 0;
    virtual MessageBoxes& boxes() = 0;
    // An error box with a caption ("Can't Find Firmware file !", "Error").
    virtual void ShowError(std::string_view text, std::string_view caption) = 0;
};

}  // namespace zeq
