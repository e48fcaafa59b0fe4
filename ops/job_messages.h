// Texts of the job threads.
#pragma once

namespace zeq {

inline constexpr const char* kMessageAreaTitle = "Message:";
inline constexpr const char* kNoControllerMessage = "ZEQ742X/R SATA Controller is not ready";
inline constexpr const char* kNoControllerBox = "NO ZEQ742X/R SATA Controller Device";
inline constexpr const char* kNotSelectedFormat = "The %02d device doesn't do anything";
inline constexpr const char* kSubsysMismatchFormat =
    "Your Host Device [%d]of SSID SVID is not matched, Firmware Upgrade Failed!!!";
inline constexpr const char* kVersionMismatchFormat =
    "Your Host Device [%d] of FW version is not matched, Firmware Upgrade Failed!!!";
inline constexpr const char* kNoFirmwareFileText = "Can't Find Firmware file !";
inline constexpr const char* kNoFirmwareFileCaption = "Error";
inline constexpr const char* kRebootQuestion = "Please reboot the system to make the new settings validate.";

}  // namespace zeq
