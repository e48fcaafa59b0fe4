// One PCI function of the simulated bus.
#pragma once

#include <cstdint>

namespace zeqio::sim {

class SimFunction {
  public:
    virtual ~SimFunction() = default;
    virtual uint32_t ConfigRead32(uint8_t offset) = 0;  // offset is dword aligned
    virtual void ConfigWrite32(uint8_t offset, uint32_t value) = 0;
};

// A function that is not a controller: identity only, everything else reads 0 and
// writes are ignored.
class PlainFunction final : public SimFunction {
  public:
    PlainFunction(uint16_t vendor_id, uint16_t device_id)
        : id_((uint32_t{device_id} << 16) | vendor_id) {}
    uint32_t ConfigRead32(uint8_t offset) override { return offset == 0 ? id_ : 0; }
    void ConfigWrite32(uint8_t, uint32_t) override {}

  private:
    uint32_t id_;
};

}  // namespace zeqio::sim
