#include "image/serial_stamp.h"

#include <algorithm>

#include "image/image_layout.h"
#include "image/le_bytes.h"

namespace zeq::image {

bool HoldsSerialStamp(std::span<const uint8_t> image) {
    return SpanFits(kCustomerConfigOffset, kCustomerConfigSize, image.size());
}

Status StampSerialNumber(std::span<uint8_t> image, std::string_view serial) {
    if (!HoldsSerialStamp(image)) return kStatusInvalid;
    std::copy(kSignature.begin(), kSignature.end(), image.begin() + kStampSignatureOffset);
    for (size_t i = 0; i < kStampSerialLength; ++i) {
        image[kStampSerialOffset + i] = i < serial.size() ? static_cast<uint8_t>(serial[i]) : 0;
    }
    image[kStampMarkOffset] = kStampMark;
    image[kStampSumOffset] = ByteSum(image, kCustomerConfigOffset, kCustomerConfigSize - 1);
    return kStatusOk;
}

std::optional<std::string> ReadSerialStamp(std::span<const uint8_t> image) {
    if (!HoldsSerialStamp(image)) return std::nullopt;
    if (!std::equal(kSignature.begin(), kSignature.end(), image.begin() + kStampSignatureOffset) ||
        image[kStampMarkOffset] != kStampMark ||
        image[kStampSumOffset] != ByteSum(image, kCustomerConfigOffset, kCustomerConfigSize - 1)) {
        return std::nullopt;
    }
    const auto first = image.begin() + kStampSerialOffset;
    return std::string(first, std::find(first, first + kStampSerialLength, 0));
}

}  // namespace zeq::image
