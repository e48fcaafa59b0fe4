#include "ops/raw_image.h"

#include <vector>

#include "common/flash_limits.h"
#include "common/string_printf.h"
#include "image/image_file.h"
#include "ops/operation_messages.h"

namespace zeq {

void SayNotValidImage(MessageArea& messages, const std::string& path,
                      std::span<const uint8_t> image) {
    messages.AddMessage(StringPrintf(kMsgNotValidFormat, path.c_str()));
    if (image::CheckImage(image) != image::ImageRule::kNoSignature) return;
    if (image.empty()) {
        messages.AddMessage(kMsgNoSignatureEmpty);
    } else if (IsFlashPartSize(image.size())) {
        messages.AddMessage(StringPrintf(kMsgNoSignatureWholeChipFormat,
                                         static_cast<unsigned>(image.size() / 1024)));
    } else {
        messages.AddMessage(StringPrintf(kMsgNoSignatureSizeFormat, image.size(),
                                         image.size() == 1 ? "byte" : "bytes"));
    }
}

bool IsRawWholeChipImageFile(const std::string& path) {
    std::vector<uint8_t> image;
    return image::ReadImageFile(path, image) == kStatusOk && image::IsRawWholeChipImage(image);
}

bool RunUsesImageFile(const CIni& run) {
    return (run.fw_update_enable == 1 && (run.update_rom == 1 || run.register_table_only == 1)) ||
           run.fw_check_enable == 1;
}

image::RawImage RawImageOf(const CIni& run) {
    return run.raw_image_accepted == 1 ? image::RawImage::kAccepted : image::RawImage::kRefused;
}

}  // namespace zeq
