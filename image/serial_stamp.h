// The drive serial-number stamp in the customer configuration table (0x300-0x3FF).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/status.h"

namespace zeq::image {

// Whether the image reaches past the customer configuration table, so a stamp fits.
bool HoldsSerialStamp(std::span<const uint8_t> image);

// Writes the signature, the first 20 bytes of `serial` (zero-padded when shorter),
// the mark byte and the table's sum; the other bytes of the table stay. An image
// that ends before the table is left unchanged and gives kStatusInvalid.
Status StampSerialNumber(std::span<uint8_t> image, std::string_view serial);

// The stamped serial number up to its first zero byte (at most 20 characters), or
// nothing when the signature, the mark or the sum does not hold.
std::optional<std::string> ReadSerialStamp(std::span<const uint8_t> image);

}  // namespace zeq::image
