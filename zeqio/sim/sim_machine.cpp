/*
 * Builds the simulated machine from a loaded machine config and answers the Backend calls on it.
 * Load creates one SimController per configured controller, giving it a SpiFlashChip over an
 * opened FlashArray when flash is configured, and records each controller and each plain device in
 * a 65536-entry table indexed by bus, device and function. Config reads and writes are routed
 * through that table. Map hands out SimWindow objects, which look up the controller holding each
 * physical address, one byte at a time. Plain devices are registered in the constructor, before
 * Load adds controllers, so a controller at the same address replaces the plain function in the
 * table.
 */
#include "zeqio/sim/sim_machine.h"

#include "zeqio/sim/chip_catalogue.h"
#include "zeqio/sim/flash_array.h"

namespace zeqio::sim {
namespace {

// A window onto physical memory: each byte goes to the controller whose register
// space holds it; bytes outside every register space fail.
class SimWindow final : public MemWindow {
  public:
    // machine_ is a reference, so a window is usable only while its machine lives.
    SimWindow(SimMachine& machine, uint32_t physical) : machine_(machine), physical_(physical) {}

    // Each byte is resolved to its controller on its own, so an access that crosses from one
    // register space into another is split between them. On the first unmapped byte or nonzero
    // controller code, the bytes already read stay in out and the rest are left untouched.
    uint32_t Read(uint32_t offset, uint32_t size, uint8_t* out) override {
        for (uint32_t k = 0; k < size; ++k) {
            const uint32_t addr = physical_ + offset + k;
            SimController* c = machine_.ControllerAt(addr);
            if (c == nullptr) return kMemNotMapped;
            // The controller sees offsets from its BAR: with BAR 0x1000, physical 0x1004 reaches
            // it as 4.
            if (uint32_t rc = c->MmioRead8(addr - c->bar(), out[k]); rc != 0) return rc;
        }
        return 0;
    }

    // As with Read, bytes before a failing one have already reached their controller.
    uint32_t Write(uint32_t offset, uint32_t size, const uint8_t* in) override {
        for (uint32_t k = 0; k < size; ++k) {
            const uint32_t addr = physical_ + offset + k;
            SimController* c = machine_.ControllerAt(addr);
            if (c == nullptr) return kMemNotMapped;
            if (uint32_t rc = c->MmioWrite8(addr - c->bar(), in[k]); rc != 0) return rc;
        }
        return 0;
    }

  private:
    SimMachine& machine_;
    uint32_t physical_;
};

}  // namespace

// If a flash file fails to open, Load returns nullptr with error filled in by FlashArray::Open,
// and the partly built machine is dropped. An empty part name passes a nullptr info, which the
// chip takes as the generic part.
std::unique_ptr<SimMachine> SimMachine::Load(const std::string& dir, std::string& error,
                                             SimTime* time) {
    std::optional<MachineConfig> config = LoadMachineConfig(dir, error);
    if (!config) return nullptr;
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<SimMachine> machine(new SimMachine(std::move(*config), time));
    for (const ControllerConfig& c : machine->config_.controllers) {
        std::unique_ptr<SpiFlashChip> chip;
        if (c.flash) {
            std::unique_ptr<FlashArray> array =
                FlashArray::Open(c.flash->contents_path, c.flash->size_kb * 1024, error);
            if (!array) return nullptr;
            const ChipInfo* info = c.flash->part.empty() ? nullptr : FindChip(c.flash->part);
            chip =
                std::make_unique<SpiFlashChip>(*c.flash, info, std::move(array), *machine->time_);
        }
        machine->controllers_.push_back(std::make_unique<SimController>(c, std::move(chip)));
        // Slot puts the bus in bits 8-15, the device in bits 3-7 and the function in bits 0-2: bus
        // 0, device 31, function 3 gives 0xFB.
        machine->by_address_[Slot(c.bus, c.device, c.function)] =
            machine->controllers_.back().get();
    }
    return machine;
}

SimMachine::SimMachine(MachineConfig config, SimTime* time)
    : config_(std::move(config)),
      time_(time != nullptr ? time : &steady_time_),
      by_address_(size_t{1} << 16, nullptr) {
    for (const DeviceConfig& d : config_.devices) {
        others_.push_back(std::make_unique<PlainFunction>(d.vendor_id, d.device_id));
        by_address_[Slot(d.bus, d.device, d.function)] = others_.back().get();
    }
}

uint32_t SimMachine::ConfigRead32(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) {
    // Out-of-range values read as absent, because Slot masks them and would otherwise alias
    // another function: device 33 would land on device 1.
    if (device > 31 || function > 7) return kAbsentFunction;
    SimFunction* f = by_address_[Slot(bus, device, function)];
    return f != nullptr ? f->ConfigRead32(offset) : kAbsentFunction;
}

void SimMachine::ConfigWrite32(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset,
                               uint32_t value) {
    if (device > 31 || function > 7) return;
    if (SimFunction* f = by_address_[Slot(bus, device, function)]) f->ConfigWrite32(offset, value);
}

// Controllers are scanned linearly in machine.json order, and the first match wins. A controller
// with BAR 0 is never matched. Comparing physical - bar avoids overflowing bar + size near the top
// of the 32-bit space.
SimController* SimMachine::ControllerAt(uint32_t physical) {
    for (auto& c : controllers_) {
        if (c->bar() != 0 && physical >= c->bar() && physical - c->bar() < kRegisterSpaceSize) {
            return c.get();
        }
    }
    return nullptr;
}

// length is ignored. Bytes past the first register space are checked later, on each access, by
// SimWindow.
std::unique_ptr<MemWindow> SimMachine::Map(uint32_t physical, uint32_t /*length*/) {
    // As on the hardware backend, a window must start inside a controller's registers.
    if (ControllerAt(physical) == nullptr) return nullptr;
    return std::make_unique<SimWindow>(*this, physical);
}

}  // namespace zeqio::sim
