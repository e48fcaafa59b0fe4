// The program's standard output and error, written by a thread of their own. A
// terminal that stops taking output (Ctrl-S, an ssh link that stalls once the pty's
// buffer is full) or a pipe nobody reads blocks that thread, never the thread that
// has something to say: a worker in the middle of a chip's erase, program and verify
// must run to its end whatever the console does.
//
// Texts are kept and written in the order they were given, up to a bound on what
// waits unwritten; past it a text is dropped, and a line saying how many were
// dropped comes before the next text once there is room again. A progress text (a
// line rewritten in place) replaces the one of its series before it while that one
// still waits: only the latest matters.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/clock.h"

namespace zeq {

enum class ConsoleStream : uint8_t { kOut, kErr };

// Where the writer's thread puts the texts; it may block as long as it likes.
class ConsoleSink {
  public:
    virtual void Write(ConsoleStream stream, std::string_view text) = 0;

  protected:
    ~ConsoleSink() = default;
};

class ConsoleWriter {
  public:
    // Far more than a run ever says (a few kilobytes), so nothing is dropped unless
    // the console has stopped taking output.
    static constexpr size_t kDefaultQueueBytes = 256 * 1024;

    explicit ConsoleWriter(ConsoleSink& sink, size_t queue_bytes = kDefaultQueueBytes);
    // Writes what is queued, then ends the thread: waits for the sink, however long.
    ~ConsoleWriter();
    ConsoleWriter(const ConsoleWriter&) = delete;
    ConsoleWriter& operator=(const ConsoleWriter&) = delete;

    // Queued behind everything given before; never waits for the sink.
    void Text(ConsoleStream stream, std::string text);
    // Replaces the last text queued if that is a progress text of the same `stream` and
    // `series` (one step of one controller, say) not yet being written; otherwise queued
    // like Text. Dropped unmarked when the queue is full.
    void Progress(ConsoleStream stream, std::string text, uint32_t series = 0);

    // Waits until everything given so far is written, at most `limit_ms` on `clock`.
    // False when the sink has not taken it all by then.
    bool Flush(Clock& clock, uint32_t limit_ms);

    // Texts dropped so far because the queue was full (progress texts not counted).
    uint64_t dropped() const;

  private:
    struct Entry {
        ConsoleStream stream;
        bool progress;
        uint32_t series;
        std::string text;
    };

    void Queue(Entry entry);
    void Run();

    ConsoleSink& sink_;
    const size_t queue_bytes_;
    mutable std::mutex mu_;
    std::condition_variable changed_;
    std::deque<Entry> queue_;
    size_t queued_bytes_ = 0;
    bool writing_ = false;
    bool closing_ = false;
    uint64_t dropped_ = 0;
    uint64_t unmarked_drops_ = 0;  // drops not yet said in a line
    std::thread thread_;           // last: starts once the members above exist
};

}  // namespace zeq
