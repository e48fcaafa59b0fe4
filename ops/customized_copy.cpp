#include "ops/customized_copy.h"

#include <cstdint>
#include <vector>

#include "common/string_printf.h"
#include "common/whole_file_write.h"
#include "image/image_validation.h"
#include "ops/image_loader.h"
#include "ops/operation_messages.h"
#include "ops/raw_image.h"
#include "ops/subsystem_ids_box.h"

namespace zeq {
namespace {

void Save(const image::ImageSettings& settings, const std::string& program_directory,
          MessageArea& messages, MessageBoxes& boxes) {
    const std::string& path = settings.load_fw;
    messages.AddMessage(kMsgBeginLoadFirmware);
    std::vector<uint8_t> image;
    if (LoadImageFile(path, messages, image) != kStatusOk) return;
    if (image::ValidateImage(image) != kStatusOk) {
        SayNotValidImage(messages, path, image);
        return;
    }
    if (settings.subsys_enable != 1) {
        messages.AddMessage(kMsgNoNeedToSave);
        return;
    }
    if (CustomiseSubsystemIds(image, settings, boxes) != kStatusOk) return;

    const std::string copy = CustomizedCopyPath(program_directory, path);
    // Something at that path that may not be written (a read-only copy, a directory)
    // stays as it is; otherwise the copy replaces it in one step.
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    if (!WriteWholeFile(copy, bytes)) {
        messages.AddMessage(StringPrintf(kMsgCantOpenFormat, copy.c_str()));
        return;
    }
    messages.AddMessage(StringPrintf(kMsgSavedFormat, copy.c_str()));
}

}  // namespace

std::string CustomizedCopyPath(const std::string& program_directory, const std::string& load_fw) {
    const size_t slash = load_fw.find_last_of('/');
    const std::string name = slash == std::string::npos ? load_fw : load_fw.substr(slash + 1);
    return program_directory + "/Config_" + name;
}

void SaveCustomizedImage(const image::ImageSettings& settings, const std::string& program_directory,
                         ImageDialog& dialog) {
    Save(settings, program_directory, dialog.messages, dialog.boxes);
    dialog.messages.ScrollMessagesToEnd();
}

}  // namespace zeq
