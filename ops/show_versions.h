// Showing the versions found in an image: on the version labels for the chosen
// image file, in the device box and the controller record for a controller's flash.
#pragma once

#include <cstdint>
#include <span>

#include "image/image_versions.h"
#include "ops/image_dialog.h"

namespace zeq {

// A version that cannot be found shows as "NA". For the flash, a found version is
// also stored, bare, in the slot's controller record; one not found leaves the
// record's text as it was, and a flash whose image breaks the image rules shows
// none. An image file without the header shows "NA" in the device box as well as
// on the labels. A slot outside 0-3 changes no record.
void ShowImageVersions(std::span<const uint8_t> image, ImageDialog& dialog,
                       image::VersionSource source, int slot);
// The same over bytes read on demand (a flash read through its controller): only
// the bytes the versions come from are read, and a version whose bytes could not be
// read shows "NA".
void ShowImageVersions(image::ByteSource& image, ImageDialog& dialog, image::VersionSource source,
                       int slot);

}  // namespace zeq
