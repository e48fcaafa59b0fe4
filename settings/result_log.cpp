#include "settings/result_log.h"

#include <new>

#include "common/file_util.h"
#include "settings/result_log_format.h"

namespace zeq {

bool WriteResultLog(const CIni& settings, const ControllerRecords& records,
                    int controller_count, const std::string& program_directory, Clock& clock) {
    try {
        const LocalTime now = clock.local_time();
        const std::string log_path = program_directory + "/" + ResultLogFileName(now);
        if (!AppendToFile(log_path, ResultLogLines(settings, records, controller_count, now),
                          ResultLogHeader(settings))) {
            return false;
        }
        if (settings.savelog_path.empty()) return true;
        std::string log_bytes;
        return ReadWholeFile(log_path, log_bytes) &&
               WriteWholeFile(settings.savelog_path.str(), log_bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace zeq
