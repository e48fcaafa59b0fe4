#include "common/trace.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "common/safe_open.h"

namespace zeq {
namespace {

constexpr size_t kTraceLineMax = 1024;  // one formatted line, at most 1023 characters

struct TraceSink {
    std::mutex mu;
    bool configured = false;
    std::string path;

    void ensure_configured() {
        if (configured) return;
        configured = true;
        if (const char* env = std::getenv("ZEQ_TRACE")) path = env;
    }
};

TraceSink& Sink() {
    static TraceSink sink;
    return sink;
}

}  // namespace

void SetTraceFile(const std::string& path) {
    TraceSink& sink = Sink();
    std::lock_guard lock(sink.mu);
    sink.configured = true;
    sink.path = path;
}

void TraceLine(const char* format, ...) {
    char line[kTraceLineMax];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);

    const char* caret = std::strchr(line, '^');
    const char* text = caret ? caret + 1 : line;

    TraceSink& sink = Sink();
    std::lock_guard lock(sink.mu);
    sink.ensure_configured();
    if (sink.path.empty()) return;
    // Opened as the result log is: a trace named by the environment may be a FIFO
    // nobody reads (a trace line must never hold up a flash operation), or a link
    // planted to a file this user may not otherwise change. Such a line is lost.
    const unique_fd fd = OpenRegularFile(sink.path, OpenFor::kAppending);
    if (!fd) return;
    [[maybe_unused]] const ssize_t written = ::write(fd.get(), text, std::strlen(text));
}

}  // namespace zeq
