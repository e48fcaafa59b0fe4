// Adding the subsystem vendor ID and subsystem ID to an image's register table, so
// the controller reports them after the next power-on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/dialog_sinks.h"
#include "common/status.h"
#include "image/image_settings.h"

namespace zeq::image {

// The value of a hexadecimal text (digits 0-9, A-F, a-f; empty gives 0), kept to
// 32 bits as it is accumulated. Nothing when any other character occurs.
std::optional<uint32_t> HexTextToNumber(std::string_view text);

// Writes the four entries that set the IDs from `svid` and `ssid` at the position of
// the end marker, and the marker after them. When the table has no room (marker at
// entry 58 or later, or none) or an ID is not hexadecimal, shows a message box and
// returns kStatusInvalid with the image unchanged.
Status AddSubsystemIds(std::span<uint8_t> image, const ImageSettings& settings, MessageBoxes& boxes);

}  // namespace zeq::image
