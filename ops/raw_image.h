// Files without an image header. Such a file is no firmware image: written to every
// board it would leave each without firmware. It is taken only as a whole chip's
// contents (a saved flash, restored on purpose): its length must be a flash part's
// capacity, and someone must have asked for it (--raw-image on the command line, or
// Yes to the question a run in the window asks before it starts).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/dialog_sinks.h"
#include "image/image_validation.h"
#include "settings/ini.h"

namespace zeq {

// How the image check treats a raw whole-chip image: refused (an automatic run
// without --raw-image), passed with a line saying the run will ask (the window), or
// accepted (--raw-image).
enum class RawImageUse { kRefused, kAskedAtStart, kAccepted };

// Says that `path` is no valid image, and, for a file without the header signature,
// one more line saying why (empty, no flash part's size, or a whole chip's contents
// that nobody asked for).
void SayNotValidImage(MessageArea& messages, const std::string& path,
                      std::span<const uint8_t> image);

// Whether the file at `path` reads as a raw whole-chip image. A file that cannot be
// read is none.
bool IsRawWholeChipImageFile(const std::string& path);

// Whether a run with these settings writes the image file or compares the flashes
// with it.
bool RunUsesImageFile(const CIni& run);

// The run's own copy of the settings says whether it may use a raw whole-chip image.
image::RawImage RawImageOf(const CIni& run);

}  // namespace zeq
