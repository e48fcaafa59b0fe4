// The SPI layer's texts: the time-out messages shown on standard output and the
// debug trace lines of the controller initialisation.
#pragma once

#include <cstdint>
#include <ostream>

namespace zeq::spi_text {

inline constexpr char kGrantTimeout[] = "\nSpiGetGrant: Get SPI control grant timeout!!!\n";
inline constexpr char kGrantTimeoutDetail[] = "    Request number = %d,  SPI Arbiter = 0x%02X\n";
inline constexpr char kIdleTimeout[] = "\nSpiIdle: timeout!!!\n";
inline constexpr char kIdleTimeoutDetail[] = "    SpiIdle: SPI Ctrl Register 0 = 0x%02X\n";

inline constexpr char kTraceFind[] =
    "\r\n%s:%d:^ Find 742xController[%d], Bus[%02d], Device[%02d], Function[%02d] \t";
inline constexpr char kTraceInitBegin[] = "\r\n%s:%d:^ Init begin \t";
inline constexpr char kTraceVendorDword[] = "\r\n%s:%d:^ Read Vendor ID %08x \t";
inline constexpr char kTraceVendorId[] = "\r\n%s:%d:^ Read Vendor ID %04x \t";
inline constexpr char kTraceDeviceId[] = "\r\n%s:%d:^ Read Device ID %04x \t";
inline constexpr char kTraceBaseAddress[] = "\r\n%s:%d:^ Read Base Address %08x \t";

// The two lines of each time-out; nothing when `out` is null (console detached).
void ShowGrantTimeout(std::ostream* out, int request_number, uint8_t arbiter);
void ShowIdleTimeout(std::ostream* out, uint8_t control_low_byte);

}  // namespace zeq::spi_text
