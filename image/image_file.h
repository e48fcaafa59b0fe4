// Reading an image file whole into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"

namespace zeq::image {

// The whole file into `out`. kStatusFileError when it cannot be opened, is not a
// regular file or cannot be read to its end; kStatusInvalid when it is larger than
// the largest flash part (refused before any of it is read, `too_large` then says
// how large); kStatusNoMemory when no buffer of its length can be had.
Status ReadImageFile(const std::string& path, std::vector<uint8_t>& out,
                     std::string* too_large = nullptr);

}  // namespace zeq::image
