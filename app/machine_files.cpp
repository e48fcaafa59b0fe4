#include "app/machine_files.h"

#include <climits>
#include <cstdlib>

#include "app/program_texts.h"

namespace zeq {

std::string SimulatedMachineDir() {
    const char* sim = std::getenv("ZEQIO_SIM");
    return sim != nullptr ? sim : "";
}

std::string CanonicalMachine(const std::string& sim, const std::string& relative_to) {
    if (sim.empty()) return sim;
    const std::string path = sim.front() == '/' || relative_to.empty() ? sim : relative_to + "/" + sim;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : sim;
}

std::string FlashLockPath() {
    const std::string machine = CanonicalMachine(SimulatedMachineDir());
    return (machine.empty() ? std::string("/run") : machine) + "/" + kFlashLockFileName;
}

}  // namespace zeq
