// What libzeqio.so needs from a machine: configuration access and windows onto
// physical memory. Two implementations: the simulated machine and the Linux backend.
#pragma once

#include <cstdint>
#include <memory>

namespace zeqio {

// Failure codes of ReadMEM / WriteMEM (any non-zero value is a failure to callers).
inline constexpr uint32_t kMemNotMapped =
    1;  // no window, or the byte lies outside any register space
inline constexpr uint32_t kMemAccessFailed = 2;  // the device did not answer the access
inline constexpr uint32_t kMemBadSize = 3;       // access size other than 1, 2 or 4

inline constexpr uint32_t kAbsentFunction = 0xFFFFFFFFu;

// A mapped range of physical memory. Offsets count from the mapped physical address.
class MemWindow {
  public:
    virtual ~MemWindow() = default;
    virtual uint32_t Read(uint32_t offset, uint32_t size, uint8_t* out) = 0;
    virtual uint32_t Write(uint32_t offset, uint32_t size, const uint8_t* in) = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    virtual uint32_t ConfigRead32(uint8_t bus, uint8_t device, uint8_t function,
                                  uint8_t offset) = 0;
    virtual void ConfigWrite32(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset,
                               uint32_t value) = 0;
    // nullptr when [physical, physical + length) touches no register space we may map.
    virtual std::unique_ptr<MemWindow> Map(uint32_t physical, uint32_t length) = 0;
};

}  // namespace zeqio
