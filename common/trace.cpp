#include "common/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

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
    if (FILE* f = std::fopen(sink.path.c_str(), "ab")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

}  // namespace zeq
