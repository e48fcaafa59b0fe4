#include "image/show_versions.h"

#include <string>

#include "image/image_messages.h"
#include "image/image_versions.h"

namespace zeq::image {

void ShowImageVersions(std::span<const uint8_t> image, ImageDialog& dialog, VersionTarget target, int slot) {
    const auto oprom = OptionRomVersion(image);
    const auto fw = FirmwareVersion(image);
    const std::string oprom_text = kOpromVersionPrefix + oprom.value_or(kVersionNotAvailable);
    const std::string fw_text = kFwVersionPrefix + fw.value_or(kVersionNotAvailable);

    // An image file without the header (or with versions that cannot be found) sets
    // the labels to NA rather than leaving the previous file's versions on show.
    if (target == VersionTarget::kImageFile) {
        dialog.labels.SetOptionRomVersionLabel(oprom_text);
        dialog.labels.SetFirmwareVersionLabel(fw_text);
        return;
    }
    dialog.device_box.AddDeviceLine(oprom_text);
    dialog.device_box.AddDeviceLine(fw_text);
    if (slot < 0 || slot >= static_cast<int>(dialog.records.size())) return;
    ControllerRecord& record = dialog.records[static_cast<size_t>(slot)];
    if (oprom) record.oprom_version = *oprom;
    if (fw) record.fw_version = *fw;
}

}  // namespace zeq::image
