// The supported flash parts and their opcode sets, as data. Identification looks a
// part up here; every flash operation after it is driven by the matching row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/flash_limits.h"

namespace zeq {

// The twelve opcodes of one set. The flash operations issue write enable, write
// disable, read status, write status, enable write status, read, chip erase, page
// program and auto-address-increment program; the other columns are carried for
// completeness.
struct OpcodeSet {
    uint8_t write_enable;
    uint8_t write_disable;
    uint8_t read_status;
    uint8_t read_status2;
    uint8_t write_status;
    uint8_t enable_write_status;  // SST parts: unlocks the status register for one write
    uint8_t read;
    uint8_t fast_read;
    uint8_t chip_erase;
    uint8_t sector_erase;
    uint8_t page_program;
    uint8_t aai_program;  // auto-address-increment program, 0 where the parts have none
};

// The SST parts' auto-address-increment programs: 0xAD takes a word (two bytes, from
// an even address) per command, 0xAF one byte.
inline constexpr uint8_t kOpAaiWord = 0xAD;
inline constexpr uint32_t AaiBytesPerCommand(uint8_t aai_program) {
    return aai_program == kOpAaiWord ? 2 : 1;
}

// The ID commands, the same for every part.
inline constexpr uint8_t kOpReadJedecId = 0x9F;
inline constexpr uint8_t kOpReadSignature = 0xAB;  // followed by three dummy bytes

// One 28-byte row of the parts table (16-bit values little-endian):
// bytes 0-2 ID, 3 opcode set, 4-5 capacity, 6 status bytes, 7 EWSR flag,
// 8-9 page size, 10-23 name, 24-25 program time-out, 26-27 erase time-out.
struct FlashPartRow {
    std::array<uint8_t, 3> jedec_id;  // manufacturer first
    uint8_t opcode_set;               // row of kOpcodeSets
    uint16_t capacity_kb;
    uint8_t status_bytes;  // 1 or 2 bytes written by the protection clear
    uint8_t needs_ewsr;    // 1: a status write is unlocked by enable-write-status, not write enable
    uint16_t page_size;    // bytes per page program command
    char name[14];         // NUL-padded
    uint16_t program_timeout_ms;  // longest wait for one page program
    uint16_t erase_timeout_ms;    // longest wait for a chip erase
};
static_assert(sizeof(FlashPartRow) == 28);
static_assert(offsetof(FlashPartRow, opcode_set) == 3);
static_assert(offsetof(FlashPartRow, capacity_kb) == 4);
static_assert(offsetof(FlashPartRow, status_bytes) == 6);
static_assert(offsetof(FlashPartRow, needs_ewsr) == 7);
static_assert(offsetof(FlashPartRow, page_size) == 8);
static_assert(offsetof(FlashPartRow, name) == 10);
static_assert(offsetof(FlashPartRow, program_timeout_ms) == 24);
static_assert(offsetof(FlashPartRow, erase_timeout_ms) == 26);

inline std::string_view PartName(const FlashPartRow& row) {
    size_t n = 0;
    while (n < sizeof row.name && row.name[n] != '\0') ++n;
    return {row.name, n};
}

// clang-format off
// Sets 6 and 8 are the 25VF0x0B parts, whose data sheets give word AAI (0xAD) and no
// byte AAI; the other SST parts program by byte AAI (0xAF).
inline constexpr std::array<OpcodeSet, 9> kOpcodeSets = {{
    // WREN  WRDI  RDSR  RDSR2 WRSR  EWSR  READ  FREAD CE    SE    PP    AAI
    {0x06, 0x04, 0x05, 0x00, 0x01, 0x00, 0x03, 0x0B, 0xC7, 0x20, 0x02, 0x00},  // 0
    {0x06, 0x04, 0x05, 0x00, 0x01, 0x00, 0x03, 0x0B, 0xC7, 0xD7, 0x02, 0x00},  // 1
    {0x06, 0x04, 0x05, 0x00, 0x01, 0x00, 0x03, 0x0B, 0xC7, 0x20, 0x02, 0x00},  // 2
    {0x06, 0x04, 0x05, 0x00, 0x01, 0x50, 0x03, 0x0B, 0xC7, 0x20, 0x02, 0xAF},  // 3
    {0x06, 0x04, 0x05, 0x00, 0x01, 0x50, 0x03, 0x00, 0x60, 0x20, 0x02, 0xAF},  // 4
    {0x06, 0x04, 0x05, 0x35, 0x01, 0x00, 0x03, 0x0B, 0xC7, 0x20, 0x02, 0x00},  // 5
    {0x06, 0x04, 0x05, 0x35, 0x01, 0x50, 0x03, 0x0B, 0xC7, 0x20, 0x02, 0xAD},  // 6
    {0x06, 0x04, 0x05, 0x00, 0x01, 0x00, 0x03, 0x0B, 0xC7, 0x00, 0x02, 0x00},  // 7
    {0x06, 0x04, 0x05, 0x00, 0x01, 0x50, 0x03, 0x0B, 0xC7, 0x20, 0x02, 0xAD},  // 8
}};

// Searched from the top; the first row whose ID matches is the part.
inline constexpr std::array<FlashPartRow, 51> kSupportedParts = {{
    // ID                 set  KB   SR EWSR page name            prog  erase
    {{0x37, 0x30, 0x10}, 0,  64, 1, 0, 256, "A25L512",     1000,  5000},  // 0
    {{0x37, 0x30, 0x11}, 0, 128, 1, 0, 256, "A25L010",     1000,  5000},  // 1
    {{0x37, 0x30, 0x12}, 0, 256, 1, 0, 256, "A25L020",     1000,  6000},  // 2
    {{0x37, 0x30, 0x13}, 0, 512, 1, 0, 256, "A25L040",     1000, 12000},  // 3
    {{0x1F, 0x65, 0x00}, 0,  64, 1, 0, 256, "AT25F512B",   1000,  5000},  // 4
    {{0x1C, 0x31, 0x10}, 0,  64, 1, 0, 256, "EN25F05",     1000,  5000},  // 5
    {{0x1C, 0x31, 0x11}, 0, 128, 1, 0, 256, "EN25F10",     1000,  5000},  // 6
    {{0x1C, 0x31, 0x12}, 0, 256, 1, 0, 256, "EN25F20",     1000,  8000},  // 7
    {{0x1C, 0x31, 0x13}, 0, 512, 1, 0, 256, "EN25F40",     1000, 20000},  // 8
    {{0xC2, 0x20, 0x10}, 0,  64, 1, 0, 256, "MX25L512E",   1000,  5000},  // 9
    {{0xC2, 0x20, 0x11}, 0, 128, 1, 0, 256, "MX25L1006E",  1000,  5000},  // 10
    {{0xC2, 0x20, 0x12}, 0, 256, 1, 0, 256, "MX25L2006E",  1000,  5000},  // 11
    {{0xC2, 0x20, 0x13}, 0, 512, 1, 0, 256, "MX25L4006E",  4000, 10000},  // 12
    {{0xBF, 0x48, 0xBF}, 4,  64, 1, 1,   1, "25VF512A",    1000,  1000},  // 13
    {{0xBF, 0x49, 0xBF}, 3, 128, 1, 1,   1, "25VF010A",    1000,  1000},  // 14
    {{0xBF, 0x25, 0x8C}, 6, 256, 2, 1,   1, "25VF020B",    1000,  1000},  // 15
    {{0xBF, 0x25, 0x8D}, 8, 512, 1, 1,   1, "25VF040B",    1000,  1000},  // 16
    {{0xBF, 0x43, 0xBF}, 4, 256, 1, 1,   1, "25VF020",     1000,  1000},  // 17
    {{0x7F, 0x9D, 0x20}, 0,  64, 1, 0, 256, "Pm25LD512C",  1000,  1000},  // 18
    {{0x7F, 0x9D, 0x21}, 0, 128, 1, 0, 256, "Pm25LD010C",  1000,  1000},  // 19
    {{0x7F, 0x9D, 0x22}, 0, 256, 1, 0, 256, "Pm25LD020C",  1000,  1000},  // 20
    {{0x9D, 0x7B, 0x7F}, 1,  64, 1, 0, 256, "Pm25LV512A",  1000,  1000},  // 21
    {{0x9D, 0x40, 0x11}, 0, 128, 1, 0, 256, "Pm25LQ010A",  1000,  1000},  // 22
    {{0x7F, 0x9D, 0x7C}, 1, 128, 1, 0, 256, "Pm25LV010A",  1000,  1000},  // 23
    {{0x7F, 0x9D, 0x42}, 0, 256, 1, 0, 256, "Pm25LQ020B",  1000,  1000},  // 24
    {{0x7F, 0x9D, 0x7D}, 1, 256, 1, 0, 256, "Pm25LV020A",  1000,  1000},  // 25
    {{0x7F, 0x9D, 0x7E}, 1, 512, 1, 0, 256, "Pm25LV040",   4000, 10000},  // 26
    {{0xEF, 0x30, 0x10}, 2,  64, 1, 0, 256, "W25X05CL",    1000,  5000},  // 27
    {{0xEF, 0x30, 0x11}, 2, 128, 1, 0, 256, "W25X10CL",    1000,  5000},  // 28
    {{0xEF, 0x30, 0x12}, 2, 256, 1, 0, 256, "W25X20CL",    1000,  5000},  // 29
    {{0xEF, 0x30, 0x13}, 2, 512, 1, 0, 256, "W25X40CL",    1000,  5000},  // 30
    {{0xC8, 0x40, 0x10}, 5,  64, 2, 0, 256, "GD25Q512",    1000,  5000},  // 31
    {{0xC8, 0x40, 0x11}, 5, 128, 1, 0, 256, "GD25Q10",     2000, 10000},  // 32
    {{0xC8, 0x40, 0x12}, 5, 256, 2, 0, 256, "GD25Q20B",    1000,  6000},  // 33
    {{0xC8, 0x40, 0x13}, 5, 512, 2, 0, 256, "GD25Q40B",    1000, 10000},  // 34
    {{0xC2, 0x22, 0x10}, 0,  64, 1, 0,  32, "MX25L5121E",  1000,  5000},  // 35
    {{0xC2, 0x22, 0x11}, 0, 128, 1, 0,  32, "MX25L1021E",  1000,  5000},  // 36
    {{0x8C, 0x30, 0x10}, 0,  64, 1, 0, 256, "F25L05PA",    1000,  5000},  // 37
    {{0x8C, 0x30, 0x11}, 0, 128, 1, 0, 256, "F25L01PA",    1000,  5000},  // 38
    {{0x8C, 0x30, 0x12}, 0, 256, 1, 0, 256, "F25L02PA",    1000,  5000},  // 39
    {{0x8C, 0x30, 0x13}, 0, 512, 1, 0, 256, "F25L04PA",    1000,  6000},  // 40
    {{0x20, 0x20, 0x10}, 7,  64, 1, 0, 256, "M25P05",      1000,  7000},  // 41
    {{0x20, 0x20, 0x11}, 7, 128, 1, 0, 256, "M25P10",      1000,  7000},  // 42
    {{0x20, 0x80, 0x11}, 7, 128, 1, 0, 256, "M25PE10",     1000, 10000},  // 43
    {{0x20, 0x20, 0x12}, 7, 256, 1, 0, 256, "M25P20",      1000,  7000},  // 44
    {{0x20, 0x80, 0x12}, 7, 256, 1, 0, 256, "M25PE20S",    1000, 10000},  // 45
    {{0x20, 0x20, 0x13}, 7, 512, 1, 0, 256, "M25P40",      1000, 10000},  // 46
    {{0x20, 0x80, 0x13}, 0, 512, 1, 0, 256, "M25PE40",     1000, 10000},  // 47
    {{0x1F, 0x43, 0x00}, 0, 256, 1, 0, 256, "AT25DF021",   1000,  5000},  // 48
    {{0x1F, 0x44, 0x01}, 0, 512, 1, 0, 256, "AT25DF021A",  1000,  8000},  // 49
    {{0xC8, 0x41, 0x12}, 5, 256, 2, 0, 256, "GD25Q21B",    1000,  5000},  // 50
}};
// clang-format on

// Used for a part that answers with an ID not in the table (the ID stays as read).
inline constexpr FlashPartRow kUnknownPartDefaults = {{0, 0, 0}, 0,         512,  1,    0,
                                                      256,       "Unknown", 1000, 20000};

// The capacities in common/flash_limits.h are this table's: every row's (and the
// unknown part's) is listed there, and every listed one belongs to a row.
consteval bool FlashPartSizesMatchTheTable() {
    for (const FlashPartRow& row : kSupportedParts) {
        if (!IsFlashPartSize(uint32_t{row.capacity_kb} * 1024)) return false;
    }
    if (!IsFlashPartSize(uint32_t{kUnknownPartDefaults.capacity_kb} * 1024)) return false;
    for (const uint32_t size : kFlashPartSizes) {
        bool used = false;
        for (const FlashPartRow& row : kSupportedParts)
            used = used || uint32_t{row.capacity_kb} * 1024 == size;
        if (!used) return false;
    }
    return true;
}
static_assert(FlashPartSizesMatchTheTable());

}  // namespace zeq
