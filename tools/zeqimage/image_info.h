// "zeqimage info": everything an image file says about itself, for engineers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace zeq::tools {

// Prints the report; true when the image is valid.
bool PrintImageInfo(std::FILE* out, std::span<const uint8_t> image);

}  // namespace zeq::tools
