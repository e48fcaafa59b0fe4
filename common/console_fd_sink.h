// The console writer's sink on the process's own descriptors: standard output and
// standard error as they are when each text is written (detaching the console points
// standard output at /dev/null later on).
#pragma once

#include "common/console_writer.h"

namespace zeq {

class FdConsoleSink final : public ConsoleSink {
  public:
    explicit FdConsoleSink(int out_fd = 1, int err_fd = 2) : out_fd_(out_fd), err_fd_(err_fd) {}
    // Writes the whole text, waiting as long as the descriptor needs; a descriptor
    // that fails (a pipe without reader, a closed one) loses the rest of the text.
    void Write(ConsoleStream stream, std::string_view text) override;

  private:
    int out_fd_;
    int err_fd_;
};

}  // namespace zeq
