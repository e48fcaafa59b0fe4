/*
 * Reads a simulated machine's per-controller access counters, SPI activity and flash contents by
 * controller index, returning nullopt when no simulated machine is loaded (including when the
 * hardware backend is) or the index is out of range.
 */
#include "zeqio/sim/sim_inspector.h"

#include "zeqio/loaded_machine.h"

namespace zeqio::sim::inspect {
namespace {

// A null result covers both failures, so each query below needs only one check.
SimController* Controller(size_t index) {
    SimMachine* machine = LoadedSimMachine();
    if (machine == nullptr || index >= machine->controller_count()) return nullptr;
    return &machine->controller(index);
}

}  // namespace

bool MachineLoaded() {
    return LoadedSimMachine() != nullptr;
}

std::optional<AccessCounters> ConfigAccesses(size_t index) {
    SimController* c = Controller(index);
    if (c == nullptr) return std::nullopt;
    return c->counters();
}

std::optional<SpiCounters> SpiActivity(size_t index) {
    SimController* c = Controller(index);
    if (c == nullptr) return std::nullopt;
    return c->spi_counters();
}

std::optional<std::vector<uint8_t>> FlashBytes(size_t index) {
    SimController* c = Controller(index);
    if (c == nullptr) return std::nullopt;
    return c->flash_bytes();
}

}  // namespace zeqio::sim::inspect
