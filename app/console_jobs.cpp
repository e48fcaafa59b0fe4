#include "app/console_jobs.h"

#include <algorithm>
#include <vector>

#include "app/console.h"
#include "app/json_report.h"
#include "app/program_texts.h"
#include "ops/version_pattern.h"

namespace zeq {

ConsoleJobResult ShowVersionsJob(ProgramObjects& p, bool auto_mode) {
    const int count = p.utility.controller_count();
    for (int i = 0; i < count; ++i) {
        const ControllerRecord& r = p.utility.record(i);
        ConsolePrint(p.out(), kTargetHostFormat, i, r.bus, r.device, r.function);
        ConsolePrint(p.out(), kSubsystemLineFormat, r.ssid.c_str(), r.svid.c_str());
        ConsolePrint(p.out(), kVersionLineFormat, r.fw_version.c_str());
    }
    if (count == 0) ConsolePrint(p.out(), "%s", kShowNoDeviceText);
    std::vector<ControllerReport> reports;
    for (int i = 0; i < std::min(count, kMaxControllers); ++i) {
        reports.push_back(
            {&p.utility.record(i), &p.flash_records[static_cast<size_t>(i)], std::nullopt});
    }
    ConsoleJobResult result{ControllersJson(reports), std::nullopt};
    if (count == 0) {
        result.exit = kStatusNoController;
    } else if (!auto_mode) {
        result.exit = kStatusOk;
    }
    return result;
}

ConsoleJobResult CompareVersionsJob(ProgramObjects& p, const std::string& pattern, bool auto_mode) {
    ConsolePrint(p.out(), kCompareInputFormat, pattern.c_str());
    const int count = p.utility.controller_count();
    // The controllers compared so far: the job stops at the first that differs.
    std::vector<ControllerReport> compared;
    if (count == 0) {
        ConsolePrint(p.out(), "%s", kCompareNoDeviceText);
        return {ControllersJson(compared), kStatusNoController};
    }
    for (int i = 0; i < std::min(count, kMaxControllers); ++i) {
        const ControllerRecord& r = p.utility.record(i);
        ConsolePrint(p.out(), kTargetHostFormat, i, r.bus, r.device, r.function);
        ConsolePrint(p.out(), kVersionLineFormat, r.fw_version.c_str());
        const bool match = CompareVersionPattern(pattern, r.fw_version) == kStatusOk;
        compared.push_back({&r, &p.flash_records[static_cast<size_t>(i)], match});
        if (!match) {
            ConsolePrint(p.out(), "%s", kCompareFailText);
            return {ControllersJson(compared), kStatusVersionMismatch};
        }
        ConsolePrint(p.out(), "%s", kComparePassText);
    }
    ConsoleJobResult result{ControllersJson(compared), std::nullopt};
    if (!auto_mode) result.exit = kStatusOk;
    return result;
}

}  // namespace zeq
