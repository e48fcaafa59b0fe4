// The check that runs when an image file is chosen or loaded with the settings, and
// before an automatic job: read the file, validate it, show its versions.
#pragma once

#include "common/status.h"
#include "image/image_settings.h"
#include "ops/image_dialog.h"
#include "ops/raw_image.h"

namespace zeq {

// Checks the file named by `load_fw`: kStatusOk (versions on the labels),
// kStatusFileError, kStatusNoMemory or kStatusInvalid (labels set to NA, and a
// message box unless the program runs silent; a file larger than the largest flash
// part gets one message line instead, and is not read). A file without the header
// signature is invalid, and named with the reason, unless it is a whole chip's
// contents and `raw` does not refuse it (then its versions show NA).
Status CheckImageFile(const image::ImageSettings& settings, ImageDialog& dialog,
                      RawImageUse raw = RawImageUse::kRefused);

}  // namespace zeq
