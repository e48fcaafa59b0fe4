#include "zeqio/sim/chip_catalogue.h"

#include <array>

namespace zeqio::sim {
namespace {

// Families. Where the data sheets were not at hand the behaviour is the stricter
// guess, the one under which a careless tool fails; each such choice says so.
//
// All families: chip erase is refused while any block is protected (the M25P40 and
// AT25DF data sheets say so; assumed for the rest), and a status byte 1 without
// write-enable latch or busy bits is all the host may write.

// Macronix MX25LxxxxE: BP2..0 (bits 2-4), SRWD (bit 7). Erase times from the sibling
// KH25L8005 data sheet; the chip erase time is a guess.
// clang-format off
constexpr ChipFamily kMacronix{
    "macronix", 256, true, true, 0x20, true, true, false, false, StatusWriteEnable::kWren, 0,
    0x9C, 0x00, 0x1C, 0x00, Protection::kTopBlocks, IdAnswer::kSignatureByte, 0,
    1400, 60'000, 1'000'000, 3'500'000, 10'000};

// MX25L5121E / MX25L1021E: as above with 32-byte pages.
constexpr ChipFamily kMacronixSmallPage{
    "macronix-32-byte-page", 32, true, true, 0x20, true, true, false, false,
    StatusWriteEnable::kWren, 0, 0x9C, 0x00, 0x1C, 0x00, Protection::kTopBlocks,
    IdAnswer::kSignatureByte, 0, 1400, 60'000, 1'000'000, 3'500'000, 10'000};

// Eon EN25Fxx: status layout as Macronix (not decoded in the sources at hand).
// Times from the EN25F40A successor.
constexpr ChipFamily kEon{
    "eon", 256, true, true, 0x20, true, true, false, false, StatusWriteEnable::kWren, 0,
    0x9C, 0x00, 0x1C, 0x00, Protection::kTopBlocks, IdAnswer::kSignatureByte, 0,
    800, 30'000, 500'000, 1'500'000, 10'000};

// AMIC A25L, ESMT F25LxxPA, PMC Pm25LD/LQ, Atmel AT25F512B: no data sheet at hand.
// Stricter guesses: chip erase only by 0xC7, any BP bit protects the whole chip.
constexpr ChipFamily kPlainC7{
    "plain-c7", 256, true, false, 0x20, true, true, false, false, StatusWriteEnable::kWren, 0,
    0x9C, 0x00, 0x1C, 0x00, Protection::kAnyBitAll, IdAnswer::kSignatureByte, 0,
    1500, 60'000, 700'000, 2'000'000, 15'000};

// Winbond W25XxxCL: SRP (bit 7), TB (bit 5), BP2..0. Only 0xC7 is known as chip erase
// (0x60 is not assumed); with the top/bottom bit in play, any set bit protects all.
constexpr ChipFamily kWinbondX{
    "winbond-x", 256, true, false, 0x20, true, true, false, false, StatusWriteEnable::kWren, 0,
    0xBC, 0x00, 0x3C, 0x00, Protection::kAnyBitAll, IdAnswer::kSignatureByte, 0,
    1000, 60'000, 500'000, 1'500'000, 10'000};

// GigaDevice GD25Q: SRP0 (bit 7), BP4..0 (bits 2-6), a second status byte read by 0x35
// and written by a two-byte 0x01; 0x50 enables a (volatile) status write. The meaning
// of the BP combinations (CMP, TB, SEC) is not modelled: any bit protects all.
constexpr ChipFamily kGigaDevice{
    "gigadevice", 256, true, true, 0x20, true, true, true, false,
    StatusWriteEnable::kEwsrOrWren, 0, 0xFC, 0x43, 0x7C, 0x00, Protection::kAnyBitAll,
    IdAnswer::kSignatureByte, 0, 700, 50'000, 500'000, 1'500'000, 10'000};

// PMC Pm25LVxxx: 4 KB erase is 0xD7 (0x20 is not a command), chip erase 0xC7 only.
// The 0xAB answer (manufacturer 9D, device, 7F repeated) is assumed from the part
// list's Pm25LV512A entry. Times from the Pm25LV080B sibling.
constexpr ChipFamily kPmcLv{
    "pmc-lv", 256, true, false, 0xD7, true, true, false, false, StatusWriteEnable::kWren, 0,
    0x9C, 0x00, 0x1C, 0x00, Protection::kTopBlocks, IdAnswer::kPmcTriple, 0x9D,
    2000, 40'000, 40'000, 40'000, 10'000};

// ST/Numonyx M25P: no 4 KB erase (0xD8 erases a 64 KB sector), chip ("bulk") erase
// 0xC7 only, and a status write whose CS does not rise right after its data byte is
// dropped (the strict reading of the data sheet).
constexpr ChipFamily kStM25P{
    "st-m25p", 256, true, false, 0x00, true, true, false, true, StatusWriteEnable::kWren, 0,
    0x9C, 0x00, 0x1C, 0x00, Protection::kTopBlocks, IdAnswer::kSignatureByte, 0,
    800, 0, 600'000, 4'500'000, 5'000};

// ST M25PExx: as M25P plus a 4 KB subsector erase 0x20.
constexpr ChipFamily kStM25PE{
    "st-m25pe", 256, true, false, 0x20, true, true, false, true, StatusWriteEnable::kWren, 0,
    0x9C, 0x00, 0x1C, 0x00, Protection::kTopBlocks, IdAnswer::kSignatureByte, 0,
    800, 150'000, 600'000, 4'500'000, 5'000};

// SST 25VFxxxB: 0x02 programs one byte, AAI word program 0xAD; BPL (bit 7), AAI (bit 6,
// read-only), BP3..0 (bits 2-5). Write enable as well as 0x50 enables the status
// write (data sheet figure "EWSR or WREN"). Powers up with the BP bits set; the exact
// power-up value is not certain, 0x1C protects everything either way.
constexpr ChipFamily kSstB{
    "sst-b", 1, true, true, 0x20, true, true, false, false, StatusWriteEnable::kEwsrOrWren,
    0xAD, 0xBC, 0x00, 0x3C, 0x1C, Protection::kTopBlocks, IdAnswer::kSstPair, 0xBF,
    7, 18'000, 18'000, 35'000, 1'000};

// SST 25VFxxxA: one byte per 0x02, AAI byte program 0xAF, BPL (bit 7), BP1..0. Only
// 0x50 enables the status write (whether write enable also does is not known).
// Assumed to power up protected like the B parts; the BP decode is not known, so any
// bit protects all.
constexpr ChipFamily kSstA{
    "sst-a", 1, true, true, 0x20, true, true, false, false, StatusWriteEnable::kEwsrOnly,
    0xAF, 0x8C, 0x00, 0x0C, 0x0C, Protection::kAnyBitAll, IdAnswer::kSstPair, 0xBF,
    14, 18'000, 18'000, 70'000, 1'000};

// SST 25VF020 (no suffix): as the A parts, but chip erase is 0x60 only, there is no
// 64 KB erase and no fast read (those came with the A versions).
constexpr ChipFamily kSstOriginal{
    "sst-original", 1, false, true, 0x20, false, false, false, false,
    StatusWriteEnable::kEwsrOnly, 0xAF, 0x8C, 0x00, 0x0C, 0x0C, Protection::kAnyBitAll,
    IdAnswer::kSstPair, 0xBF, 14, 18'000, 18'000, 70'000, 1'000};

// Atmel AT25DF: per-sector protection handled as one global state (status 0x3C
// protects all, 0x00 unprotects all while SPRL, bit 7, is clear). Assumed to power
// up with every sector protected. 0xAB only leaves deep power-down. The chip erase
// time is a guess.
constexpr ChipFamily kAtmelDf{
    "atmel-df", 256, true, true, 0x20, true, true, false, false, StatusWriteEnable::kWren, 0,
    0x80, 0x00, 0x0C, 0x00, Protection::kGlobalSectors, IdAnswer::kNothing, 0,
    1000, 50'000, 450'000, 3'600'000, 10'000};

constexpr ChipFamily kGeneric{
    "generic", 256, true, true, 0x20, true, true, false, false, StatusWriteEnable::kWren, 0,
    0x9C, 0x00, 0x1C, 0x00, Protection::kTopBlocks, IdAnswer::kNothing, 0,
    1000, 60'000, 700'000, 2'000'000, 10'000};

constexpr IdBytes kNoRdid{0xFF, 0xFF, 0xFF};

// The one-byte signature of 0xAB on the non-SST parts follows the size (M25P40: 0x12,
// M25P10: 0x10, as on the data sheets; the same rule is assumed for the others).
constexpr uint8_t SignatureFor(uint32_t size_kb) {
    switch (size_kb) {
        case 64: return 0x05;
        case 128: return 0x10;
        case 256: return 0x11;
        default: return 0x12;
    }
}

constexpr ChipInfo Part(std::string_view name, IdBytes rdid, uint32_t size_kb, const ChipFamily& f) {
    return ChipInfo{name, rdid, SignatureFor(size_kb), size_kb, &f};
}

constexpr std::array kChips = {
    Part("A25L512", {0x37, 0x30, 0x10}, 64, kPlainC7),
    Part("A25L010", {0x37, 0x30, 0x11}, 128, kPlainC7),
    Part("A25L020", {0x37, 0x30, 0x12}, 256, kPlainC7),
    Part("A25L040", {0x37, 0x30, 0x13}, 512, kPlainC7),
    Part("AT25F512B", {0x1F, 0x65, 0x00}, 64, kPlainC7),
    Part("EN25F05", {0x1C, 0x31, 0x10}, 64, kEon),
    Part("EN25F10", {0x1C, 0x31, 0x11}, 128, kEon),
    Part("EN25F20", {0x1C, 0x31, 0x12}, 256, kEon),
    Part("EN25F40", {0x1C, 0x31, 0x13}, 512, kEon),
    Part("MX25L512E", {0xC2, 0x20, 0x10}, 64, kMacronix),
    Part("MX25L1006E", {0xC2, 0x20, 0x11}, 128, kMacronix),
    Part("MX25L2006E", {0xC2, 0x20, 0x12}, 256, kMacronix),
    Part("MX25L4006E", {0xC2, 0x20, 0x13}, 512, kMacronix),
    Part("MX25L5121E", {0xC2, 0x22, 0x10}, 64, kMacronixSmallPage),
    Part("MX25L1021E", {0xC2, 0x22, 0x11}, 128, kMacronixSmallPage),
    // The A and original 25VF parts lack 0x9F; they are found by 0xAB (BF, device, BF).
    ChipInfo{"25VF512A", kNoRdid, 0x48, 64, &kSstA},
    ChipInfo{"25VF010A", kNoRdid, 0x49, 128, &kSstA},
    ChipInfo{"25VF020", kNoRdid, 0x43, 256, &kSstOriginal},
    ChipInfo{"25VF020B", {0xBF, 0x25, 0x8C}, 0x8C, 256, &kSstB},
    ChipInfo{"25VF040B", {0xBF, 0x25, 0x8D}, 0x8D, 512, &kSstB},
    Part("Pm25LD512C", {0x7F, 0x9D, 0x20}, 64, kPlainC7),
    Part("Pm25LD010C", {0x7F, 0x9D, 0x21}, 128, kPlainC7),
    Part("Pm25LD020C", {0x7F, 0x9D, 0x22}, 256, kPlainC7),
    Part("Pm25LQ010A", {0x9D, 0x40, 0x11}, 128, kPlainC7),
    Part("Pm25LQ020B", {0x7F, 0x9D, 0x42}, 256, kPlainC7),
    // Whether the Pm25LV512A answers 0x9F is not known; it is taken not to, so it is
    // found by 0xAB alone (9D 7B 7F).
    ChipInfo{"Pm25LV512A", kNoRdid, 0x7B, 64, &kPmcLv},
    ChipInfo{"Pm25LV010A", {0x7F, 0x9D, 0x7C}, 0x7C, 128, &kPmcLv},
    ChipInfo{"Pm25LV020A", {0x7F, 0x9D, 0x7D}, 0x7D, 256, &kPmcLv},
    ChipInfo{"Pm25LV040", {0x7F, 0x9D, 0x7E}, 0x7E, 512, &kPmcLv},
    Part("W25X05CL", {0xEF, 0x30, 0x10}, 64, kWinbondX),
    Part("W25X10CL", {0xEF, 0x30, 0x11}, 128, kWinbondX),
    Part("W25X20CL", {0xEF, 0x30, 0x12}, 256, kWinbondX),
    Part("W25X40CL", {0xEF, 0x30, 0x13}, 512, kWinbondX),
    Part("GD25Q512", {0xC8, 0x40, 0x10}, 64, kGigaDevice),
    Part("GD25Q10", {0xC8, 0x40, 0x11}, 128, kGigaDevice),
    Part("GD25Q20B", {0xC8, 0x40, 0x12}, 256, kGigaDevice),
    Part("GD25Q21B", {0xC8, 0x41, 0x12}, 256, kGigaDevice),
    Part("GD25Q40B", {0xC8, 0x40, 0x13}, 512, kGigaDevice),
    Part("F25L05PA", {0x8C, 0x30, 0x10}, 64, kPlainC7),
    Part("F25L01PA", {0x8C, 0x30, 0x11}, 128, kPlainC7),
    Part("F25L02PA", {0x8C, 0x30, 0x12}, 256, kPlainC7),
    Part("F25L04PA", {0x8C, 0x30, 0x13}, 512, kPlainC7),
    Part("M25P05", {0x20, 0x20, 0x10}, 64, kStM25P),
    Part("M25P10", {0x20, 0x20, 0x11}, 128, kStM25P),
    Part("M25P20", {0x20, 0x20, 0x12}, 256, kStM25P),
    Part("M25P40", {0x20, 0x20, 0x13}, 512, kStM25P),
    Part("M25PE10", {0x20, 0x80, 0x11}, 128, kStM25PE),
    Part("M25PE20S", {0x20, 0x80, 0x12}, 256, kStM25PE),
    Part("M25PE40", {0x20, 0x80, 0x13}, 512, kStM25PE),
    // The AT25DF021A is listed with the ID and size under which the controllers ship
    // it (1F 44 01, 512 KB); the AT25DF021A data sheet gives 1F 43 01 and 256 KB.
    Part("AT25DF021", {0x1F, 0x43, 0x00}, 256, kAtmelDf),
    Part("AT25DF021A", {0x1F, 0x44, 0x01}, 512, kAtmelDf),
};
static_assert(kChips.size() == 51);
// clang-format on

}  // namespace

std::span<const ChipInfo> AllChips() {
    return kChips;
}

const ChipInfo* FindChip(std::string_view name) {
    for (const ChipInfo& chip : kChips) {
        if (chip.name == name) return &chip;
    }
    return nullptr;
}

const ChipFamily& GenericFamily() {
    return kGeneric;
}

}  // namespace zeqio::sim
