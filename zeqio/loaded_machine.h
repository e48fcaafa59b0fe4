// Inside libzeqio.so only: the simulated machine the library has loaded.
#pragma once

#include "zeqio/sim/sim_machine.h"

namespace zeqio::sim {

// nullptr when the hardware backend or nothing is loaded. Tests go through the
// inspector (sim/sim_inspector.h), never through this.
SimMachine* LoadedSimMachine();

}  // namespace zeqio::sim
