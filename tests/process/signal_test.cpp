// Signals sent to an automatic run while a chip is written, under the tool's real
// name in a PID namespace of its own (a shell as PID 1; `set -m` so that its
// background job does not start with SIGINT and SIGQUIT ignored). A chip being
// written is finished, no further controller starts, the result log is kept, and the
// program then ends by the signal it was sent.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/process/update_rehearsal.h"

namespace {

using zeq::test::ToolResult;
using zeq::test::UpdateRehearsal;

constexpr int kSignalControllers = 2;

class Signals : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(rig_.ready()); }
    std::string Text(const std::string& name) const { return rig_.Text(name); }
    std::string Flashes() const { return rig_.Flashes(); }
    std::string LogText() { return rig_.folder().RunInOwnPidNamespace("cat ./*.log").out; }

    UpdateRehearsal rig_{kSignalControllers, "datasheet", 256};
    zeq::test::ToolFolder* folder_ = &rig_.folder();
};

struct SignalCase {
    const char* name;
    int signal;
    bool second;  // the same signal again 0.5 s later
};

class DeferredWhileWriting : public Signals, public testing::WithParamInterface<SignalCase> {};

TEST_P(DeferredWhileWriting, FinishesTheChipKeepsTheLogAndEndsByTheSignal) {
    const SignalCase& c = GetParam();
    const std::string sig = std::to_string(c.signal);
    const ToolResult r = folder_->RunInOwnPidNamespace(R"(
        set -m; ulimit -c 0
        "$1" /A </dev/null >run.out 2>run.err & run=$!
        # The signal comes once the first chip has been erased: its write has begun.
        for i in $(seq 1 3000); do cmp -s "$ZEQIO_SIM/flash0.bin" old.bin || break; sleep 0.01; done
        kill -)" + sig + R"( $run
        )" + (c.second ? "sleep 0.5; kill -" + sig + " $run" : std::string()) +
                                                       R"(
        wait $run; echo $? >run.status
    )");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(Text("run.status"), std::to_string(128 + c.signal) + "\n") << Text("run.err");
    // The chip being written was finished; no further controller was started.
    EXPECT_EQ(Flashes(), "new old") << Text("run.err");
    const std::string err = Text("run.err");
    const std::string name = std::string("SIG") + sigabbrev_np(c.signal);
    EXPECT_NE(
        err.find(name +
                 " received: the flash of controller 0 is being written; the run stops once it has "
                 "been written and verified"),
        std::string::npos)
        << err;
    // The log holds the run's rows: the controller done passed, the others did not.
    const std::string log = LogText();
    EXPECT_NE(log.find("\t0\t130115_00_02_07\t1\t0\t0\t2A00\t1D42\t \t \tPASS\t"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\t1\t130115_00_02_07\t2\t0\t0\t2A01\t1D42\t \t \tFAIL\t"),
              std::string::npos)
        << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeferredWhileWriting,
    testing::Values(SignalCase{"Int", SIGINT, false}, SignalCase{"Term", SIGTERM, false},
                    SignalCase{"Hup", SIGHUP, false}, SignalCase{"Quit", SIGQUIT, false},
                    SignalCase{"IntTwice", SIGINT, true}, SignalCase{"TermTwice", SIGTERM, true}),
    [](const testing::TestParamInfo<SignalCase>& p) { return std::string(p.param.name); });

// In the windows a terminating signal is the close box without its question: the
// chip being written is finished, and the program then ends by the signal.
TEST_F(Signals, InTheWindowsASignalEndsTheProgramAsTheCloseBoxDoesAfterTheWrite) {
    folder_->ShowWindowsOffscreen();
    const ToolResult r = folder_->RunInOwnPidNamespace(R"(
        set -m
        "$1" /A </dev/null >run.out 2>run.err & run=$!
        for i in $(seq 1 3000); do cmp -s "$ZEQIO_SIM/flash0.bin" old.bin || break; sleep 0.01; done
        kill -TERM $run
        wait $run; echo $? >run.status
    )");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(Text("run.status"), "143\n") << Text("run.err");
    EXPECT_EQ(Flashes(), "new old") << Text("run.err");
    EXPECT_NE(Text("run.err").find("SIGTERM received: the flash of controller 0 is being written"),
              std::string::npos)
        << Text("run.err");
}

// Ctrl-Z while a chip is written stops the program only once that chip is whole;
// continued, the run goes on and updates every controller.
TEST_F(Signals, AStopWaitsForTheChipAndTheRunGoesOnWhenContinued) {
    const ToolResult r = folder_->RunInOwnPidNamespace(R"(
        set -m
        "$1" /A </dev/null >run.out 2>run.err & run=$!
        for i in $(seq 1 3000); do cmp -s "$ZEQIO_SIM/flash0.bin" old.bin || break; sleep 0.01; done
        kill -TSTP $run
        for i in $(seq 1 3000); do s=$(cut -d' ' -f3 /proc/$run/stat); [ "$s" = T ] && break; sleep 0.01; done
        cmp -s "$ZEQIO_SIM/flash0.bin" new.bin && echo whole >at-stop || echo torn >at-stop
        cmp -s "$ZEQIO_SIM/flash1.bin" old.bin && echo old >>at-stop || echo started >>at-stop
        kill -CONT $run
        # The shell may still report the stop it saw; the run itself goes on.
        while wait $run; st=$?; [ $st = 148 ] && kill -0 $run 2>/dev/null; do kill -CONT $run; done
        echo $st >run.status
    )");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(Text("at-stop"), "whole\nold\n") << Text("run.err");
    EXPECT_EQ(Text("run.status"), "0\n") << Text("run.err");
    EXPECT_EQ(Flashes(), "new new");
}

// With no chip being written a signal acts at once: a run that waits in its start-up
// for another copy ends by it straight away.
TEST_F(Signals, WithNoChipBeingWrittenActsAtOnce) {
    const ToolResult r = folder_->RunInOwnPidNamespace(R"(
        set -m
        ZEQ_TRACE=idle.trace "$1" /S </dev/null >idle.out 2>idle.err & idle=$!
        for i in $(seq 1 3000); do [ -s idle.trace ] && break; sleep 0.01; done
        kill -TERM $idle
        wait $idle; echo $? >idle.status
    )");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(Text("idle.status"), "143\n") << Text("idle.err");
    EXPECT_EQ(Flashes(), "old old");
}

}  // namespace
