/*
 * Adds the subsystem IDs to an image in place through image::AddSubsystemIds and turns each
 * refusal into its own OK message box, so the caller only needs to check the returned status.
 */
#include "ops/subsystem_ids_box.h"

#include "image/subsystem_ids.h"
#include "ops/operation_messages.h"

namespace zeq {

Status CustomiseSubsystemIds(std::span<uint8_t> image, const image::ImageSettings& settings,
                             MessageBoxes& boxes) {
    switch (image::AddSubsystemIds(image, settings)) {
        case image::SubsystemIdsResult::kAdded:
            return kStatusOk;
        case image::SubsystemIdsResult::kTableFull:
            boxes.ShowOk(kBoxRegisterTableFull);
            break;
        case image::SubsystemIdsResult::kSvidNotHex:
            boxes.ShowOk(kBoxInvalidSvid);
            break;
        case image::SubsystemIdsResult::kSsidNotHex:
            boxes.ShowOk(kBoxInvalidSsid);
            break;
    }
    // Reached only after one of the three refusal cases has shown its box; the image is not
    // changed in that case.
    return kStatusInvalid;
}

}  // namespace zeq
