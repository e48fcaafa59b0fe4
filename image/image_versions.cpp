#include "image/image_versions.h"

#include "common/string_printf.h"
#include "image/image_header.h"
#include "image/image_layout.h"
#include "image/image_validation.h"
#include "image/le_bytes.h"

namespace zeq::image {
namespace {

// Offset 0 means absent; an erased flash reads all ones. An offset at or past the end
// of the image points at nothing.
std::optional<uint64_t> SectionStart(uint32_t offset, size_t image_size) {
    if (offset == kSectionAbsent || offset == kErasedWord || offset >= image_size) return std::nullopt;
    return offset;
}

}  // namespace

std::optional<std::string> FirmwareVersion(std::span<const uint8_t> image) {
    const auto header = ReadImageHeader(image);
    if (!header) return std::nullopt;
    const auto start = SectionStart(header->firmware.offset, image.size());
    if (!start) return std::nullopt;
    const uint64_t at = *start + kFwVersionOffset;
    if (!SpanFits(at, kFwVersionSize, image.size())) return std::nullopt;
    const uint8_t* v = image.data() + at;
    return StringPrintf("%02X%02X%02X_%02X_%02X_%02X", v[0], v[1], v[2], v[3], v[4], v[5]);
}

std::optional<std::string> OptionRomVersion(std::span<const uint8_t> image) {
    const auto header = ReadImageHeader(image);
    if (!header) return std::nullopt;
    const auto start = SectionStart(header->oprom.offset, image.size());
    if (!start) return std::nullopt;
    const auto pci_data = ReadU16(image, *start + kPciDataPointerOffset);
    if (!pci_data) return std::nullopt;
    // The revision's position wraps at 16 bits, as the pointer itself is 16 bits.
    const uint64_t low_at = *start + ((*pci_data + kPciDataRevisionOffset) & 0xFFFF);
    const uint64_t high_at = *start + ((*pci_data + kPciDataRevisionOffset + 1) & 0xFFFF);
    if (!SpanFits(low_at, 1, image.size()) || !SpanFits(high_at, 1, image.size())) return std::nullopt;
    return StringPrintf("%01x.%02x", image[high_at], image[low_at]);
}

ImageVersions ReadImageVersions(std::span<const uint8_t> image, VersionSource source) {
    ImageVersions versions;
    versions.has_header = FindHeader(image) != HeaderState::kAbsent;
    if (source == VersionSource::kFlash && CheckFlashImage(image) != ImageRule::kValid) return versions;
    versions.option_rom = OptionRomVersion(image);
    versions.firmware = FirmwareVersion(image);
    return versions;
}

}  // namespace zeq::image
