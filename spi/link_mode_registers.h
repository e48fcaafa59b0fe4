// SATA link mode registers in the controller's memory-mapped register space
// (offsets from the memory base), reached by physical memory access, not through
// the configuration window. Only the bits named here are touched; every change is
// a byte read followed by a one-byte store of the edited value.
#pragma once

#include <cstdint>

namespace zeq::link_reg {

// Link control byte; bit 2 is cleared when the test settings are switched off.
inline constexpr uint32_t kLinkControl = 0x829;
inline constexpr uint8_t kLinkControlKeep = 0xFB;  // AND mask: clears bit 2

// Link state byte. Bit 4 stays set while the ports are still busy with the last
// setting; bits 0 and 1 tell which ports must be re-enabled in kPortEnable.
inline constexpr uint32_t kLinkState = 0xD54;
inline constexpr uint8_t kLinkSettling = 0x10;
inline constexpr uint8_t kLinkPort0 = 0x01;
inline constexpr uint8_t kLinkPort1 = 0x02;

// Per-port enable byte: bit 0 port 0, bit 1 port 1.
inline constexpr uint32_t kPortEnable = 0xD56;

// Port selector: the port whose settings the next two registers show.
inline constexpr uint32_t kPortSelect = 0xEFE;

// Speed and mode byte of the selected port: high nibble the generation code,
// low bits the mode.
inline constexpr uint32_t kPortSpeedMode = 0xF32;
inline constexpr uint8_t kGenerationKeep = 0x0F;  // AND mask keeping the mode bits
inline constexpr uint8_t kGen1Nibble = 0x9;
inline constexpr uint8_t kGen2Nibble = 0xA;
inline constexpr uint8_t kGen3Nibble = 0xC;

// Signal option byte of the selected port (bits 0-1 used by modes 1-3).
inline constexpr uint32_t kPortSignal = 0xF45;

// One read-modify-write of a byte: (byte AND keep) OR set.
struct ByteEdit {
    uint32_t offset;
    uint8_t keep;
    uint8_t set;
};

// Modes 1-5 as the byte edits they make, applied in order.
struct ModeEdits {
    ByteEdit edits[2];
    uint32_t count;
};
inline constexpr ModeEdits kModeEdits[5] = {
    {{{kPortSpeedMode, 0xF6, 0x06}, {kPortSignal, 0xFC, 0x00}}, 2},  // mode 1
    {{{kPortSpeedMode, 0xF6, 0x06}, {kPortSignal, 0xFD, 0x01}}, 2},  // mode 2
    {{{kPortSpeedMode, 0xF6, 0x06}, {kPortSignal, 0xFE, 0x02}}, 2},  // mode 3
    {{{kPortSpeedMode, 0xFD, 0x0D}, {}}, 1},                         // mode 4
    {{{kPortSpeedMode, 0xFC, 0x0C}, {}}, 1},                         // mode 5
};

// The ports are given nine looks at the state byte, 100 ms apart, to finish the
// last setting before the test settings are switched off.
inline constexpr int kSettleReads = 9;
inline constexpr uint32_t kSettlePauseMs = 100;

}  // namespace zeq::link_reg
