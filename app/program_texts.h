// The program's fixed texts: its name and version, the usage box, the option
// errors and the console job lines.
#pragma once

#include "common/program_name.h"

namespace zeq {

inline constexpr const char* kVersionText = "Ver 2.5.3.2";
// Process names looked for at start-up (the executable's file name on Linux).
inline constexpr const char* kProcessName = "742XRTORVELIN";
inline constexpr const char* kSiblingProcessName = "742BGUIv2";
// The lock copies of the program take while they work on a flash (machine_files.h).
inline constexpr const char* kFlashLockFileName = "742XRTORVELIN.lock";

inline constexpr const char* kUsageText =
    "742xRTORVELIN.exe Ver 2.5.3.2\r\n"
    "Usage: 742xRTORVELIN  [/? |  /A | /D | /F | /I | /L | /T ] \r\n"
    "OPTIONS\r\n"
    " /A\t\t\tAuto Mode\r\n"
    " /D\t\t\tShow FW Version\r\n"
    " /F\t\t\tShut down automatically after updating\r\n"
    " /I [ SVID/SSID ]\t\tRestrict SVID/SSID to update\r\n"
    " /L [ Version ]\t\tRestrict FW Version to update\r\n"
    " /S\t\t\tSilent Install \r\n"
    " /T [ Version ]\t\tCompare FW Version\r\n"
    " --[Version]\t\tXX means ignore\r\n";

// -h / --help print the usage text and then these lines; --version prints the name
// and the version text. Both go to standard output with Linux line ends.
inline constexpr const char* kHelpMoreText =
    " --raw-image\t\tWith /A: take an image file without an image header when it is\r\n"
    "\t\t\ta whole chip's contents (a saved flash)\r\n"
    " -h, --help\t\tShow this text\r\n"
    " --version\t\tShow the name and version\r\n";
// The word that lets a file without an image header be written (CommandOptions).
inline constexpr const char* kRawImageOption = "--raw-image";
inline constexpr const char* kJsonOption = "--json";
inline constexpr const char* kVersionOutputFormat = "%s %s\r\n";

inline constexpr const char* kMissingVersionText = "Please Input Version!!\r\n";
inline constexpr const char* kMissingSubsysText = "Please Input SVID/SVSID!!\r\n";
inline constexpr const char* kMissingFilterText = "Please Input FW Version!!\r\n";

inline constexpr const char* kBannerFormat =
    "===================%s (%s)=========================\r\n";
inline constexpr const char* kTargetHostFormat =
    "Target Host[%d] > Bus:0x%02X Device:0x%02X Function:0x%02X\r\n";
inline constexpr const char* kSubsystemLineFormat = "SSID-->%s / SVID-->%s\r\n";
inline constexpr const char* kVersionLineFormat = "Version-->%s\r\n\r\n";
inline constexpr const char* kShowNoDeviceText = "Device Not Found !!\n";
inline constexpr const char* kCompareInputFormat = "Input Version is %s \r\n";
inline constexpr const char* kCompareNoDeviceText = "DeviceNot Found!!\r\n\r\n\r\n";
inline constexpr const char* kCompareFailText = "FAIL!!\r\n\r\n\r\n";
inline constexpr const char* kComparePassText = "PASS!!\r\n\r\n\r\n";

}  // namespace zeq

namespace zeq {

// Device box lines of the controller listing, by slot.
inline constexpr const char* kListLineFormats[4] = {
    "1st - Bus[%02d] Device[%2d] Function[%2d]",
    "2nd - Bus[%02d] Device[%2d] Function[%2d]",
    "3th - Bus[%02d] Device[%2d] Function[%2d]",
    "4th - Bus[%02d] Device[%2d] Function[%2d]",
};
inline constexpr const char* kNoDevicesText = "No devices";
inline constexpr const char* kDriverNotLoadedText =
    "742xRTORVELIN: the I/O driver could not be loaded, so no controller can be reached";
// Standard error lines of the start-up rule that ends another running copy.
inline constexpr const char* kWaitingForOtherCopyFormat =
    "742xRTORVELIN: another copy on this machine (process %s) is working on the flashes; waiting "
    "up to %d "
    "seconds for its run to end before ending it";
// The lock is held by a process that is no copy of this program (a script's flock, a
// stuck tool): it is named at once. The lock's path, the holder, the limit in seconds.
inline constexpr const char* kLockHeldByOtherFormat =
    "742xRTORVELIN: the lock file %s is held by %s, which is not a copy of this program; waiting "
    "up to %d "
    "seconds for it to let go";
inline constexpr const char* kLockStillHeldFormat =
    "742xRTORVELIN: the lock file %s is still held by %s after %d seconds; this copy ends";
inline constexpr const char* kOtherCopyStillBusyFormat =
    "742xRTORVELIN: the other copy (process %s) still works on the flashes after %d seconds; it is "
    "left "
    "running and this copy ends";
// Standard error of a copy ended by the start-up rule of a copy starting on the same
// machine: that copy's process number.
inline constexpr const char* kEndedByNewCopyFormat =
    "742xRTORVELIN: ended by a new copy of the program starting on this machine (process %d)";
// Of the jobs /A, /D and /T given together, one that does not run: the option and the one that
// runs.
inline constexpr const char* kDroppedJobFormat =
    "742xRTORVELIN: %s dropped: %s comes first and runs alone\n";
// A signal that ends (or stops) the program while a chip is written: its name and the
// controller's slot.
inline constexpr const char* kSignalDeferredFormat =
    "742xRTORVELIN: %s received: the flash of controller %d is being written; the run stops once "
    "it has "
    "been written and verified, and keeps its result log";
inline constexpr const char* kSignalStillWritingFormat =
    "742xRTORVELIN: %s received: the flash of controller %d is still being written; the program "
    "waits "
    "for the end of that write";
inline constexpr const char* kStopDeferredFormat =
    "742xRTORVELIN: %s received: the flash of controller %d is being written; the program stops "
    "once "
    "it has been written and verified";
inline constexpr const char* kSignalRunEndingFormat =
    "742xRTORVELIN: %s received: no flash is being written; the run ends before its next "
    "controller "
    "and keeps its result log";
inline constexpr const char* kWaitingForWorkersLeftBehindText =
    "The controls stay disabled until every device that did not stop has ended its work";
// An exception reached the top of a thread: memory or a thread could not be had (the
// program ends with 248), or anything else (a fault: it aborts). %s: the exception's text.
inline constexpr const char* kNoResourcesFormat =
    "742xRTORVELIN: not enough memory, or no thread could be started (%s); the program ends";
inline constexpr const char* kInternalErrorFormat =
    "742xRTORVELIN: internal error: %s; the program aborts";
// The machine lock cannot be used: the path and the reason.
inline constexpr const char* kFlashLockUnusableFormat =
    "742xRTORVELIN: cannot use the lock file %s: %s; nothing was done";
// Standard error, one line for each word of the command line that is no option.
inline constexpr const char* kIgnoredArgumentFormat = "742xRTORVELIN: ignored: %s\n";
// /S without an automatic run: no job runs, nothing is shown, and nothing ends the
// program but the user.
inline constexpr const char* kSilentWaitText =
    "742xRTORVELIN: /S without /A: no job runs; the program waits, hidden, until it is ended "
    "(Ctrl+C, or kill)";
// A result log (or its copy) that could not be written: path, reason. Said in the
// message area and on standard error; the run's own outcome stays as it was.
inline constexpr const char* kResultLogNotWrittenFormat =
    "742xRTORVELIN: the result log %s was not written: %s";
inline constexpr const char* kResultLogCopyNotWrittenFormat =
    "742xRTORVELIN: the copy of the result log %s was not written: %s";
// Asked when the window is closed while work on the controllers goes on.
inline constexpr const char* kCloseWhileBusyQuestion =
    "The controllers are still being worked on.\r\nClose the program as soon as that work has "
    "ended?";

}  // namespace zeq
