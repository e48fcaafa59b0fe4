// The simulated machine behind ZEQIO_SIM: a PCI bus of controllers and other
// functions, and the physical address ranges of the controllers' register spaces.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zeqio/backend.h"
#include "zeqio/sim/machine_config.h"
#include "zeqio/sim/sim_controller.h"
#include "zeqio/sim/sim_time.h"

namespace zeqio::sim {

class SimMachine final : public Backend {
  public:
    // nullptr (with `error` set to one line) when the machine directory is unusable.
    // `time` drives the `datasheet` timing (the steady clock when nullptr); it must
    // outlive the machine.
    static std::unique_ptr<SimMachine> Load(const std::string& dir, std::string& error,
                                            SimTime* time = nullptr);

    uint32_t ConfigRead32(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) override;
    void ConfigWrite32(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset,
                       uint32_t value) override;
    std::unique_ptr<MemWindow> Map(uint32_t physical, uint32_t length) override;

    const std::string& dir() const { return config_.dir; }
    size_t controller_count() const { return controllers_.size(); }
    // In machine.json order.
    SimController& controller(size_t index) { return *controllers_[index]; }
    // The controller whose register space holds the physical address, or nullptr.
    SimController* ControllerAt(uint32_t physical);

  private:
    SimMachine(MachineConfig config, SimTime* time);
    static size_t Slot(uint8_t bus, uint8_t device, uint8_t function) {
        return (size_t{bus} << 8) | (size_t{device & 0x1Fu} << 3) | (function & 0x7u);
    }

    MachineConfig config_;
    SteadySimTime steady_time_;
    SimTime* time_;
    std::vector<std::unique_ptr<SimController>> controllers_;
    std::vector<std::unique_ptr<SimFunction>> others_;
    std::vector<SimFunction*> by_address_;  // 65536 entries: bus, device, function
};

}  // namespace zeqio::sim
