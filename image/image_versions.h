// The firmware and option ROM versions carried by an image or by a flash read back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "image/byte_source.h"

namespace zeq::image {

// "%02X%02X%02X_%02X_%02X_%02X" over the six version bytes of the firmware section;
// nothing when the image has no complete header, no firmware section, or the bytes
// lie outside the image.
std::optional<std::string> FirmwareVersion(std::span<const uint8_t> image);

// "%01x.%02x" (high, low) from the code revision in the option ROM's PCI data
// structure; nothing when it cannot be found inside the image.
std::optional<std::string> OptionRomVersion(std::span<const uint8_t> image);

// Where the bytes come from: an image file the operator chose, or a controller's flash.
enum class VersionSource { kImageFile, kFlash };

// Both versions, bare ("NA" is the caller's); nothing for a version not found.
struct ImageVersions {
    bool has_header = false;  // the header signature is there
    std::optional<std::string> option_rom;
    std::optional<std::string> firmware;
};

// An update cut short leaves the header and the version bytes programmed over a
// half-written image: a flash whose image breaks the image rules carries no version.
ImageVersions ReadImageVersions(std::span<const uint8_t> image, VersionSource source);
// The same over bytes read on demand: the header, then (for a flash) what its image
// rules check, then the bytes each version is made of, never past image.size(). A
// version whose bytes could not be read is not found; a flash whose header or rule
// bytes could not be read carries none.
ImageVersions ReadImageVersions(ByteSource& image, VersionSource source);

}  // namespace zeq::image
