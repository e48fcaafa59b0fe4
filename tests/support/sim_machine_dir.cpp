/*
 * Writes machine.json into a temporary directory and sets ZEQIO_SIM to it, replacing any earlier
 * value; destruction unsets the variable rather than restoring that value.
 */
#include "tests/support/sim_machine_dir.h"

#include <cstdlib>

namespace zeq::test {

SimMachineDir::SimMachineDir(const std::string& machine_json) {
    WriteMachine(machine_json);
    ::setenv("ZEQIO_SIM", dir_.path().c_str(), 1);
}

SimMachineDir::~SimMachineDir() {
    ::unsetenv("ZEQIO_SIM");
}

void SimMachineDir::WriteMachine(const std::string& machine_json) const {
    WriteFileBytes(dir_.file("machine.json"), machine_json);
}

}  // namespace zeq::test
