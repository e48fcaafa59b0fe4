#include "app/machine_files.h"

#include <climits>
#include <cstdlib>

#include "app/program_texts.h"
#include "zeqio/sim/machine_config.h"

namespace zeq {

std::string SimulatedMachineDir() {
    const char* sim = std::getenv("ZEQIO_SIM");
    return sim != nullptr ? sim : "";
}

std::string CanonicalMachine(const std::string& sim, const std::string& relative_to) {
    if (sim.empty()) return sim;
    const std::string path =
        sim.front() == '/' || relative_to.empty() ? sim : relative_to + "/" + sim;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : sim;
}

namespace {

class InstantMachineClock final : public Clock {
  public:
    uint64_t now_ms() override { return SystemClock().now_ms(); }
    void sleep_ms(uint32_t ms) override { SystemClock().sleep_ms(ms); }
    void hardware_pause_ms(uint32_t) override {}
    LocalTime local_time() override { return SystemClock().local_time(); }
};

}  // namespace

bool SimulatedMachineIsInstant() {
    const char* sim = std::getenv("ZEQIO_SIM");
    if (sim == nullptr || sim[0] == '\0') return false;
    std::string error;
    const std::optional<zeqio::sim::MachineConfig> machine =
        zeqio::sim::LoadMachineConfig(sim, error);
    if (!machine) return false;
    for (const zeqio::sim::ControllerConfig& controller : machine->controllers) {
        if (controller.flash && controller.flash->timing != zeqio::sim::FlashTiming::kInstant)
            return false;
    }
    return true;
}

Clock& MachineClock() {
    static InstantMachineClock instant;
    return SimulatedMachineIsInstant() ? instant : SystemClock();
}

std::string FlashLockPath() {
    const std::string machine = CanonicalMachine(SimulatedMachineDir());
    return (machine.empty() ? std::string("/run") : machine) + "/" + kFlashLockFileName;
}

}  // namespace zeq
