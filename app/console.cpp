#include "app/console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "common/console_text.h"

namespace zeq {

void AttachConsoleOutput() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

int SetStandardOutputAsideForJson() {
    const int kept = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (kept < 0) return -1;
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    return kept;
}

void DetachConsole() {
    std::fflush(stdout);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) return;
    ::dup2(null_fd, STDOUT_FILENO);
    ::close(null_fd);
}

void ConsolePrint(std::FILE* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.pop_back();
        WriteConsoleText(out, text);
    }
    va_end(again);
}

}  // namespace zeq
