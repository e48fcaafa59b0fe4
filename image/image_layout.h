// Where everything sits in a ROM image (the byte-for-byte content of the SPI flash).
// Offsets are from the start of the image; multi-byte values are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zeq::image {

// Register table area (0x000-0x0FF): four bytes the controller reads first, then
// entries of u16 value + u16 register offset that the controller's boot loader
// applies, ended by a marker in place of an entry.
inline constexpr size_t kRegisterAreaSize = 0x100;  // what a "register table only" update writes
inline constexpr size_t kRegisterTableOffset = 0x0004;
inline constexpr size_t kRegisterEntrySize = 4;
inline constexpr size_t kRegisterTableMaxEntries = 63;  // 252 bytes up to 0x0FF
inline constexpr uint32_t kRegisterTableEndMarker = 0x55AA55AA;

// Second table section (0x100-0x1FF), described by the header's table descriptor.
inline constexpr uint32_t kSecondTableOffset = 0x100;
inline constexpr uint32_t kSecondTableLength = 0x100;

// Image header (0x200-0x2FF).
inline constexpr size_t kHeaderOffset = 0x200;
inline constexpr size_t kHeaderSize = 0x100;
inline constexpr size_t kSignatureSize = 16;
inline constexpr std::array<uint8_t, kSignatureSize> kSignature = {
    0xD3, 0x9C, 0x06, 0xF6, 0x44, 0x68, 0xB4, 0x4B, 0x8A, 0xC8, 0x5A, 0x07, 0xD6, 0xD7, 0xCA, 0x1B};

// Section descriptors in the header: offset, length, CRC-32 (u32 each).
inline constexpr size_t kHdrOpromOffset = 0x220;
inline constexpr size_t kHdrOpromLength = 0x224;
inline constexpr size_t kHdrOpromCrc = 0x228;
inline constexpr size_t kHdrTableOffset = 0x230;
inline constexpr size_t kHdrTableLength = 0x234;
inline constexpr size_t kHdrTableCrc = 0x238;
inline constexpr size_t kHdrFwOffset = 0x240;
inline constexpr size_t kHdrFwLength = 0x244;
inline constexpr size_t kHdrFwCrc = 0x248;
inline constexpr size_t kHdrExtraOffset = 0x250;
inline constexpr size_t kHdrExtraLength = 0x254;
inline constexpr size_t kHdrExtraCrc = 0x258;
inline constexpr size_t kHdrImageLength = 0x2F4;  // length of the whole image file
inline constexpr size_t kHdrSum = 0x2FF;          // low 8 bits of the sum of 0x200-0x2FE

// A section offset of 0 means "no such section"; an erased flash reads 0xFFFFFFFF.
inline constexpr uint32_t kSectionAbsent = 0;
inline constexpr uint32_t kErasedWord = 0xFFFFFFFF;

// Customer configuration table (0x300-0x3FF); it carries the drive serial-number stamp.
inline constexpr size_t kCustomerConfigOffset = 0x300;
inline constexpr size_t kCustomerConfigSize = 0x100;
inline constexpr size_t kStampSignatureOffset = 0x300;
inline constexpr size_t kStampSerialOffset = 0x314;
inline constexpr size_t kStampSerialLength = 20;
inline constexpr size_t kStampMarkOffset = 0x3FE;
inline constexpr uint8_t kStampMark = 0x5A;
inline constexpr size_t kStampSumOffset = 0x3FF;  // low 8 bits of the sum of 0x300-0x3FE

// Firmware record table (0x1000-0x1FFF), kept by the controller across updates.
inline constexpr size_t kFirmwareRecordOffset = 0x1000;
inline constexpr size_t kFirmwareRecordSize = 0x1000;

// Option ROM section: a PCI expansion ROM image, always at this offset when present.
inline constexpr uint32_t kOptionRomOffset = 0x2000;
inline constexpr size_t kPciDataPointerOffset = 0x18;   // u16 in the ROM header: where "PCIR" is
inline constexpr size_t kPciDataRevisionOffset = 0x12;  // code revision (low, high) in "PCIR"

// Firmware section: six version bytes 0x10 bytes into it.
inline constexpr size_t kFwVersionOffset = 0x10;
inline constexpr size_t kFwVersionSize = 6;

// Register writes added to stamp the subsystem IDs: unlock the read-only ID registers,
// write them, lock again.
inline constexpr uint16_t kRegSubsysWriteEnable = 0x07F0;
inline constexpr uint16_t kRegSubsysVendorId = 0x072C;
inline constexpr uint16_t kRegSubsysId = 0x072E;
inline constexpr size_t kSubsysEntryCount = 4;
// The marker must stand at entry 57 or earlier for the four entries and the moved
// marker to fit.
inline constexpr size_t kSubsysLastMarkerEntry = 57;

}  // namespace zeq::image
