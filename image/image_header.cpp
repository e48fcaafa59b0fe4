#include "image/image_header.h"

#include <algorithm>
#include <array>

#include "image/image_layout.h"
#include "image/le_bytes.h"

namespace zeq::image {
namespace {

SectionSpan ReadSpan(std::span<const uint8_t> image, size_t at) {
    return {*ReadU32(image, at), *ReadU32(image, at + 4), *ReadU32(image, at + 8)};
}

}  // namespace

HeaderState FindHeader(std::span<const uint8_t> image) {
    if (!SpanFits(kHeaderOffset, kSignatureSize, image.size())) return HeaderState::kAbsent;
    if (!std::equal(kSignature.begin(), kSignature.end(), image.begin() + kHeaderOffset)) {
        return HeaderState::kAbsent;
    }
    return SpanFits(kHeaderOffset, kHeaderSize, image.size()) ? HeaderState::kPresent
                                                              : HeaderState::kTruncated;
}

std::optional<ImageHeader> ReadImageHeader(std::span<const uint8_t> image) {
    if (FindHeader(image) != HeaderState::kPresent) return std::nullopt;
    ImageHeader h;
    h.oprom = ReadSpan(image, kHdrOpromOffset);
    h.table = ReadSpan(image, kHdrTableOffset);
    h.firmware = ReadSpan(image, kHdrFwOffset);
    h.extra = ReadSpan(image, kHdrExtraOffset);
    h.image_length = *ReadU32(image, kHdrImageLength);
    h.header_sum = image[kHdrSum];
    h.computed_sum = ByteSum(image, kHeaderOffset, kHeaderSize - 1);
    return h;
}

std::optional<SourceHeader> ReadImageHeader(ByteSource& image) {
    // The span rules above look at nothing before the header: the bytes below it stay
    // zero and unread, and the span is as long as the image up to the header's end.
    std::array<uint8_t, kHeaderOffset + kHeaderSize> start{};
    const size_t held = static_cast<size_t>(std::min<uint64_t>(image.size(), start.size()));
    if (SpanFits(kHeaderOffset, kSignatureSize, held)) {
        // The signature first: without it nothing more of the header is looked at.
        const auto area = std::span(start).subspan(kHeaderOffset, held - kHeaderOffset);
        if (!image.Read(kHeaderOffset, area.first(kSignatureSize))) return std::nullopt;
        const bool signed_image = std::equal(kSignature.begin(), kSignature.end(), area.begin());
        if (signed_image && area.size() > kSignatureSize &&
            !image.Read(kHeaderOffset + kSignatureSize, area.subspan(kSignatureSize))) {
            return std::nullopt;
        }
    }
    const auto bytes = std::span<const uint8_t>(start).first(held);
    return SourceHeader{FindHeader(bytes), ReadImageHeader(bytes)};
}

}  // namespace zeq::image
