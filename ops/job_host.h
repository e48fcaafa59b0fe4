// What a job needs from the program around it: the dialog's controls, its message
// area and boxes, the controller listing, the image check, the restart and the end
// of the program. The production dialog implements it; tests use a fake.
#pragma once

#include <string>
#include <string_view>

#include "common/dialog_sinks.h"
#include "common/status.h"

namespace zeq {

class JobHost {
  public:
    virtual ~JobHost() = default;

    // Scans the buses, lists the controllers with their versions, selects them.
    virtual void ListControllers() = 0;
    // Validates the image file and shows its versions: 0, -5, -8 or -10.
    virtual Status CheckImageFile(const std::string& path) = 0;
    // Writes the job's results to the daily result log.
    virtual void WriteResultLog() = 0;
    // Unloads the driver, stores the exit code, waits and ends the program. Only a
    // test's host returns from it.
    virtual void FinishJob(Status exit_code) = 0;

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
    virtual void RestartMachine(bool silent) = 0;
};

}  // namespace zeq
