// Reading an image file whole into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"

namespace zeq::image {

// The whole file into `out`. kStatusFileError when it cannot be opened, is not a
// regular file or cannot be read to its end; kStatusNoMemory when no buffer of its
// length can be had.
Status ReadImageFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace zeq::image
