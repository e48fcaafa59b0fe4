#include "ops/show_versions.h"

#include <string>

#include "ops/operation_messages.h"

namespace zeq {

void ShowImageVersions(std::span<const uint8_t> image, ImageDialog& dialog,
                       image::VersionSource source, int slot) {
    image::SpanSource bytes(image);
    ShowImageVersions(bytes, dialog, source, slot);
}

void ShowImageVersions(image::ByteSource& image, ImageDialog& dialog, image::VersionSource source,
                       int slot) {
    const image::ImageVersions versions = image::ReadImageVersions(image, source);
    const std::string oprom_text =
        kOpromVersionPrefix + versions.option_rom.value_or(kVersionNotAvailable);
    const std::string fw_text = kFwVersionPrefix + versions.firmware.value_or(kVersionNotAvailable);

    const auto show_in_device_box = [&] {
        dialog.device_box.AddDeviceLine(oprom_text);
        dialog.device_box.AddDeviceLine(fw_text);
    };

    // An image file without the header (or with versions that cannot be found) sets
    // the labels to NA rather than leaving the previous file's versions on show; one
    // without the header is also told in the device box, as a flash without it is.
    if (source == image::VersionSource::kImageFile) {
        dialog.labels.SetOptionRomVersionLabel(oprom_text);
        dialog.labels.SetFirmwareVersionLabel(fw_text);
        if (!versions.has_header) show_in_device_box();
        return;
    }
    show_in_device_box();
    if (slot < 0 || slot >= static_cast<int>(dialog.records.size())) return;
    ControllerRecord& record = dialog.records[static_cast<size_t>(slot)];
    if (versions.option_rom) record.oprom_version = *versions.option_rom;
    if (versions.firmware) record.fw_version = *versions.firmware;
}

}  // namespace zeq
