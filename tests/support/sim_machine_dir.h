// A simulated machine for a test: a temporary machine directory with the given
// machine.json, made current for libzeqio.so through ZEQIO_SIM.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace zeq::test {

class SimMachineDir {
  public:
    // `machine_json` is written to machine.json; ZEQIO_SIM points at the directory
    // until the object goes away.
    explicit SimMachineDir(const std::string& machine_json);
    ~SimMachineDir();

    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    void WriteMachine(const std::string& machine_json) const;

  private:
    TempDir dir_;
};

}  // namespace zeq::test
