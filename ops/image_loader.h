// Reading an image file for an operation, with what went wrong said in the message
// area. The image check, an update or flash check, and saving a customised copy all
// read the image here, so a file says the same and ends with the same status
// whichever of them reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/dialog_sinks.h"
#include "common/status.h"

namespace zeq {

// The whole file at `path` into `image`: kStatusOk; kStatusFileError when it cannot
// be opened or read, or is not a regular file ("Can't open file"); kStatusInvalid
// when it is larger than the largest flash part (one line saying its size, and
// nothing of it read); kStatusNoMemory when no buffer of its length can be had.
Status LoadImageFile(const std::string& path, MessageArea& messages, std::vector<uint8_t>& image);

}  // namespace zeq
