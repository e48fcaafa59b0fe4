#include "common/console_writer.h"

#include "common/string_printf.h"
#include "common/wait.h"

namespace zeq {
namespace {

constexpr const char* kDroppedFormat =
    "742xRTORVELIN: %llu console lines dropped: the console did not take them\n";

}  // namespace

ConsoleWriter::ConsoleWriter(ConsoleSink& sink, size_t queue_bytes)
    : sink_(sink), queue_bytes_(queue_bytes), thread_([this] { Run(); }) {}

ConsoleWriter::~ConsoleWriter() {
    {
        std::lock_guard lock(mu_);
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ConsoleWriter::Text(ConsoleStream stream, std::string text) {
    if (text.empty()) return;
    Queue(Entry{stream, false, 0, std::move(text)});
}

void ConsoleWriter::Progress(ConsoleStream stream, std::string text, uint32_t series) {
    if (text.empty()) return;
    Queue(Entry{stream, true, series, std::move(text)});
}

void ConsoleWriter::Queue(Entry entry) {
    {
        std::lock_guard lock(mu_);
        if (entry.progress && !queue_.empty() && queue_.back().progress &&
            queue_.back().stream == entry.stream && queue_.back().series == entry.series) {
            queued_bytes_ -= queue_.back().text.size();
            queued_bytes_ += entry.text.size();
            queue_.back().text = std::move(entry.text);
            return;  // the thread already knows there is work
        }
        if (queued_bytes_ + entry.text.size() > queue_bytes_) {
            if (!entry.progress) {
                ++dropped_;
                ++unmarked_drops_;
            }
            return;
        }
        // The first text that fits after a drop is preceded by the line that says so;
        // that line is not held to the bound, so no drop goes unsaid.
        if (unmarked_drops_ != 0) {
            std::string mark =
                StringPrintf(kDroppedFormat, static_cast<unsigned long long>(unmarked_drops_));
            queued_bytes_ += mark.size();
            queue_.push_back(Entry{ConsoleStream::kErr, false, 0, std::move(mark)});
            unmarked_drops_ = 0;
        }
        queued_bytes_ += entry.text.size();
        queue_.push_back(std::move(entry));
    }
    changed_.notify_all();
}

bool ConsoleWriter::Flush(Clock& clock, uint32_t limit_ms) {
    const auto written = [this] {
        std::lock_guard lock(mu_);
        return queue_.empty() && !writing_;
    };
    return PollUntil(clock, limit_ms, {}, written, 2) == WaitResult::kReady;
}

uint64_t ConsoleWriter::dropped() const {
    std::lock_guard lock(mu_);
    return dropped_;
}

void ConsoleWriter::Run() {
    std::unique_lock lock(mu_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) return;  // closing, and everything written
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        queued_bytes_ -= entry.text.size();
        writing_ = true;
        lock.unlock();
        sink_.Write(entry.stream, entry.text);
        lock.lock();
        writing_ = false;
    }
}

}  // namespace zeq
