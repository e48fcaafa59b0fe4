// The progress of the long flash operations on a terminal: while a controller is
// erased, checked, programmed or verified, one line on standard error says which step
// runs and how far it has come ("dev 0: program      42%"), rewritten in place, and
// ended when the operation ends. Nothing at all when the stream is no terminal (a
// log or a pipe would fill with rewritten lines) or the run is silent. Reported on the
// worker's thread in the middle of a chip's write, so it goes through the console
// writer: a terminal that stops taking output never holds the chip, and rewrites that
// pile up meanwhile are dropped for the latest.
#pragma once

#include <mutex>

#include "common/console_writer.h"
#include "spi/flash_progress.h"

namespace zeq {

class ConsoleProgress final : public FlashProgress {
public:
    // `shown`: the caller's decision (standard error is a terminal and the run is not
    // silent; see ShowsConsoleProgress).
    ConsoleProgress(ConsoleWriter& out, bool shown) : out_(out), shown_(shown) {}

    void StepProgress(int slot, FlashStep step, uint32_t done, uint32_t total) override;
    void OperationEnded(int slot) override;

private:
    std::mutex mutex_;
    ConsoleWriter& out_;
    bool shown_;
    int open_slot_ = -1;  // the slot whose line is on screen and not yet ended
};

// Progress goes to standard error when that is a terminal, unless the run is silent.
bool ShowsConsoleProgress(bool silent);

}  // namespace zeq
