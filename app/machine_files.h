// Files that belong to the machine the program works on rather than to its folder:
// every copy of the program on the machine reaches the same controllers through
// them. On a simulated machine (ZEQIO_SIM) they live in the machine's directory.
#pragma once

#include <string>

#include "common/clock.h"

namespace zeq {

// The simulated machine's directory as ZEQIO_SIM gives it, or "" on hardware.
std::string SimulatedMachineDir();

// The machine a ZEQIO_SIM value names, as one text per machine: its real path
// (links, "." and a trailing "/" resolved; `relative_to` for a relative value), or
// the value itself when it cannot be resolved. "" stays "" (the hardware).
std::string CanonicalMachine(const std::string& sim, const std::string& relative_to = "");

// The clock the program runs on: the system's, whose hardware pauses are kept on the
// hardware and on a simulated machine with datasheet timing; on a simulated machine
// whose every flash has instant timing (nothing there needs the time) they are
// skipped. Polls and time limits run on real time either way.
Clock& MachineClock();

// Whether ZEQIO_SIM names a machine that loads and whose every flash has instant timing.
bool SimulatedMachineIsInstant();

// The lock that a run holds while it works on the flashes (see FlashLock): beside
// the simulated machine's machine.json, or in /run, where only root creates files.
std::string FlashLockPath();

}  // namespace zeq
