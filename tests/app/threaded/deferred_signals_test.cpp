// The signal thread's decisions, one received signal at a time, against a real write
// gate and a fake program: with nothing written a signal ends the program at once;
// while a chip is written the run is told to stop after it and the operator is told
// why; a second signal only says the write goes on; SIGTSTP stops the program once
// the chip's write has ended.
#include "app/deferred_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/program_texts.h"
#include "common/string_printf.h"
#include "ops/flash_write_gate.h"

namespace zeq {
namespace {

struct EndedNow {};  // the fake's EndNow leaves Handle as the real one leaves the process

class FakeProgram final : public SignalTarget {
  public:
    explicit FakeProgram(bool work_going_on) : work_going_on_(work_going_on) {}
    bool EndAfterWork(int signal) override {
        end_after_work.push_back(signal);
        return work_going_on_;
    }
    [[noreturn]] void EndNow() override { throw EndedNow{}; }
    void Say(const std::string& text) override { said.push_back(text); }

    std::vector<int> end_after_work;
    std::vector<std::string> said;

  private:
    const bool work_going_on_;
};

std::string Told(const char* format, const char* signal, int slot) {
    return StringPrintf(format, signal, slot);
}

TEST(DeferredSignalsTest, EachSignalActsOrWaitsForTheChipBeingWritten) {
    struct Case {
        const char* name;
        int writing_slot;  // -1: no chip is being written
        bool work_going_on;
        std::vector<int> signals;
        bool ended_now;
        std::vector<std::string> said;
        int pending;
        std::vector<int> end_after_work;
    };
    const Case cases[] = {
        {"nothing goes on: INT ends at once", -1, false, {SIGINT}, true, {}, SIGINT, {SIGINT}},
        {"a run between chips: it ends before its next controller",
         -1,
         true,
         {SIGTERM},
         false,
         {Told(kSignalRunEndingFormat, "SIGTERM", 0)},
         SIGTERM,
         {SIGTERM}},
        {"INT during a write: deferred, and said",
         2,
         true,
         {SIGINT},
         false,
         {Told(kSignalDeferredFormat, "SIGINT", 2)},
         SIGINT,
         {SIGINT}},
        {"a second signal: still writing, the first one stands",
         2,
         true,
         {SIGINT, SIGHUP},
         false,
         {Told(kSignalDeferredFormat, "SIGINT", 2), Told(kSignalStillWritingFormat, "SIGHUP", 2)},
         SIGINT,
         {SIGINT}},
        {"TSTP during a write: the stop waits",
         1,
         true,
         {SIGTSTP},
         false,
         {Told(kStopDeferredFormat, "SIGTSTP", 1)},
         0,
         {}},
        {"TSTP twice during a write: still writing",
         1,
         true,
         {SIGTSTP, SIGTSTP},
         false,
         {Told(kStopDeferredFormat, "SIGTSTP", 1), Told(kSignalStillWritingFormat, "SIGTSTP", 1)},
         0,
         {}},
        {"TERM after a deferred TSTP: the run ends after the write",
         3,
         true,
         {SIGTSTP, SIGTERM},
         false,
         {Told(kStopDeferredFormat, "SIGTSTP", 3), Told(kSignalDeferredFormat, "SIGTERM", 3)},
         SIGTERM,
         {SIGTERM}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashWriteGate gate;
        if (c.writing_slot >= 0) {
            ASSERT_TRUE(gate.Enter(c.writing_slot, {}));
        }
        FakeProgram program(c.work_going_on);
        DeferredSignals signals;
        bool ended_now = false;
        try {
            for (const int signal : c.signals) signals.Handle(signal, gate, program);
        } catch (const EndedNow&) {
            ended_now = true;
        }
        EXPECT_EQ(ended_now, c.ended_now);
        EXPECT_EQ(program.said, c.said);
        EXPECT_EQ(signals.pending(), c.pending);
        EXPECT_EQ(program.end_after_work, c.end_after_work);
        if (c.writing_slot >= 0) {
            EXPECT_EQ(gate.writing_slot(), c.writing_slot);  // the write is never cut
            signals.Tick(gate);                              // nor stopped while it lasts
            gate.Leave();
        }
        // A terminating signal closes the gate: no further chip starts.
        if (c.pending != 0) {
            EXPECT_FALSE(gate.Enter(0, {}));
        }
    }
}

// SIGTSTP while a chip is written stops the process only once the write has ended: a
// child process plays the program and the test sees when it stops.
TEST(DeferredSignalsTest, TstpDuringAWriteStopsTheProgramAfterTheWrite) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own whose parent is in this session: the stop is not discarded
        // as it would be in an orphaned group.
        ::setpgid(0, 0);
        ::close(pipe_fds[0]);
        FlashWriteGate gate;
        FakeProgram program(true);
        DeferredSignals signals;
        if (!gate.Enter(1, {})) ::_exit(2);
        signals.Handle(SIGTSTP, gate, program);
        signals.Tick(gate);  // still writing: no stop
        if (::write(pipe_fds[1], "W", 1) != 1) ::_exit(3);
        gate.Leave();
        signals.Tick(gate);  // the write has ended: stops here until continued
        if (::write(pipe_fds[1], "C", 1) != 1) ::_exit(3);
        ::_exit(program.said.size() == 1 ? 0 : 4);
    }
    ::close(pipe_fds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    // Stopped after the write ended, not before it and not after going on.
    ::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
    char seen[4] = {};
    EXPECT_EQ(::read(pipe_fds[0], seen, sizeof seen), 1);
    EXPECT_EQ(seen[0], 'W');

    ::kill(child, SIGCONT);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::fcntl(pipe_fds[0], F_SETFL, 0);
    EXPECT_EQ(::read(pipe_fds[0], seen, sizeof seen), 1);
    EXPECT_EQ(seen[0], 'C');
    ::close(pipe_fds[0]);
}

}  // namespace
}  // namespace zeq
