// How a simulated SPI NOR part behaves. Parts that behave alike share one family;
// a part adds only its name, IDs and size (chip_catalogue.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace zeqio::sim {

// What follows 0xAB (and 0x90 on the SST parts) and its three address/dummy bytes.
enum class IdAnswer : uint8_t {
    kSignatureByte,  // one electronic-signature byte, repeated while selected
    kSstPair,        // manufacturer and device byte alternately; address bit 0 picks the first
    kPmcTriple,      // manufacturer, device, 0x7F continuation code, repeated
    kNothing,        // the opcode only leaves deep power-down; nothing is driven (0xFF)
};

// How the status register decides what is protected.
enum class Protection : uint8_t {
    kTopBlocks,      // BP value b > 0 protects the top 64 KB << (b - 1); 4 and above: all
    kAnyBitAll,      // any block-protect bit set protects the whole chip
    kGlobalSectors,  // AT25DF: all sectors protected or unprotected together (SWP bits)
};

// What lets a status write (0x01) through.
enum class StatusWriteEnable : uint8_t {
    kWren,        // the write-enable latch only; 0x50 is not a command
    kEwsrOnly,    // 0x50 directly before the status write; write enable does not do it
    kEwsrOrWren,  // either (0x50 on the Q-series parts enables a volatile status write)
};

struct ChipFamily {
    std::string_view name;
    uint16_t page_size;  // program wraps inside the page; 1: one byte per command
    bool chip_erase_c7;  // the chip-erase opcodes the part decodes
    bool chip_erase_60;
    uint8_t sector_erase_opcode;  // 4 KB erase; 0 when the part has none
    bool block_erase_d8;          // 64 KB erase
    bool fast_read;               // 0x0B: address, one dummy byte, data
    bool has_status2;             // 0x35 reads it; a two-byte 0x01 writes it
    bool status_write_one_byte;   // 0x01 is dropped unless CS rises right after one data byte
    StatusWriteEnable status_write_enable;
    uint8_t aai_opcode;       // auto-address-increment program (0xAD word, 0xAF byte), 0 = none
    uint8_t status_writable;  // status byte 1 bits that 0x01 changes
    uint8_t status2_writable;
    uint8_t block_protect_mask;  // the BP bits of status byte 1
    uint8_t power_up_status;     // status byte 1 after power-up (the sim's load)
    Protection protection;
    IdAnswer id_answer;
    uint8_t id_manufacturer;  // first byte of kSstPair and kPmcTriple answers
    // Typical times for the `datasheet` timing mode, in microseconds.
    uint32_t program_us;               // one page program (one byte on page size 1)
    uint32_t sector_erase_us;          // 4 KB
    uint32_t block_erase_us;           // 64 KB
    uint32_t chip_erase_us_per_512kb;  // scaled by the part's size
    uint32_t status_write_us;
};

}  // namespace zeqio::sim
