// The settings the image checks and customisation read, taken from the record.
#pragma once

#include "image/image_settings.h"
#include "settings/ini.h"

namespace zeq {

image::ImageSettings ImageSettingsFrom(const CIni& settings);

}  // namespace zeq
