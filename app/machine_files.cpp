#include "app/machine_files.h"

#include <cstdlib>

#include "app/program_texts.h"

namespace zeq {

std::string SimulatedMachineDir() {
    const char* sim = std::getenv("ZEQIO_SIM");
    return sim != nullptr ? sim : "";
}

std::string FlashLockPath() {
    const std::string machine = SimulatedMachineDir();
    return (machine.empty() ? std::string("/run/lock") : machine) + "/" + kFlashLockFileName;
}

}  // namespace zeq
