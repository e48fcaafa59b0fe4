// The texts of the daily result log: its file name, its header and the line of
// each controller. Every format of the log is here.
#pragma once

#include <string>
#include <vector>

#include "common/clock.h"
#include "hw/controller_record.h"
#include "settings/ini.h"

namespace zeq {

// "YYYYMMDD.log" for the local date.
std::string ResultLogFileName(const LocalTime& time);

// The column titles, written whenever the day's file is empty. The serial number
// column is there when serialnumber_enable is set.
std::string ResultLogHeader(const CIni& settings);

// One row per controller, slot 0 to controller_count - 1, all stamped with `time`,
// each ending in CR LF. A count above kMaxControllers is taken as kMaxControllers.
// Control characters (tab, CR, LF, ...) inside a text column are written as blanks,
// so a row always has its columns and ends where it should.
std::vector<std::string> ResultLogRows(const CIni& settings, const ControllerRecords& records,
                                       int controller_count, const LocalTime& time);

}  // namespace zeq
