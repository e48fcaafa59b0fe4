// The console writer: whoever says something never waits for the console, whatever
// the sink does; texts come out in order, progress rewrites that pile up come out as
// the latest one, and a full queue drops texts and says so.
#include "common/console_writer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "common/console_writer_streams.h"
#include "common/fake_clock.h"
#include "tests/support/bounded_call.h"

namespace zeq {
namespace {

// Records what it is given; while held, a write waits until the test lets it go
// (a terminal stopped by Ctrl-S, for as long as the test likes).
class HeldSink final : public ConsoleSink {
  public:
    void Write(ConsoleStream stream, std::string_view text) override {
        std::unique_lock lock(mu_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        written_.push_back(std::string(stream == ConsoleStream::kOut ? "out:" : "err:") +
                           std::string(text));
    }
    void Hold() {
        std::lock_guard lock(mu_);
        held_ = true;
    }
    void Release() {
        {
            std::lock_guard lock(mu_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Waits until a write has begun (and is held).
    void AwaitWrite() {
        std::unique_lock lock(mu_);
        changed_.wait(lock, [this] { return entered_ > 0; });
    }
    std::vector<std::string> written() {
        std::lock_guard lock(mu_);
        return written_;
    }

  private:
    std::mutex mu_;
    std::condition_variable changed_;
    bool held_ = false;
    int entered_ = 0;
    std::vector<std::string> written_;
};

// The sink is stuck in the first text; `play` then speaks into the writer.
std::vector<std::string> WrittenAfterAStall(size_t queue_bytes, void (*play)(ConsoleWriter&),
                                            uint64_t* dropped = nullptr) {
    HeldSink sink;
    sink.Hold();
    std::vector<std::string> written;
    {
        ConsoleWriter writer(sink, queue_bytes);
        writer.Text(ConsoleStream::kErr, "first\n");
        sink.AwaitWrite();
        play(writer);
        sink.Release();
        EXPECT_TRUE(writer.Flush(SystemClock(), 60'000));
        if (dropped != nullptr) *dropped = writer.dropped();
    }
    return sink.written();
}

TEST(ConsoleWriter, ASinkThatNeverReturnsDoesNotHoldTheSpeaker) {
    // In a child: a speaker that blocked would hang there, and the backstop fails it.
    // The child ends with _exit, never destroying the writer its sink holds forever.
    const auto said = test::RunInChildWithin(60'000, [] {
        auto* sink = new HeldSink;
        sink->Hold();
        auto* writer = new ConsoleWriter(*sink, 4096);
        writer->Text(ConsoleStream::kErr, "stuck\n");
        sink->AwaitWrite();
        for (int i = 0; i < 10'000; ++i) {
            writer->Progress(ConsoleStream::kErr, "\rdev 0: program " + std::to_string(i % 100));
            writer->Text(ConsoleStream::kErr, "line " + std::to_string(i) + "\n");
        }
        FakeClock clock(10);
        const bool flushed = writer->Flush(clock, 2000);
        return std::string(flushed ? "flushed" : "not flushed") +
               (writer->dropped() > 0 ? ", dropped" : "");
    });
    ASSERT_TRUE(said.has_value()) << "a speaker waited for a sink that never returns";
    EXPECT_EQ(*said, "not flushed, dropped");
}

TEST(ConsoleWriter, TextsKeepTheirOrderAndProgressKeepsOnlyItsLatest) {
    const auto written =
        WrittenAfterAStall(ConsoleWriter::kDefaultQueueBytes, [](ConsoleWriter& w) {
            w.Text(ConsoleStream::kErr, "a\n");
            w.Progress(ConsoleStream::kErr, "\r1%");
            w.Progress(ConsoleStream::kErr, "\r2%");
            w.Progress(ConsoleStream::kErr, "\r3%");
            w.Text(ConsoleStream::kErr, "\n");
            w.Text(ConsoleStream::kOut, "b\n");
            w.Progress(ConsoleStream::kErr, "\r4%");
            w.Progress(ConsoleStream::kOut, "\r5%");  // another stream's: no rewrite of the last
            w.Progress(ConsoleStream::kOut, "\rverify 0%", 1);  // another series
            w.Progress(ConsoleStream::kOut, "\rverify 9%", 1);
            w.Text(ConsoleStream::kErr, "");  // nothing to write
        });
    EXPECT_EQ(written,
              (std::vector<std::string>{"err:first\n", "err:a\n", "err:\r3%", "err:\n", "out:b\n",
                                        "err:\r4%", "out:\r5%", "out:\rverify 9%"}));
}

TEST(ConsoleWriter, AFullQueueDropsTextsAndSaysHowManyOnceThereIsRoom) {
    uint64_t dropped = 0;
    const auto written = WrittenAfterAStall(
        16,
        [](ConsoleWriter& w) {
            w.Text(ConsoleStream::kErr, "0123456789\n");      // 11 bytes: fits
            w.Text(ConsoleStream::kErr, "dropped one\n");     // past 16 bytes
            w.Progress(ConsoleStream::kErr, "\rdev 0: 50%");  // dropped unsaid
            w.Text(ConsoleStream::kOut, "dropped two\n");
        },
        &dropped);
    EXPECT_EQ(dropped, 2u);
    // The mark comes with the next text that fits.
    EXPECT_EQ(written, (std::vector<std::string>{"err:first\n", "err:0123456789\n"}));

    HeldSink sink;
    {
        ConsoleWriter writer(sink, 8);
        sink.Hold();
        writer.Text(ConsoleStream::kErr, "held\n");
        sink.AwaitWrite();
        writer.Text(ConsoleStream::kErr, "kept\n");
        writer.Text(ConsoleStream::kErr, "lost\n");
        sink.Release();
        ASSERT_TRUE(writer.Flush(SystemClock(), 60'000));
        writer.Text(ConsoleStream::kErr, "after\n");
    }
    EXPECT_EQ(sink.written(),
              (std::vector<std::string>{
                  "err:held\n", "err:kept\n",
                  "err:742xRTORVELIN: 1 console lines dropped: the console did not take them\n",
                  "err:after\n"}));
}

TEST(ConsoleWriter, FlushGivesUpAtItsLimitWhileTheSinkIsStuck) {
    HeldSink sink;
    sink.Hold();
    ConsoleWriter writer(sink);
    writer.Text(ConsoleStream::kErr, "stuck\n");
    sink.AwaitWrite();
    FakeClock clock(50);
    EXPECT_FALSE(writer.Flush(clock, 2000));
    sink.Release();
    EXPECT_TRUE(writer.Flush(SystemClock(), 60'000));
}

// The stdio and iostream faces queue into the same order as the writer's own texts.
TEST(ConsoleWriter, StdioAndStreamWritesJoinTheQueueInOrder) {
    const auto written =
        WrittenAfterAStall(ConsoleWriter::kDefaultQueueBytes, [](ConsoleWriter& w) {
            UniqueFile err = OpenConsoleWriterFile(w, ConsoleStream::kErr);
            ASSERT_NE(err, nullptr);
            ConsoleWriterStream out(w, ConsoleStream::kOut);
            std::fprintf(err.get(), "box %d\n", 1);
            out << "SPI time-out " << 7 << std::flush;
            w.Text(ConsoleStream::kErr, "line\n");
            std::fputs("box 2\n", err.get());
        });
    EXPECT_EQ(written, (std::vector<std::string>{"err:first\n", "err:box 1\n", "out:SPI time-out 7",
                                                 "err:line\n", "err:box 2\n"}));
}

}  // namespace
}  // namespace zeq
