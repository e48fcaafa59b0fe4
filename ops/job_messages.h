// Texts of the job threads.
#pragma once

namespace zeq {

inline constexpr const char* kNoControllerMessage = "ZEQ742X/R SATA Controller is not ready";
inline constexpr const char* kNoControllerBox = "NO ZEQ742X/R SATA Controller Device";
inline constexpr const char* kNotSelectedFormat = "The %02d device doesn't do anything";
// No thread could be had for a controller's work (no memory, or the thread limit).
inline constexpr const char* kWorkerNotStartedFormat =
    "The %02d device could not be started: no thread could be had, Fail!!!";
inline constexpr const char* kSubsysMismatchFormat =
    "Your Host Device [%d]of SSID SVID is not matched, Firmware Upgrade Failed!!!";
inline constexpr const char* kVersionMismatchFormat =
    "Your Host Device [%d] of FW version is not matched, Firmware Upgrade Failed!!!";
inline constexpr const char* kNoFirmwareFileText = "Can't Find Firmware file !";
inline constexpr const char* kNoFirmwareFileCaption = "Error";
inline constexpr const char* kRebootQuestion =
    "Please reboot the system to make the new settings validate.";

// Said when a job ends by its time limit, and for each worker that did not leave
// after it was asked to stop (counted from 0, as the restriction lines do).
inline constexpr const char* kJobTimeOutFormat =
    "Time Out: the job did not end within %d seconds, Fail!!!";
inline constexpr const char* kWorkerLeftBehindFormat =
    "Device [%d] did not stop when asked; the job ends without waiting for it";
inline constexpr const char* kFlashLockBusyText =
    "The flashes stay in use by another copy of the program: no controller was started, Fail!!!";

// A controller a stopped run (a signal, the time limit, another copy holding the
// flashes) never started on: slot, PCI bus, device, function. Said in the message area
// and on standard error; its device box shows kDeviceBoxNotStarted.
inline constexpr const char* kNotStartedFormat =
    "Controller %d (PCI bus %02d, device %02d, function %02d): not started, the run was stopped "
    "before it";

// The message area's last line when a run ends with any controller failed: "FAIL:"
// and, for each failed controller, kFailedControllerFormat (slot, bus, device,
// function, the serial part, what failed), separated by ";". The serial part is
// kFailedSerialFormat with the serial stamped into it, quoted, or nothing.
inline constexpr const char* kFailedControllersStart = "FAIL:";
inline constexpr const char* kFailedControllerFormat =
    " Controller %d (PCI bus %02d, device %02d, function %02d%s): %s";
inline constexpr const char* kFailedControllerSeparator = ";";
inline constexpr const char* kFailedSerialFormat = ", serial \"%s\"";
// What failed, by the controller's outcome.
inline constexpr const char* kFailedNotSelected = "not selected";
inline constexpr const char* kFailedNotStarted = "not started";
inline constexpr const char* kFailedDidNotFinish = "did not finish";
inline constexpr const char* kFailedSave = "saving the flash failed";
inline constexpr const char* kFailedErase = "erase failed";
inline constexpr const char* kFailedUpdate = "update failed";
inline constexpr const char* kFailedCheck = "check failed";
inline constexpr const char* kFailedSubsysRefused = "refused, its SSID SVID is not matched";
inline constexpr const char* kFailedVersionRefused = "refused, its FW version is not matched";

// What a controller's device box ("1st device") shows in place of "device" until the
// next run starts: "1st FAIL", "1st not run". Short, so that the whole text fits the
// box's width.
inline constexpr const char* kDeviceBoxFailed = "FAIL";
inline constexpr const char* kDeviceBoxNotStarted = "not run";

// Why an automatic run had nothing to do on any controller; %s is the settings file.
inline constexpr const char* kNothingToDoNoFileFormat =
    "Nothing to do: the settings file %s does not exist, so fw_update_enable is not 1";
inline constexpr const char* kNothingToDoNotLoadedFormat =
    "Nothing to do: the settings file %s was not loaded (it must be a regular file that may be "
    "read and "
    "written: not read-only, nor in a read-only folder), so fw_update_enable is not 1";
inline constexpr const char* kNothingToDoDisabledFormat =
    "Nothing to do: fw_update_enable is not 1 (nor fw_check_enable) in the settings file %s";

}  // namespace zeq
