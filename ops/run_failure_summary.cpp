#include "ops/run_failure_summary.h"

#include "common/string_printf.h"
#include "ops/job_messages.h"

namespace zeq {

const char* FailureText(ControllerOutcome outcome) {
    switch (outcome) {
        case ControllerOutcome::kNotSelected:
            return kFailedNotSelected;
        case ControllerOutcome::kNotStarted:
            return kFailedNotStarted;
        case ControllerOutcome::kRunning:
            return kFailedDidNotFinish;
        case ControllerOutcome::kPassed:  // a pass with its flag clear: never
        case ControllerOutcome::kNothingEnabled:
            return kFailedDidNotFinish;
        case ControllerOutcome::kSaveFailed:
            return kFailedSave;
        case ControllerOutcome::kEraseFailed:
            return kFailedErase;
        case ControllerOutcome::kUpdateFailed:
            return kFailedUpdate;
        case ControllerOutcome::kCheckFailed:
            return kFailedCheck;
        case ControllerOutcome::kSubsysRefused:
            return kFailedSubsysRefused;
        case ControllerOutcome::kVersionRefused:
            return kFailedVersionRefused;
    }
    return kFailedDidNotFinish;
}

std::string QuotedForMessageLine(std::string_view text) {
    std::string quoted;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                quoted += "\\\\";
                continue;
            case '"':
                quoted += "\\\"";
                continue;
            case '\r':
                quoted += "\\r";
                continue;
            case '\n':
                quoted += "\\n";
                continue;
            case '\t':
                quoted += "\\t";
                continue;
            default:
                break;
        }
        if (byte < 0x20 || byte >= 0x7F) {
            quoted += StringPrintf("\\x%02X", byte);
        } else {
            quoted += c;
        }
    }
    return quoted;
}

std::string FailedControllersLine(std::span<const ControllerResult> results) {
    std::string line;
    for (const ControllerResult& r : results) {
        if (r.passed) continue;
        const std::string serial =
            r.serial.empty()
                ? std::string()
                : StringPrintf(kFailedSerialFormat, QuotedForMessageLine(r.serial).c_str());
        line += line.empty() ? kFailedControllersStart : kFailedControllerSeparator;
        line += StringPrintf(kFailedControllerFormat, r.slot, r.bus, r.device, r.function,
                             serial.c_str(), FailureText(r.outcome));
    }
    return line;
}

}  // namespace zeq
