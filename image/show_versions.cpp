#include "image/show_versions.h"

#include <optional>
#include <string>

#include "image/image_header.h"
#include "image/image_messages.h"
#include "image/image_validation.h"
#include "image/image_versions.h"

namespace zeq::image {

void ShowImageVersions(std::span<const uint8_t> image, ImageDialog& dialog, VersionTarget target, int slot) {
    // An update cut short leaves the header and the version bytes programmed over a
    // half-written image: such a flash has no version to show.
    const bool intact = target == VersionTarget::kImageFile || CheckFlashImage(image) == ImageRule::kValid;
    const auto oprom = intact ? OptionRomVersion(image) : std::nullopt;
    const auto fw = intact ? FirmwareVersion(image) : std::nullopt;
    const std::string oprom_text = kOpromVersionPrefix + oprom.value_or(kVersionNotAvailable);
    const std::string fw_text = kFwVersionPrefix + fw.value_or(kVersionNotAvailable);

    const auto show_in_device_box = [&] {
        dialog.device_box.AddDeviceLine(oprom_text);
        dialog.device_box.AddDeviceLine(fw_text);
    };

    // An image file without the header (or with versions that cannot be found) sets
    // the labels to NA rather than leaving the previous file's versions on show; one
    // without the header is also told in the device box, as a flash without it is.
    if (target == VersionTarget::kImageFile) {
        dialog.labels.SetOptionRomVersionLabel(oprom_text);
        dialog.labels.SetFirmwareVersionLabel(fw_text);
        if (FindHeader(image) == HeaderState::kAbsent) show_in_device_box();
        return;
    }
    show_in_device_box();
    if (slot < 0 || slot >= static_cast<int>(dialog.records.size())) return;
    ControllerRecord& record = dialog.records[static_cast<size_t>(slot)];
    if (oprom) record.oprom_version = *oprom;
    if (fw) record.fw_version = *fw;
}

}  // namespace zeq::image
