// Everything an image says about itself, read in one pass: for the image tool, the
// fuzz target and tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "image/image_header.h"
#include "image/image_validation.h"
#include "image/register_table.h"

namespace zeq::image {

struct ImageRecord {
    size_t size = 0;
    HeaderState header_state = HeaderState::kAbsent;
    std::optional<ImageHeader> header;   // when the header is complete
    ImageRule rule = ImageRule::kValid;  // the first validity rule broken
    std::optional<std::string> firmware_version;
    std::optional<std::string> option_rom_version;
    RegisterTable registers;
    std::optional<std::string> serial_stamp;
};

ImageRecord ParseImage(std::span<const uint8_t> image);

}  // namespace zeq::image
