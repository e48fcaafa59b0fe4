// Why an automatic run found nothing to do on any controller: one line that names
// the settings file and the setting, for the message area (and standard error).
#pragma once

#include <string>

#include "settings/ini.h"

namespace zeq {

// Looks at the settings file named by `ini_file_path` as it is now: missing, not
// loadable (the file access check), or loaded without fw_update_enable.
std::string NothingToDoReason(const CIni& settings);

}  // namespace zeq
