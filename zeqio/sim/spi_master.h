// The controller's SPI master as seen through register window indices 0xA00
// (data) and 0xA04 (control).
#pragma once

#include <cstdint>

#include "zeqio/sim/machine_config.h"

namespace zeqio::sim {

// Window indices of the two SPI registers (offsets in the register space).
inline constexpr uint32_t kSpiDataRegister = 0xA00;
inline constexpr uint32_t kSpiControlRegister = 0xA04;

// Callers hold the owning controller's lock.
class SpiMaster {
public:
    explicit SpiMaster(const ControllerConfig& config);

    uint32_t ReadData() const { return data_; }
    void WriteData(uint32_t value) { data_ = value; }
    uint32_t ReadControl() const { return control_; }
    void WriteControl(uint32_t value) { control_ = value; }

private:
    uint32_t data_ = 0;
    uint32_t control_ = 0x10;  // flash deselected after reset
};

}  // namespace zeqio::sim
