#include "app/console_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "common/string_printf.h"

namespace zeq {
namespace {

// Every line has the same width, so a rewrite covers the one before it.
constexpr const char* kProgressFormat = "\rdev %d: %-11.*s %3u%%";
constexpr const char* kNarrowFormat = "\r%d: %-11.*s %3u%%";
constexpr const char* kNarrowestFormat = "\r%d: %.*s%s%3u%%";
// Erases what a wider line before a resize left to the right.
constexpr const char* kEraseToLineEnd = "\x1b[K";

}  // namespace

std::string ProgressLine(int slot, std::string_view step, unsigned percent, int columns) {
    const int name_size = static_cast<int>(step.size());
    std::string line = StringPrintf(kProgressFormat, slot, name_size, step.data(), percent);
    // The '\r' takes no column.
    const size_t fits = columns > 1 ? static_cast<size_t>(columns - 1) + 1 : 0;
    if (columns <= 0 || line.size() <= fits) return line;
    line = StringPrintf(kNarrowFormat, slot, name_size, step.data(), percent);
    if (line.size() <= fits) return line;
    const std::string bare = StringPrintf(kNarrowestFormat, slot, 0, "", "", percent);
    const int room = static_cast<int>(fits) - static_cast<int>(bare.size()) - 1;  // less the blank
    if (room > 0)
        return StringPrintf(kNarrowestFormat, slot, std::min(room, name_size), step.data(), " ",
                            percent);
    return bare.substr(0, std::max<size_t>(fits, 1));
}

int ConsoleProgress::StandardErrorColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

void ConsoleProgress::StepProgress(int slot, FlashStep step, uint32_t done, uint32_t total) {
    if (!shown_) return;
    const std::string_view name = FlashStepName(step);
    const auto percent = static_cast<unsigned>(total == 0 ? 100 : uint64_t{done} * 100 / total);
    std::lock_guard lock(mutex_);
    // Operations never overlap on one machine; should one still begin while another's
    // line is open, that line is ended rather than overwritten.
    if (open_slot_ >= 0 && open_slot_ != slot) out_.Text(ConsoleStream::kErr, "\n");
    // A rewrite replaces one still waiting for the console only within its step, so
    // each step's last state is shown.
    const auto series = static_cast<uint32_t>(slot) * 8 + static_cast<uint32_t>(step);
    const int columns = columns_ ? columns_() : 0;
    std::string line = ProgressLine(slot, name, percent, columns);
    if (last_columns_ >= 0 && columns != last_columns_) line += kEraseToLineEnd;
    last_columns_ = columns;
    out_.Progress(ConsoleStream::kErr, std::move(line), series);
    open_slot_ = slot;
}

void ConsoleProgress::OperationEnded(int slot) {
    if (!shown_) return;
    std::lock_guard lock(mutex_);
    if (open_slot_ != slot) return;
    out_.Text(ConsoleStream::kErr, "\n");
    open_slot_ = -1;
}

bool ShowsConsoleProgress(bool silent) {
    return !silent && ::isatty(STDERR_FILENO) == 1;
}

}  // namespace zeq
