// The console jobs over the controllers the scan found: /D shows each one's versions,
// /T compares each one's firmware version with a pattern and stops at the first that
// differs. Their lines go to standard output; the caller writes the "--json" report
// and ends the program as the result says.
#pragma once

#include <optional>
#include <string>

#include "app/program_objects.h"
#include "common/status.h"

namespace zeq {

struct ConsoleJobResult {
    std::string json;            // the "--json" report of what the job looked at
    std::optional<Status> exit;  // the program ends with it; none: it goes on (/A)
};

ConsoleJobResult ShowVersionsJob(ProgramObjects& p, bool auto_mode);
ConsoleJobResult CompareVersionsJob(ProgramObjects& p, const std::string& pattern, bool auto_mode);

}  // namespace zeq
