#include "ops/job_nothing_to_do.h"

#include "common/file_checks.h"
#include "common/string_printf.h"
#include "ops/job_messages.h"

namespace zeq {

std::string NothingToDoReason(const CIni& settings) {
    const std::string path = settings.ini_file_path.str();
    const char* format = !PathExists(path)       ? kNothingToDoNoFileFormat
                         : !FileAccessible(path) ? kNothingToDoNotLoadedFormat
                                                 : kNothingToDoDisabledFormat;
    return StringPrintf(format, path.c_str());
}

}  // namespace zeq
