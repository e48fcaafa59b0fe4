// The one view that tests (and benchmarks) have of the simulated machine that
// libzeqio.so has loaded: per controller, in machine.json order, its access
// counters, what its SPI master and chip saw and refused, and its flash contents.
// Read-only; everything else of the machine is reached as the tool reaches it,
// through the nine functions of zeqio.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "zeqio/sim/sim_counters.h"

namespace zeqio::sim::inspect {

// True while libzeqio.so serves a simulated machine.
bool MachineLoaded();

// nullopt when no simulated machine is loaded or it has no controller `index`.
std::optional<AccessCounters> ConfigAccesses(size_t index);
std::optional<SpiCounters> SpiActivity(size_t index);
// The flash array as it is now; an empty vector when the controller has no flash.
std::optional<std::vector<uint8_t>> FlashBytes(size_t index);

}  // namespace zeqio::sim::inspect
