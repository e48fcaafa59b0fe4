// The daily result log: after each job, one tab-separated line per controller is
// appended to "YYYYMMDD.log" in the program directory, and the file is copied to
// savelog_path when that is set.
#pragma once

#include <string>

#include "common/clock.h"
#include "hw/controller_record.h"
#include "settings/ini.h"

namespace zeq {

// Appends the rows of this write (date and time read once from `clock`), with the
// header first whenever the day's file is empty. Each row is one checked append: a
// row cut short by a full disk is taken off again and the write ends there. A log
// that exists but fails FileAccessible (read-only, a directory) is left unwritten,
// and then no copy is made. The copy replaces a file at savelog_path whole; a
// read-only file or a directory there makes it fail. Nothing is reported: the
// result is true when the log, and the copy if one was asked for, were written.
bool WriteResultLog(const CIni& settings, const ControllerRecords& records,
                    int controller_count, const std::string& program_directory, Clock& clock);

}  // namespace zeq
