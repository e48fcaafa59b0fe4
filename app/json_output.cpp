#include "app/json_output.h"

#include <unistd.h>

#include "app/console.h"
#include "common/clock.h"

namespace zeq {
namespace {

constexpr uint32_t kConsoleFlushLimitMs = 2000;

}  // namespace

void JsonOutput::SetAside() {
    fd_ = SetStandardOutputAsideForJson();
}

void JsonOutput::Write(ConsoleWriter& console, const std::string& document) {
    if (fd_ < 0) return;
    if (!console.Flush(SystemClock(), kConsoleFlushLimitMs)) return;
    const int fd = fd_.exchange(-1);  // once
    if (fd < 0) return;
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    console.Text(ConsoleStream::kOut, document);
}

}  // namespace zeq
