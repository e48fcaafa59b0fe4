#include "ops/image_loader.h"

#include "common/string_printf.h"
#include "image/image_file.h"
#include "ops/operation_messages.h"

namespace zeq {

Status LoadImageFile(const std::string& path, MessageArea& messages, std::vector<uint8_t>& image) {
    std::string too_large;
    const Status read = image::ReadImageFile(path, image, &too_large);
    if (read == kStatusNoMemory) {
        messages.AddMessage(kMsgAllocFail);
    } else if (read == kStatusInvalid) {
        messages.AddMessage(StringPrintf(kMsgImageTooLarge, path.c_str(), too_large.c_str()));
    } else if (read != kStatusOk) {
        messages.AddMessage(StringPrintf(kMsgCantOpenFormat, path.c_str()));
    }
    return read;
}

}  // namespace zeq
