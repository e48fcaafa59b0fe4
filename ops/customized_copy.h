// "Create New File": a copy of the chosen image file with the subsystem IDs added,
// saved beside the program as "Config_<image file name>".
#pragma once

#include <string>

#include "image/image_settings.h"
#include "ops/image_dialog.h"

namespace zeq {

// "<program directory>/Config_<the part of load_fw after its last '/'>".
std::string CustomizedCopyPath(const std::string& program_directory, const std::string& load_fw);

// Reads and validates the image file, adds the subsystem IDs (only when
// `subsys_enable` is 1) and writes the copy whole; every step is narrated in the
// message area. The image file itself is never changed, and an existing copy that
// may not be written is left as it is.
void SaveCustomizedImage(const image::ImageSettings& settings, const std::string& program_directory,
                         ImageDialog& dialog);

}  // namespace zeq
