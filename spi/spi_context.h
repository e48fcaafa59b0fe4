// The context of one call into CSPICtrl and CSPIFlash, passed as its first argument:
// what the operation reaches the outside world through (the I/O library, the clock
// its waits run on, the worker's stop request, the stream for the time-out messages,
// the memory for whole-flash buffers, whoever follows the progress of a long
// operation) and what it learns on the way. The slot session owns one for the
// length of its operation; nothing program-wide holds one.
#pragma once

#include <iostream>
#include <memory_resource>
#include <ostream>
#include <stop_token>

#include "common/clock.h"
#include "hw/io_library.h"
#include "spi/flash_progress.h"

namespace zeq {

struct SpiContext {
    IoLibrary* io = nullptr;
    Clock* clock = nullptr;
    // A stopped worker's waits end at once with the time-out status.
    std::stop_token stop;
    // The SPI time-out messages; nullptr when standard output is detached.
    std::ostream* out = &std::cout;
    // Read-back and blank-check buffers come from here.
    std::pmr::memory_resource* memory = std::pmr::get_default_resource();
    // The composite flash operations report their steps here (nobody by default).
    FlashProgressTarget progress = {};
    // Set when a cycle did not end within the idle limit: the master is stuck, or the
    // device is gone and reads all ones. Every later cycle of the operation fails at
    // once instead of waiting out the limit again (a whole-chip read would otherwise
    // take hours); SpiControllerInit clears it.
    bool master_stuck = false;
};

}  // namespace zeq
