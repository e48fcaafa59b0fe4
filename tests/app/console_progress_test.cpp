// The progress line on a terminal: rewritten in place with the step and its
// percentage, ended when the controller's operation ends; nothing at all when
// standard error is no terminal (or the run is silent).
#include "app/console_progress.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace zeq {
namespace {

class StandardError final : public ConsoleSink {
  public:
    void Write(ConsoleStream stream, std::string_view text) override {
        std::lock_guard lock(mu_);
        if (stream == ConsoleStream::kErr) text_ += text;
    }
    std::string text() {
        std::lock_guard lock(mu_);
        return text_;
    }

  private:
    std::mutex mu_;
    std::string text_;
};

// Each report is written before the next is made, so that none is replaced by the
// next one while it waits (the console writer's own tests cover that).
class Reports {
  public:
    Reports(ConsoleWriter& writer, bool shown) : writer_(writer), progress_(writer, shown) {}
    void Step(int slot, FlashStep step, uint32_t done, uint32_t total) {
        progress_.StepProgress(slot, step, done, total);
        EXPECT_TRUE(writer_.Flush(SystemClock(), 60'000));
    }
    void Ended(int slot) {
        progress_.OperationEnded(slot);
        EXPECT_TRUE(writer_.Flush(SystemClock(), 60'000));
    }

  private:
    ConsoleWriter& writer_;
    ConsoleProgress progress_;
};

std::string Written(bool shown, void (*play)(Reports&)) {
    StandardError sink;
    ConsoleWriter writer(sink);
    Reports reports(writer, shown);
    play(reports);
    return sink.text();
}

void TwoControllers(Reports& p) {
    p.Step(0, FlashStep::kErase, 0, 1);
    p.Step(0, FlashStep::kErase, 1, 1);
    p.Step(0, FlashStep::kBlankCheck, 0, 26624);
    p.Step(0, FlashStep::kProgram, 11182, 26624);
    p.Step(0, FlashStep::kVerify, 26624, 26624);
    p.Ended(0);
    p.Ended(0);  // nothing open: nothing more
    p.Step(1, FlashStep::kVerify, 0, 100);
    p.Ended(1);
    p.Ended(3);  // an operation that reported no step leaves no line
}

TEST(ConsoleProgress, OnATerminalOneLineAControllerRewrittenInPlace) {
    EXPECT_EQ(Written(true, TwoControllers),
              "\rdev 0: erase         0%"
              "\rdev 0: erase       100%"
              "\rdev 0: blank check   0%"
              "\rdev 0: program      41%"
              "\rdev 0: verify      100%\n"
              "\rdev 1: verify        0%\n");
}

TEST(ConsoleProgress, NotATerminalNothingIsWritten) {
    EXPECT_EQ(Written(false, TwoControllers), "");
}

TEST(ConsoleProgress, AnotherControllersLineNeverOverwritesAnOpenOne) {
    EXPECT_EQ(Written(true,
                      [](Reports& p) {
                          p.Step(0, FlashStep::kProgram, 0, 10);
                          p.Step(1, FlashStep::kErase, 0, 1);
                          p.Ended(0);  // not the open line
                          p.Ended(1);
                      }),
              "\rdev 0: program       0%\n\rdev 1: erase         0%\n");
}

// However many rewrites the writer replaces on the way, the line ends as the last
// report left it, and ended.
TEST(ConsoleProgress, ManyRewritesEndWithTheLatestAndTheLineEnd) {
    StandardError sink;
    ConsoleWriter writer(sink);
    ConsoleProgress progress(writer, true);
    for (uint32_t done = 0; done <= 100; ++done)
        progress.StepProgress(2, FlashStep::kProgram, done, 100);
    progress.OperationEnded(2);
    ASSERT_TRUE(writer.Flush(SystemClock(), 60'000));
    const std::string text = sink.text();
    EXPECT_EQ(text.substr(text.size() > 25 ? text.size() - 25 : 0), "\rdev 2: program     100%\n");
}

}  // namespace
}  // namespace zeq

namespace zeq {
namespace {

// The line never reaches the terminal's last column, whatever its width, and keeps
// its percentage; a resize between two rewrites is followed (and what a wider line
// left is erased).
TEST(ConsoleProgress, TheLineFitsTheTerminalAndFollowsAResize) {
    struct Case {
        int columns;
        const char* line;
    };
    const Case cases[] = {
        {0, "\rdev 0: program      42%"},  // width not known
        {80, "\rdev 0: program      42%"},
        {24, "\rdev 0: program      42%"},
        {23, "\r0: program      42%"},
        {22, "\r0: program      42%"},
        {20, "\r0: program      42%"},
        {19, "\r0: program  42%"},
        {15, "\r0: progra  42%"},
        {10, "\r0: p  42%"},
        {8, "\r0:  42%"},
        {5, "\r0:  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        const std::string line = ProgressLine(0, "program", 42, c.columns);
        EXPECT_EQ(line, c.line);
        if (c.columns > 0) {
            EXPECT_LT(static_cast<int>(line.size()) - 1, c.columns);
        }
    }

    StandardError sink;
    ConsoleWriter writer(sink);
    int columns = 20;
    ConsoleProgress progress(writer, true, [&] { return columns; });
    progress.StepProgress(0, FlashStep::kProgram, 1, 2);
    ASSERT_TRUE(writer.Flush(SystemClock(), 60'000));
    columns = 80;
    progress.StepProgress(0, FlashStep::kProgram, 2, 2);
    ASSERT_TRUE(writer.Flush(SystemClock(), 60'000));
    progress.OperationEnded(0);
    ASSERT_TRUE(writer.Flush(SystemClock(), 60'000));
    EXPECT_EQ(sink.text(), "\r0: program      50%\rdev 0: program     100%\x1b[K\n");
}

}  // namespace
}  // namespace zeq
