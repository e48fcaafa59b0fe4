#include "image/check_image_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include "image/image_file.h"
#include "image/image_messages.h"
#include "image/image_validation.h"
#include "image/show_versions.h"
#include "common/string_printf.h"

namespace zeq::image {

Status CheckImageFile(const ImageSettings& settings, ImageDialog& dialog) {
    const std::string& path = settings.load_fw;
    dialog.messages.AddMessage(kMsgBeginCheckFile);
    std::vector<uint8_t> image;
    const Status read = ReadImageFile(path, image);
    if (read == kStatusNoMemory) {
        dialog.messages.AddMessage(kMsgAllocFail);
        return read;
    }
    if (read != kStatusOk) {
        dialog.messages.AddMessage(StringPrintf(kMsgCantOpenFile, path.c_str()));
        return read;
    }
    if (ValidateImage(image) != kStatusOk) {
        dialog.messages.AddMessage(StringPrintf(kMsgNotValidImage, path.c_str()));
        dialog.labels.SetOptionRomVersionLabel(std::string(kOpromVersionPrefix) + kVersionNotAvailable);
        dialog.labels.SetFirmwareVersionLabel(std::string(kFwVersionPrefix) + kVersionNotAvailable);
        if (!dialog.silent) dialog.boxes.ShowOk(StringPrintf(kBoxSelectAnother, path.c_str()));
        return kStatusInvalid;
    }
    ShowImageVersions(image, dialog, VersionTarget::kImageFile, 0);
    dialog.messages.AddMessage(kMsgCheckFileEnd);
    return kStatusOk;
}

}  // namespace zeq::image
