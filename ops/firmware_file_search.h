// The search for the firmware image in automatic mode: a file beside the program
// whose extension is exactly the pattern's (".rom" first, then ".ROM").
#pragma once

#include <string>

#include "common/status.h"

namespace zeq {

// Whether `name` is one the tool saves a controller's flash contents under
// ("Dev_0.rom" to "Dev_3.rom", exactly as written).
bool IsSavedFlashContents(const std::string& name);

// Looks in `directory` for an entry whose extension (from its last '.'; a name
// without one is compared whole) equals that of `pattern` ("*.rom") byte for byte,
// passing over the saved flash contents (IsSavedFlashContents): they are one
// board's dump, never an image for every board. Entries are taken in name order;
// the first regular file that opens for reading wins and its name is returned.
// Empty when none does.
std::string FindFileByExtension(const std::string& directory, const std::string& pattern,
                                const std::string& open_directory);

// Searches the program directory, then the current directory; the path of a file
// found is always formed in the program directory. 0 with `path` set, or -5.
Status FindFirmwareFile(const std::string& program_directory, const std::string& pattern,
                        std::string& path);

}  // namespace zeq
