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
    ::dup2(fd_, STDOUT_FILENO);
    ::close(fd_);
    fd_ = -1;
    console.Text(ConsoleStream::kOut, document);
}

}  // namespace zeq
