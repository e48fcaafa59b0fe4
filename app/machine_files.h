// Files that belong to the machine the program works on rather than to its folder:
// every copy of the program on the machine reaches the same controllers through
// them. On a simulated machine (ZEQIO_SIM) they live in the machine's directory.
#pragma once

#include <string>

namespace zeq {

// The simulated machine's directory as ZEQIO_SIM gives it, or "" on hardware.
std::string SimulatedMachineDir();

// The machine a ZEQIO_SIM value names, as one text per machine: its real path
// (links, "." and a trailing "/" resolved; `relative_to` for a relative value), or
// the value itself when it cannot be resolved. "" stays "" (the hardware).
std::string CanonicalMachine(const std::string& sim, const std::string& relative_to = "");

// The lock that a run holds while it works on the flashes (see FlashLock): beside
// the simulated machine's machine.json, or in /run, where only root creates files.
std::string FlashLockPath();

}  // namespace zeq
