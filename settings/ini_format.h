// The whole text of a saved INI file.
#pragma once

#include <string>

#include "settings/ini.h"

namespace zeq {

// Section headers and key lines in the order of kIniSections, each line ending in
// CR LF, an empty line in front of every section after the first.
std::string FormatIniText(const CIni& record);

}  // namespace zeq
