// Configuration accesses per second on the simulated machine, called in-process.
#include <cstdio>

#include "bench/zeqio/window_read_pattern.h"
#include "zeqio/sim/sim_machine.h"

int main() {
    zeq::test::TempDir dir;
    const std::string want = zeq::bench::MakeBenchMachine(dir);
    std::string error;
    auto machine = zeqio::sim::SimMachine::Load(dir.path(), error);
    if (!machine) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const int rc = zeq::bench::RunRounds(
        "SimMachine", want, 15,
        [&](uint8_t off) { return machine->ConfigRead32(zeq::bench::kBus, 0, 0, off); },
        [&](uint8_t off, uint32_t v) { machine->ConfigWrite32(zeq::bench::kBus, 0, 0, off, v); });
    return rc;
}
