// Files that belong to the machine the program works on rather than to its folder:
// every copy of the program on the machine reaches the same controllers through
// them. On a simulated machine (ZEQIO_SIM) they live in the machine's directory.
#pragma once

#include <string>

namespace zeq {

// The simulated machine's directory, or "" on hardware.
std::string SimulatedMachineDir();

// The lock that copies of the program take while they work on a flash (see
// FlashLock): "<machine>/742XRTORVELIN.lock" on a simulated machine, otherwise
// "/run/lock/742XRTORVELIN.lock".
std::string FlashLockPath();

}  // namespace zeq
