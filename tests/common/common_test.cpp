// The common layer: exit statuses, the polling helper on the fake clock, the trace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <stop_token>
#include <string>

#include "common/console_text.h"
#include "common/fake_clock.h"
#include "common/status.h"
#include "common/trace.h"
#include "common/wait.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace zeq;

// Each case pairs a status with the exit code the shell sees; kStatusOk is the only one in the
// list that gives 0.
TEST(ExitStatus, IsTheLowEightBitsOfTheStatus) {
    const std::pair<Status, int> cases[] = {{kStatusOk, 0},
                                            {kStatusFail, 255},
                                            {kStatusVersionMismatch, 254},
                                            {kStatusNoController, 252},
                                            {kStatusFileError, 251},
                                            {kStatusTimeout, 247},
                                            {kStatusInvalid, 246}};
    for (const auto& [status, exit_status] : cases)
        EXPECT_EQ(ExitStatusOf(status), exit_status) << status;
}

TEST(PollUntil, ReturnsReadyTimedOutOrStopped) {
    // Every read of the fake clock advances it 10 ms, so PollUntil reaches its limit through its
    // own clock reads and never waits in real time.
    FakeClock clock(/*step_per_read=*/10);
    std::stop_source never;
    int calls = 0;
    // The predicate turns true on its third call; calls == 3 shows that PollUntil stops polling as
    // soon as it is ready.
    EXPECT_EQ(PollUntil(clock, 1000, never.get_token(), [&] { return ++calls == 3; }),
              WaitResult::kReady);
    EXPECT_EQ(calls, 3);

    const uint64_t start = clock.peek_ms();
    EXPECT_EQ(PollUntil(clock, 3000, never.get_token(), [] { return false; }),
              WaitResult::kTimedOut);
    // With 10 ms added per read, the time-out may pass the 3000 ms limit by a few reads but by
    // less than 30 ms.
    const uint64_t waited = clock.peek_ms() - start;
    EXPECT_GE(waited, 3000u);
    EXPECT_LT(waited, 3030u);

    std::stop_source stop;
    stop.request_stop();
    // The stop is requested before the call, so kStopped is returned instead of polling through
    // 200000 ms of fake time.
    EXPECT_EQ(PollUntil(clock, 200000, stop.get_token(), [] { return false; }),
              WaitResult::kStopped);
}

TEST(PollUntil, SleepsBetweenPollsWhenAskedTo) {
    // A step of 0 means fake time moves only through the sleeps that PollUntil asks for, here 300
    // ms between polls.
    FakeClock clock(0);
    std::stop_source never;
    EXPECT_EQ(PollUntil(
                  clock, 1000, never.get_token(), [] { return false; }, 300),
              WaitResult::kTimedOut);
    EXPECT_EQ(clock.slept_ms(), 1200u);  // 0, 300, 600, 900 polled; 1200 is past the limit
}

TEST(TraceLine, AppendsTheTextAfterTheCaretToTheTraceFile) {
    test::TempDir dir;
    // Tracing goes to this file until SetTraceFile("") below turns it off, after which the third
    // line is dropped.
    SetTraceFile(dir.file("trace.log"));
    // Only the text after the caret reaches the file, and %08x prints in lowercase, giving " Read
    // Vendor ID 07421d42 \t".
    TraceLine("\r\n%s:%d:^ Read Vendor ID %08x \t", "CSPICtrl::SpiControllerInit", 42, 0x07421D42u);
    TraceLine("\r\n%s:%d:^ %s", "f", 1, std::string(3000, 'x').c_str());
    SetTraceFile("");
    TraceLine("\r\n%s:%d:^ dropped", "f", 2);
    const std::string text = test::ReadFileBytes(dir.file("trace.log"));
    const std::string first = " Read Vendor ID 07421d42 \t";
    ASSERT_EQ(text.substr(0, first.size()), first);
    // A line is cut at 1023 characters before the text after the caret is taken.
    const std::string second = text.substr(first.size());
    // "\r\nf:1:^" is 7 characters, so 1023 − 7 = 1016 of the 3000 'x' characters remain.
    EXPECT_EQ(second.size(), 1023u - std::string("\r\nf:1:^").size());
    EXPECT_EQ(second.find("dropped"), std::string::npos);
}

TEST(TraceLine, ATraceFifoThatNobodyReadsNeverBlocksTheCaller) {
    test::TempDir dir;
    const std::string fifo = dir.file("trace.fifo");
    // A FIFO with no reader: a plain open for writing would block until some reader opens it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    SetTraceFile(fifo);
    // TraceLine runs on another thread, so the test thread can give up after 10 seconds instead of
    // hanging.
    auto traced = std::async(std::launch::async, [] { TraceLine("\r\n%s:%d:^ lost", "f", 1); });
    const bool returned = traced.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!returned) {
        // Release the blocked writer so that the test ends either way.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        traced.wait();
        if (reader >= 0) ::close(reader);
    }
    SetTraceFile("");
    EXPECT_TRUE(returned);
}

// The trace file is named by the environment, in a folder others may write to: a
// link planted there to a file only root may change gets no trace lines.
TEST(TraceLine, ATraceFileThatIsALinkIsNotWrittenThrough) {
    test::TempDir dir;
    test::WriteFileBytes(dir.file("root-only"), "keep");
    // trace.log is made a link to root-only before tracing is pointed at that name.
    ASSERT_EQ(::symlink(dir.file("root-only").c_str(), dir.file("trace.log").c_str()), 0);
    SetTraceFile(dir.file("trace.log"));
    TraceLine("\r\n%s:%d:^ through the link", "f", 1);
    SetTraceFile("");
    // The link's target still holds only its original text.
    EXPECT_EQ(test::ReadFileBytes(dir.file("root-only")), "keep");
}

TEST(ConsoleText, EveryCrLfBecomesLfAndNothingElseChanges) {
    // "\r\r\n" becomes "\r\n" and a trailing lone CR stays, which shows that only the CR LF pair
    // is replaced.
    const std::pair<const char*, const char*> cases[] = {
        {"Version-->130115_00_02_07\r\n\r\n", "Version-->130115_00_02_07\n\n"},
        {"\r\n%s", "\n%s"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"Device Not Found !!\n", "Device Not Found !!\n"},
        {"\r\r\n", "\r\n"},  // a CR on its own stays
        {"trailing\r", "trailing\r"},
        {"\tXX\n\r", "\tXX\n\r"},
        {"", ""},
    };
    for (const auto& [text, console] : cases) EXPECT_EQ(ConsoleLineEnds(text), console) << text;
}

// WriteConsoleLine turns a trailing CR LF into one LF instead of adding a second one, and an empty
// line gives "\n"; WriteConsoleText only converts line ends and adds none.
TEST(ConsoleText, ALineIsEndedOnceWithALineFeed) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    WriteConsoleLine(out, "Please Input Version!!\r\n");
    WriteConsoleLine(out, "Begin to read SPI rom....");
    WriteConsoleLine(out, "");
    WriteConsoleText(out, "PASS!!\r\n\r\n\r\n");
    std::rewind(out);
    std::string text;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) text += static_cast<char>(c);
    EXPECT_EQ(text, "Please Input Version!!\nBegin to read SPI rom....\n\nPASS!!\n\n\n");
    std::fclose(out);
}

}  // namespace
