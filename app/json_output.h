// "--json": standard output is set aside at start-up and carries the one report
// alone, written once, after everything said before it.
#pragma once

#include <string>

#include "common/console_writer.h"

namespace zeq {

class JsonOutput {
  public:
    // Before anything is printed.
    void SetAside();
    // Set aside and not yet written.
    bool waiting() const { return fd_ >= 0; }
    // The usual lines, queued before, still go to standard error: only once they have
    // all been written may standard output be put back. When standard error has
    // stopped taking them, no report is written (the exit status still says the outcome).
    void Write(ConsoleWriter& console, const std::string& document);

  private:
    int fd_ = -1;
};

}  // namespace zeq
