// What the SPI and flash operations of one slot reach the outside world through:
// the I/O library, the clock their waits run on, the worker's stop request, the
// stream for the time-out messages, the memory for whole-flash buffers and whoever
// follows the progress of a long operation.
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
};

}  // namespace zeq
