#include "image/image_builder.h"

#include <algorithm>

#include "image/crc32.h"
#include "image/image_header.h"
#include "image/image_layout.h"
#include "image/le_bytes.h"

namespace zeq::image {
namespace {

constexpr uint8_t kErased = 0xFF;
constexpr size_t kSectionAlign = 0x100;

size_t AlignUp(size_t n) {
    return (n + kSectionAlign - 1) / kSectionAlign * kSectionAlign;
}

void PutSection(Bytes& image, size_t offset, std::span<const uint8_t> bytes) {
    if (image.size() < offset + bytes.size()) image.resize(offset + bytes.size(), kErased);
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<ptrdiff_t>(offset));
}

void Describe(Bytes& image, size_t at, size_t offset, size_t length) {
    WriteU32(image, at, static_cast<uint32_t>(offset));
    WriteU32(image, at + 4, static_cast<uint32_t>(length));
}

void SealSection(std::span<uint8_t> image, size_t descriptor) {
    const uint32_t offset = *ReadU32(image, descriptor);
    const uint32_t length = *ReadU32(image, descriptor + 4);
    if (offset == kSectionAbsent || !SpanFits(offset, length, image.size())) return;
    WriteU32(image, descriptor + 8, CGetCrc().Crc32(image.subspan(offset, length)));
}

}  // namespace

Bytes BuildImage(const ImageParts& parts) {
    Bytes image(kFirmwareRecordOffset + kFirmwareRecordSize, kErased);

    std::fill(image.begin(), image.begin() + kRegisterTableOffset, 0);
    const size_t count = std::min(parts.registers.size(), kRegisterTableMaxEntries);
    for (size_t k = 0; k < count; ++k) {
        WriteU16(image, RegisterEntryOffset(k), parts.registers[k].value);
        WriteU16(image, RegisterEntryOffset(k) + 2, parts.registers[k].reg);
    }
    if (count < kRegisterTableMaxEntries)
        WriteU32(image, RegisterEntryOffset(count), kRegisterTableEndMarker);

    std::fill(image.begin() + kHeaderOffset, image.begin() + kHeaderOffset + kHeaderSize, 0);
    std::copy(kSignature.begin(), kSignature.end(), image.begin() + kHeaderOffset);

    size_t next = kOptionRomOffset;
    if (parts.option_rom) {
        PutSection(image, kOptionRomOffset, *parts.option_rom);
        Describe(image, kHdrOpromOffset, kOptionRomOffset, parts.option_rom->size());
        next = AlignUp(kOptionRomOffset + parts.option_rom->size());
    }
    if (parts.firmware) {
        Bytes table(kSecondTableLength, 0);
        if (parts.second_table) {
            std::copy_n(parts.second_table->begin(),
                        std::min<size_t>(parts.second_table->size(), kSecondTableLength),
                        table.begin());
        }
        PutSection(image, kSecondTableOffset, table);
        Describe(image, kHdrTableOffset, kSecondTableOffset, kSecondTableLength);

        Bytes firmware = *parts.firmware;
        if (parts.firmware_version) {
            if (firmware.size() < kFwVersionOffset + kFwVersionSize) {
                firmware.resize(kFwVersionOffset + kFwVersionSize, 0);
            }
            std::copy(parts.firmware_version->begin(), parts.firmware_version->end(),
                      firmware.begin() + kFwVersionOffset);
        }
        PutSection(image, next, firmware);
        Describe(image, kHdrFwOffset, next, firmware.size());
        next = AlignUp(next + firmware.size());

        if (parts.extra) {
            PutSection(image, next, *parts.extra);
            Describe(image, kHdrExtraOffset, next, parts.extra->size());
        }
    }
    SealImage(image);
    return image;
}

Bytes MakeOptionRom(uint8_t major, uint8_t minor, size_t size) {
    constexpr size_t kPciData = 0x1C;
    Bytes rom(std::max<size_t>(size, 0x40), 0);
    rom[0] = 0x55;  // expansion ROM signature
    rom[1] = 0xAA;
    rom[2] = static_cast<uint8_t>(rom.size() / 512);  // length in 512-byte units
    WriteU16(rom, kPciDataPointerOffset, kPciData);
    std::copy_n("PCIR", 4, rom.begin() + kPciData);
    rom[kPciData + kPciDataRevisionOffset] = minor;
    rom[kPciData + kPciDataRevisionOffset + 1] = major;
    return rom;
}

void SealImage(std::span<uint8_t> image) {
    if (FindHeader(image) != HeaderState::kPresent) return;
    for (size_t descriptor : {kHdrOpromOffset, kHdrTableOffset, kHdrFwOffset, kHdrExtraOffset}) {
        SealSection(image, descriptor);
    }
    WriteU32(image, kHdrImageLength, static_cast<uint32_t>(image.size()));
    SealHeaderSum(image);
}

void SealHeaderSum(std::span<uint8_t> image) {
    if (FindHeader(image) != HeaderState::kPresent) return;
    image[kHdrSum] = ByteSum(image, kHeaderOffset, kHeaderSize - 1);
}

}  // namespace zeq::image
