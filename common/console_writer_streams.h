// The console writer behind the two stream interfaces that the rest of the program
// writes to: a stdio FILE (the message boxes and message-area lines without a
// display, the start-up lines) and a std::ostream (the SPI time-out lines of the
// lower layers). Each write reaches the writer's queue and returns.
#pragma once

#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "common/console_writer.h"

namespace zeq {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// An unbuffered FILE whose every write is a text queued on `writer`; null when stdio
// cannot make one. `writer` must outlive it.
UniqueFile OpenConsoleWriterFile(ConsoleWriter& writer, ConsoleStream stream);

// Collects what is streamed and queues it at each flush (std::flush, std::endl).
class ConsoleWriterStream final : public std::ostream {
  public:
    ConsoleWriterStream(ConsoleWriter& writer, ConsoleStream stream);

  private:
    class Buffer final : public std::streambuf {
      public:
        Buffer(ConsoleWriter& writer, ConsoleStream stream) : writer_(writer), stream_(stream) {}

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

      private:
        ConsoleWriter& writer_;
        ConsoleStream stream_;
        std::string pending_;
    };

    Buffer buffer_;
};

}  // namespace zeq
