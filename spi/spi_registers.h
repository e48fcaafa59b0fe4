// The controller's SPI master as the program reaches it: a two-step register window
// in PCI configuration space onto the memory-mapped register space, and the two SPI
// registers inside that space.
#pragma once

#include <cstdint>

namespace zeq::spi_reg {

// PCI configuration dwords read by the controller initialisation.
inline constexpr uint32_t kCfgVendorDevice = 0x00;  // vendor ID in bits 0-15, device ID in 16-31
inline constexpr uint32_t kCfgMemoryBase = 0x24;    // base of the memory-mapped register space
// Bits 1-3 of the base dword are the BAR's type and prefetch flags, not address bits.
inline constexpr uint32_t kMemoryBaseFlags = 0x0000000E;

// Register window. The index takes a register's offset from the memory base (whole
// dwords only, so bits 0-1 are written 0); the data dword then reads or writes that
// 32-bit register.
inline constexpr uint32_t kCfgWindowIndex = 0xD0;
inline constexpr uint32_t kCfgWindowData = 0xD4;
inline constexpr uint32_t kWindowIndexMask = ~uint32_t{3};

// The SPI registers' offset from the memory base.
inline constexpr uint32_t kSpiBlockOffset = 0xA00;
// Data register (spi_base + 0): the bytes of one cycle, first byte in bits 0-7.
inline constexpr uint32_t kSpiData = 0x0;
// Control register (spi_base + 4).
inline constexpr uint32_t kSpiControl = 0x4;

// Control register bits.
inline constexpr uint32_t kCtlCountMask = 0x07;  // bytes in the cycle to start, 1-4
inline constexpr uint32_t kCtlOutput = 1u << 3;  // 1: bytes go to the flash; 0: they come from it
// 1 deselects the flash. Starting a cycle writes it 0, so a cycle also selects the flash.
inline constexpr uint32_t kCtlDeselect = 1u << 4;
// Written 1 to start a cycle; reads 1 until the cycle is done.
inline constexpr uint32_t kCtlBusy = 1u << 5;
// The whole low byte is rewritten to start a cycle; bits 8-31 are written back as read.
inline constexpr uint32_t kCtlLowByte = 0xFF;
inline constexpr uint32_t kCtlStartInput = kCtlBusy;
inline constexpr uint32_t kCtlStartOutput = kCtlBusy | kCtlOutput;
// Set by the program to ask the controller for the SPI bus, cleared to give it back.
inline constexpr uint32_t kCtlGrantRequest = 1u << 16;
// Set by the controller while the program owns the SPI bus.
inline constexpr uint32_t kCtlGrant = 1u << 17;
// Bits 16-23: the arbiter byte shown when the grant does not come.
inline constexpr uint32_t kCtlArbiterShift = 16;

}  // namespace zeq::spi_reg
