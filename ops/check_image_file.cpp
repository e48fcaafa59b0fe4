#include "ops/check_image_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/string_printf.h"
#include "image/image_validation.h"
#include "ops/image_loader.h"
#include "ops/operation_messages.h"
#include "ops/show_versions.h"

namespace zeq {

Status CheckImageFile(const image::ImageSettings& settings, ImageDialog& dialog, RawImageUse raw) {
    const std::string& path = settings.load_fw;
    dialog.messages.AddMessage(kMsgBeginCheckFile);
    std::vector<uint8_t> image;
    const Status read = LoadImageFile(path, dialog.messages, image);
    if (read == kStatusInvalid) {
        dialog.labels.SetOptionRomVersionLabel(std::string(kOpromVersionPrefix) +
                                               kVersionNotAvailable);
        dialog.labels.SetFirmwareVersionLabel(std::string(kFwVersionPrefix) + kVersionNotAvailable);
    }
    if (read != kStatusOk) return read;
    const image::RawImage accepted =
        raw == RawImageUse::kRefused ? image::RawImage::kRefused : image::RawImage::kAccepted;
    if (image::ValidateImage(image, accepted) != kStatusOk) {
        SayNotValidImage(dialog.messages, path, image);
        dialog.labels.SetOptionRomVersionLabel(std::string(kOpromVersionPrefix) +
                                               kVersionNotAvailable);
        dialog.labels.SetFirmwareVersionLabel(std::string(kFwVersionPrefix) + kVersionNotAvailable);
        if (!dialog.silent) dialog.boxes.ShowOk(StringPrintf(kBoxSelectAnother, path.c_str()));
        return kStatusInvalid;
    }
    ShowImageVersions(image, dialog, image::VersionSource::kImageFile, 0);
    dialog.messages.AddMessage(kMsgCheckFileEnd);
    if (raw == RawImageUse::kAskedAtStart && image::IsRawWholeChipImage(image)) {
        dialog.messages.AddMessage(StringPrintf(kMsgRawImageChosenFormat, path.c_str()));
    }
    return kStatusOk;
}

}  // namespace zeq
