#include "image/image_versions.h"

#include <array>

#include "common/string_printf.h"
#include "image/image_header.h"
#include "image/image_layout.h"
#include "image/image_validation.h"
#include "image/le_bytes.h"

namespace zeq::image {
namespace {

// Offset 0 means absent; an erased flash reads all ones. An offset at or past the end
// of the image points at nothing.
std::optional<uint64_t> SectionStart(uint32_t offset, uint64_t image_size) {
    if (offset == kSectionAbsent || offset == kErasedWord || offset >= image_size)
        return std::nullopt;
    return offset;
}

// The rules once the header is known: each reads only its own bytes, and a version
// whose bytes cannot be read is not found.
std::optional<std::string> FirmwareVersion(const ImageHeader& header, ByteSource& image) {
    const auto start = SectionStart(header.firmware.offset, image.size());
    if (!start) return std::nullopt;
    const uint64_t at = *start + kFwVersionOffset;
    std::array<uint8_t, kFwVersionSize> v;
    if (!SpanFits(at, v.size(), image.size()) || !image.Read(at, v)) return std::nullopt;
    return StringPrintf("%02X%02X%02X_%02X_%02X_%02X", v[0], v[1], v[2], v[3], v[4], v[5]);
}

std::optional<uint8_t> ReadByte(ByteSource& image, uint64_t at) {
    uint8_t byte = 0;
    if (!SpanFits(at, 1, image.size()) || !image.Read(at, std::span(&byte, 1))) return std::nullopt;
    return byte;
}

std::optional<std::string> OptionRomVersion(const ImageHeader& header, ByteSource& image) {
    const auto start = SectionStart(header.oprom.offset, image.size());
    if (!start) return std::nullopt;
    std::array<uint8_t, 2> pointer;
    const uint64_t pointer_at = *start + kPciDataPointerOffset;
    if (!SpanFits(pointer_at, pointer.size(), image.size()) || !image.Read(pointer_at, pointer))
        return std::nullopt;
    const uint32_t pci_data = pointer[0] | pointer[1] << 8;
    // The revision's position wraps at 16 bits, as the pointer itself is 16 bits.
    const uint64_t low_at = *start + ((pci_data + kPciDataRevisionOffset) & 0xFFFF);
    const uint64_t high_at = *start + ((pci_data + kPciDataRevisionOffset + 1) & 0xFFFF);
    if (!SpanFits(low_at, 1, image.size()) || !SpanFits(high_at, 1, image.size()))
        return std::nullopt;
    const auto low = ReadByte(image, low_at);
    const auto high = low ? ReadByte(image, high_at) : std::nullopt;
    if (!high) return std::nullopt;
    return StringPrintf("%01x.%02x", *high, *low);
}

}  // namespace

std::optional<std::string> FirmwareVersion(std::span<const uint8_t> image) {
    const auto header = ReadImageHeader(image);
    if (!header) return std::nullopt;
    SpanSource bytes(image);
    return FirmwareVersion(*header, bytes);
}

std::optional<std::string> OptionRomVersion(std::span<const uint8_t> image) {
    const auto header = ReadImageHeader(image);
    if (!header) return std::nullopt;
    SpanSource bytes(image);
    return OptionRomVersion(*header, bytes);
}

ImageVersions ReadImageVersions(ByteSource& image, VersionSource source) {
    ImageVersions versions;
    const auto header = ReadImageHeader(image);
    if (!header) return versions;  // unread: no header known, no versions
    versions.has_header = header->state != HeaderState::kAbsent;
    // Both versions are found through the header's fields: without them there is
    // nothing more to read.
    if (!header->fields) return versions;
    // A flash whose rules could not be checked carries no version either.
    if (source == VersionSource::kFlash && CheckFlashImage(image) != ImageRule::kValid)
        return versions;
    versions.option_rom = OptionRomVersion(*header->fields, image);
    versions.firmware = FirmwareVersion(*header->fields, image);
    return versions;
}

ImageVersions ReadImageVersions(std::span<const uint8_t> image, VersionSource source) {
    SpanSource bytes(image);
    return ReadImageVersions(bytes, source);
}

}  // namespace zeq::image
