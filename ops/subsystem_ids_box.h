// The subsystem IDs added to an image for an update or a saved copy, with the
// message box that tells the operator why they could not be.
#pragma once

#include <cstdint>
#include <span>

#include "common/dialog_sinks.h"
#include "common/status.h"
#include "image/image_settings.h"

namespace zeq {

// kStatusOk, or kStatusInvalid after the box naming the failed check (image unchanged).
Status CustomiseSubsystemIds(std::span<uint8_t> image, const image::ImageSettings& settings,
                             MessageBoxes& boxes);

}  // namespace zeq
