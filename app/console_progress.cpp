#include "app/console_progress.h"

#include <unistd.h>

#include <string>

#include "common/string_printf.h"

namespace zeq {
namespace {

// Every line has the same width, so a rewrite covers the one before it.
constexpr const char* kProgressFormat = "\rdev %d: %-11.*s %3u%%";

}  // namespace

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
    out_.Progress(ConsoleStream::kErr,
                  StringPrintf(kProgressFormat, slot, static_cast<int>(name.size()), name.data(), percent), series);
    open_slot_ = slot;
}

void ConsoleProgress::OperationEnded(int slot) {
    if (!shown_) return;
    std::lock_guard lock(mutex_);
    if (open_slot_ != slot) return;
    out_.Text(ConsoleStream::kErr, "\n");
    open_slot_ = -1;
}

bool ShowsConsoleProgress(bool silent) { return !silent && ::isatty(STDERR_FILENO) == 1; }

}  // namespace zeq
