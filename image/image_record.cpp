#include "image/image_record.h"

#include "image/image_versions.h"
#include "image/serial_stamp.h"

namespace zeq::image {

ImageRecord ParseImage(std::span<const uint8_t> image) {
    ImageRecord r;
    r.size = image.size();
    r.header_state = FindHeader(image);
    r.header = ReadImageHeader(image);
    r.rule = CheckImage(image);
    r.firmware_version = FirmwareVersion(image);
    r.option_rom_version = OptionRomVersion(image);
    r.registers = ReadRegisterTable(image);
    r.serial_stamp = ReadSerialStamp(image);
    return r;
}

}  // namespace zeq::image
