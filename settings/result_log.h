// The daily result log: after each job, one tab-separated line per controller is
// appended to "YYYYMMDD.log" in the program directory, and the file is copied to
// savelog_path when that is set.
#pragma once

#include <optional>
#include <string>

#include "common/clock.h"
#include "hw/controller_record.h"
#include "settings/ini.h"

namespace zeq {

// A log or log copy that was not written: which one, its path, and why ("is a
// symbolic link", "is a directory", "is a FIFO", "is read-only", or the system's
// error text such as "No space left on device" or "File too large").
struct ResultLogFailure {
    bool copy = false;  // false: the day's log itself; true: its copy at savelog_path
    std::string path;
    std::string reason;
};

// Appends the rows of this write (date and time read once from `clock`), with the
// header first whenever the day's file is empty, in one write: a write cut short (a
// full disk, a file-size limit) is taken off again, so the file never holds a torn
// row. The log is never written through a symbolic link, into a FIFO or a device, or
// to a read-only file; then no copy is made either. The copy replaces a file at
// savelog_path whole (a link, a read-only file or a directory there is refused) and
// holds what the log held after this write, and goes only into a folder that all who
// may change the program folder's settings file could write to (LogCopyRefusal). Reports nothing
// itself: the result is empty when the log, and the copy if one was asked for, were written;
// otherwise the caller says what failed. The job's own outcome does not depend on it.
std::optional<ResultLogFailure> WriteResultLog(const CIni& settings,
                                               const ControllerRecords& records,
                                               int controller_count,
                                               const std::string& program_directory, Clock& clock);

}  // namespace zeq
