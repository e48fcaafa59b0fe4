// The progress of the long flash operations on a terminal: while a controller is
// erased, checked, programmed or verified, one line on standard error says which step
// runs and how far it has come ("dev 0: program      42%"), rewritten in place, and
// ended when the operation ends. Nothing at all when the stream is no terminal (a
// log or a pipe would fill with rewritten lines) or the run is silent. Reported on the
// worker's thread in the middle of a chip's write, so it goes through the console
// writer: a terminal that stops taking output never holds the chip, and rewrites that
// pile up meanwhile are dropped for the latest. The line fits the terminal's width,
// asked for again at every rewrite, so it follows a resize and never wraps (a wrapped
// rewrite scrolls a new line each time).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "common/console_writer.h"
#include "spi/flash_progress.h"

namespace zeq {

class ConsoleProgress final : public FlashProgress {
  public:
    // `shown`: the caller's decision (standard error is a terminal and the run is not
    // silent; see ShowsConsoleProgress).
    // `columns`: the terminal's width now (0: not known).
    ConsoleProgress(ConsoleWriter& out, bool shown,
                    std::function<int()> columns = StandardErrorColumns)
        : out_(out), shown_(shown), columns_(std::move(columns)) {}

    // The width of the terminal on standard error; 0 when it is none or does not say.
    static int StandardErrorColumns();

    void StepProgress(int slot, FlashStep step, uint32_t done, uint32_t total) override;
    void OperationEnded(int slot) override;

  private:
    std::mutex mutex_;
    ConsoleWriter& out_;
    bool shown_;
    std::function<int()> columns_;
    int last_columns_ = -1;
    int open_slot_ = -1;  // the slot whose line is on screen and not yet ended
};

// One rewrite of the line ("\rdev 0: program      42%"), shortened to fit in
// `columns` less one (the last column of a line makes some terminals wrap): first
// without "dev ", then with the step's name cut; the percentage always stays.
// `columns` 0: not known, the full line.
std::string ProgressLine(int slot, std::string_view step, unsigned percent, int columns);

// Progress goes to standard error when that is a terminal, unless the run is silent.
bool ShowsConsoleProgress(bool silent);

}  // namespace zeq
