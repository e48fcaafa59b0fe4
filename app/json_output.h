// "--json": standard output is set aside at start-up and carries the one report
// alone, written once, after everything said before it.
#pragma once

#include <atomic>
#include <string>

#include "common/console_writer.h"

namespace zeq {

class JsonOutput {
  public:
    // Before anything is printed.
    void SetAside();
    // Set aside and not yet written.
    bool waiting() const { return fd_ >= 0; }
    // An automatic run's report is due at the program's every end, an end by a signal
    // (on whichever thread takes it) included.
    void ExpectRunReport() { run_report_due_ = true; }
    bool run_report_due() const { return run_report_due_ && waiting(); }
    // The usual lines, queued before, still go to standard error: only once they have
    // all been written may standard output be put back. When standard error has
    // stopped taking them, no report is written (the exit status still says the outcome).
    void Write(ConsoleWriter& console, const std::string& document);

  private:
    std::atomic<int> fd_{-1};
    std::atomic<bool> run_report_due_{false};
};

}  // namespace zeq
