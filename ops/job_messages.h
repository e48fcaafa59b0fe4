// Texts of the job threads.
#pragma once

namespace zeq {

inline constexpr const char* kNoControllerMessage = "ZEQ742X/R SATA Controller is not ready";
inline constexpr const char* kNoControllerBox = "NO ZEQ742X/R SATA Controller Device";
inline constexpr const char* kNotSelectedFormat = "The %02d device doesn't do anything";
// No thread could be had for a controller's work (no memory, or the thread limit).
inline constexpr const char* kWorkerNotStartedFormat = "The %02d device could not be started: no thread could be had, Fail!!!";
inline constexpr const char* kSubsysMismatchFormat =
    "Your Host Device [%d]of SSID SVID is not matched, Firmware Upgrade Failed!!!";
inline constexpr const char* kVersionMismatchFormat =
    "Your Host Device [%d] of FW version is not matched, Firmware Upgrade Failed!!!";
inline constexpr const char* kNoFirmwareFileText = "Can't Find Firmware file !";
inline constexpr const char* kNoFirmwareFileCaption = "Error";
inline constexpr const char* kRebootQuestion = "Please reboot the system to make the new settings validate.";

// Said when a job ends by its time limit, and for each worker that did not leave
// after it was asked to stop (counted from 0, as the restriction lines do).
inline constexpr const char* kJobTimeOutFormat = "Time Out: the job did not end within %d seconds, Fail!!!";
inline constexpr const char* kWorkerLeftBehindFormat =
    "Device [%d] did not stop when asked; the job ends without waiting for it";
inline constexpr const char* kFlashLockBusyText =
    "The flashes stay in use by another copy of the program: no controller was started, Fail!!!";

// Why an automatic run had nothing to do on any controller; %s is the settings file.
inline constexpr const char* kNothingToDoNoFileFormat =
    "Nothing to do: the settings file %s does not exist, so fw_update_enable is not 1";
inline constexpr const char* kNothingToDoNotLoadedFormat =
    "Nothing to do: the settings file %s was not loaded (it must be a regular file that may be read and "
    "written: not read-only, nor in a read-only folder), so fw_update_enable is not 1";
inline constexpr const char* kNothingToDoDisabledFormat =
    "Nothing to do: fw_update_enable is not 1 (nor fw_check_enable) in the settings file %s";

}  // namespace zeq
