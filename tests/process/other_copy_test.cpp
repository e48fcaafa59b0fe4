// The start-up rule between copies of the tool under its real name, each test in a
// PID namespace of its own so that the copies see only each other: the starting
// copy ends the one running, but never while that one works on a flash.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/process/update_rehearsal.h"

namespace {

using zeq::test::ReadFileBytes;
using zeq::test::ToolResult;
using zeq::test::UpdateRehearsal;

class OtherCopy : public testing::Test {
  protected:
    void Use(const char* timing) {
        rig_ = std::make_unique<UpdateRehearsal>(2, timing);
        ASSERT_TRUE(rig_->ready());
        folder_ = &rig_->folder();
        new_ = rig_->new_flash();
    }
    std::string FlashFile(int i) const { return rig_->FlashFile(i); }
    std::string Text(const std::string& name) const { return rig_->Text(name); }

    std::unique_ptr<UpdateRehearsal> rig_;
    zeq::test::ToolFolder* folder_ = nullptr;
    std::string new_;
};

// A copy started while a run writes its flashes waits for the whole run, its last
// flash and its result log included, and says so; the run is never cut.
TEST_F(OtherCopy, StartedWhileTheFirstWritesWaitsForItsWholeRunAndLog) {
    Use("datasheet");
    const ToolResult r = folder_->RunInOwnPidNamespace(R"(
        "$1" /A </dev/null >first.out 2>first.err & first=$!
        # The second copy starts once the first has begun to change the last flash.
        for i in $(seq 1 3000); do cmp -s "$ZEQIO_SIM/flash1.bin" old.bin || break; sleep 0.01; done
        "$1" /D </dev/null >second.out 2>second.err; echo $? >second.status
        wait $first; echo $? >first.status
    )");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(Text("second.status"), "0\n") << Text("second.err");
    EXPECT_EQ(Text("first.status"), "0\n") << Text("first.err");
    EXPECT_NE(Text("second.err").find("is working on the flashes; waiting up to 210 seconds"),
              std::string::npos)
        << Text("second.err");
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(ReadFileBytes(FlashFile(i)) == new_) << i;
    EXPECT_EQ(folder_->LogFiles(), 1);
    EXPECT_NE(Text("second.out")
                  .find("Target Host[1] > Bus:0x02 Device:0x00 Function:0x00\n"
                        "SSID-->2A01 / SVID-->1D42\nVersion-->130115_00_02_08\n"),
              std::string::npos)
        << Text("second.out");
}

// Copies started together follow the start-up rule whichever of them starts first:
// exactly one carries on and ends the others (137), or a copy that found another
// already inside its run waited for that whole run (saying so) and then carried on.
// So every copy ends 0 or 137, at least one ends 0, and when more than one ends 0 all
// of them but one had waited.
// Each word in `copies` is a copy's exit status with "w" appended when it waited.
void ExpectTheStartUpRule(const std::string& copies) {
    std::istringstream words(copies);
    int count = 0, carried_on = 0, carried_on_without_waiting = 0;
    for (std::string w; words >> w; ++count) {
        const bool waited = w.ends_with('w');
        const std::string status = waited ? w.substr(0, w.size() - 1) : w;
        EXPECT_TRUE(status == "0" || status == "137") << copies;
        if (status == "0") {
            ++carried_on;
            carried_on_without_waiting += waited ? 0 : 1;
        }
    }
    EXPECT_GE(count, 2) << copies;
    EXPECT_GE(carried_on, 1) << copies;
    // One that carried on alone may have waited a moment for the other's start-up.
    if (carried_on > 1) {
        EXPECT_LE(carried_on_without_waiting, 1) << copies;
    }
}

// The shell function that prints a copy's status word: `word STATUS ERR-FILE`.
constexpr const char* kStatusWord = R"(
    word() { if grep -q "is working on the flashes; waiting up to" "$2"; then echo "$1w"; else echo "$1"; fi; }
)";

TEST_F(OtherCopy, OfThreeStartedTogetherOneCarriesOnOrWaitedForAWholeRun) {
    Use("instant");
    const ToolResult r = folder_->RunInOwnPidNamespace(std::string(kStatusWord) + R"sh(
        "$1" /A </dev/null >a.out 2>a.err & a=$!
        "$1" /A </dev/null >b.out 2>b.err & b=$!
        "$1" /A </dev/null >c.out 2>c.err & c=$!
        wait $a; sa=$?; wait $b; sb=$?; wait $c; sc=$?
        echo "$(word $sa a.err) $(word $sb b.err) $(word $sc c.err)" >statuses
    )sh");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    ExpectTheStartUpRule(Text("statuses"));
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(ReadFileBytes(FlashFile(i)) == new_) << i;
}

TEST_F(OtherCopy, OfTwoStartedTogetherOneCarriesOnOrWaitedForAWholeRun) {
    Use("instant");
    const ToolResult r = folder_->RunInOwnPidNamespace(std::string(kStatusWord) + R"sh(
        for round in 1 2 3; do
            cp old.bin "$ZEQIO_SIM/flash0.bin"; cp old.bin "$ZEQIO_SIM/flash1.bin"
            "$1" /A </dev/null >a.out 2>a.err & a=$!
            "$1" /A </dev/null >b.out 2>b.err & b=$!
            wait $a; sa=$?; wait $b; sb=$?
            cmp -s "$ZEQIO_SIM/flash0.bin" new.bin && cmp -s "$ZEQIO_SIM/flash1.bin" new.bin && f=new || f=other
            echo "$f $(word $sa a.err) $(word $sb b.err)" >>rounds
        done
    )sh");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    std::istringstream rounds(Text("rounds"));
    int count = 0;
    for (std::string line; std::getline(rounds, line); ++count) {
        EXPECT_TRUE(line.starts_with("new ")) << line;
        ExpectTheStartUpRule(line.substr(line.find(' ') + 1));
    }
    EXPECT_EQ(count, 3);
}

TEST_F(OtherCopy, AStartingCopyEndsAnIdleOneAndCarriesOn) {
    Use("instant");
    const ToolResult r = folder_->RunInOwnPidNamespace(R"(
        # The first waits, invisible, until ended. Its trace begins with the bus scan,
        # which follows its own start-up rule: from then on it is the idle one.
        ZEQ_TRACE=first.trace "$1" /S </dev/null >first.out 2>first.err & first=$!
        for i in $(seq 1 3000); do [ -s first.trace ] && break; sleep 0.01; done
        "$1" /D </dev/null >second.out 2>second.err; echo $? >second.status
        wait $first; echo $? >first.status
    )");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(Text("first.status"), "137\n");
    // The ended copy says why before it ends, naming the copy that ended it.
    EXPECT_NE(Text("first.err")
                  .find("ended by a new copy of the program starting on this machine (process "),
              std::string::npos)
        << Text("first.err");
    EXPECT_EQ(Text("second.status"), "0\n");
    EXPECT_NE(Text("second.out").find("Target Host[0]"), std::string::npos);
    EXPECT_EQ(Text("second.err").find("waiting"),
              std::string::npos);  // an idle copy is ended at once
}

// A copy that waits at start-up for another's run is ended by a signal at once, by
// that signal; with "--json" an automatic run still gives its report: no controller.
TEST_F(OtherCopy, ASignalEndsACopyWaitingForAnothersRunAtOnceWithItsReport) {
    Use("datasheet");
    const ToolResult r = folder_->RunInOwnPidNamespace(R"(
        "$1" /A </dev/null >first.out 2>first.err & first=$!
        for i in $(seq 1 3000); do cmp -s "$ZEQIO_SIM/flash0.bin" old.bin || break; sleep 0.01; done
        "$1" --json /A </dev/null >second.out 2>second.err & second=$!
        for i in $(seq 1 3000); do grep -q "waiting up to" second.err && break; sleep 0.01; done
        kill -TERM $second
        wait $second; echo $? >second.status
        wait $first; echo $? >first.status
    )");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(Text("second.status"), "143\n") << Text("second.err");
    EXPECT_EQ(Text("second.out"), "{\"controllers\":[],\"exit_status\":143}\n")
        << Text("second.err");
    EXPECT_EQ(Text("first.status"), "0\n") << Text("first.err");
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(ReadFileBytes(FlashFile(i)) == new_) << i;
}

}  // namespace
