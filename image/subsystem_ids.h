// Adding the subsystem vendor ID and subsystem ID to an image's register table, so
// the controller reports them after the next power-on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "image/image_settings.h"

namespace zeq::image {

// The value of a hexadecimal text (digits 0-9, A-F, a-f; empty gives 0), kept to
// 32 bits as it is accumulated. Nothing when any other character occurs.
std::optional<uint32_t> HexTextToNumber(std::string_view text);

// Which check an addition of the subsystem IDs failed, in the order they are made.
enum class SubsystemIdsResult {
    kAdded,
    kTableFull,   // marker at entry 58 or later, none, or the entries past the image's end
    kSvidNotHex,  // `svid` holds a character that is not a hexadecimal digit
    kSsidNotHex,
};

// Writes the four entries that set the IDs from `svid` and `ssid` at the position of
// the end marker, and the marker after them. Any result but kAdded leaves the image
// unchanged.
SubsystemIdsResult AddSubsystemIds(std::span<uint8_t> image, const ImageSettings& settings);

}  // namespace zeq::image
