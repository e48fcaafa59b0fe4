// Exit statuses a script can trust: a machine that cannot be loaded ends 252 naming
// it (before the lock, which lives in the machine's folder, is looked at); a memory
// limit ends the run 0 or 248 with a line, never an abort or a silent 255; a lock
// held by a process that is no copy of the tool is named at once.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/process/tool_run.h"
#include "tests/process/update_rehearsal.h"

namespace {

using zeq::test::ToolResult;
using zeq::test::UpdateRehearsal;

struct MachineCase {
    const char* name;
    const char* sim;    // ZEQIO_SIM, "%s" standing for the real machine's folder
    const char* named;  // what the library's line names
};

class AMistypedMachine : public testing::TestWithParam<MachineCase> {};

TEST_P(AMistypedMachine, Ends252NamingItAndNeverTalksOfTheLock) {
    const MachineCase& c = GetParam();
    UpdateRehearsal rig(1, "instant");
    ASSERT_TRUE(rig.ready());
    const std::string machine = rig.folder().machine_dir();
    std::string sim = c.sim;
    if (const size_t at = sim.find("%s"); at != std::string::npos) sim.replace(at, 2, machine);
    for (const char* job : {"/D", "/A", "/T XX"}) {
        const ToolResult r = rig.folder().RunInOwnPidNamespace(
            "ZEQIO_SIM='" + sim + "' \"$1\" " + job + " </dev/null >/dev/null; echo $?");
        SCOPED_TRACE(job);
        EXPECT_EQ(r.out, "252\n") << r.err;
        std::string named = c.named;
        if (const size_t at = named.find("%s"); at != std::string::npos)
            named.replace(at, 2, machine);
        EXPECT_NE(r.err.find("zeqio: " + named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the I/O driver could not be loaded"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("lock"), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AMistypedMachine,
    testing::Values(MachineCase{"MissingFolder", "%s-typo",
                                "%s-typo/machine.json: cannot read: No such file"},
                    MachineCase{"AFileNotAFolder", "%s/machine.json",
                                "%s/machine.json/machine.json: cannot read"},
                    MachineCase{"SetButEmpty", "", "ZEQIO_SIM is set but empty"}),
    [](const testing::TestParamInfo<MachineCase>& p) { return std::string(p.param.name); });

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEQ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZEQ_SANITIZED 1
#endif
#endif

// Address-space limits from too small for the loader to plenty: every start that gets
// past the loader ends 0, or 248 with its line (at start-up, or for the controllers
// whose threads could not be had). Both must be seen for the table to mean anything.
TEST(UnderAMemoryLimit, EveryRunEnds0Or248WithALine) {
#ifdef ZEQ_SANITIZED
    GTEST_SKIP() << "a sanitizer reserves more address space than any limit here allows";
#endif
    UpdateRehearsal rig(2, "instant");
    ASSERT_TRUE(rig.ready());
    const ToolResult r = rig.folder().RunInOwnPidNamespace(R"(
        for job in /D /A; do
            for kb in $(seq 32768 8192 327680); do
                (ulimit -v $kb; exec "$1" $job </dev/null >run.out 2>run.err); status=$?
                if grep -q "error while loading shared libraries" run.err; then continue; fi  # not started
                line=none
                grep -q "not enough memory, or no thread could be started" run.err && line=start-up
                grep -q "could not be started: no thread could be had" run.err && line=controller
                echo "$job $kb $status $line"
                [ $status = 0 ] || [ $line != none ] || { echo "--- $job $kb:"; cat run.err; } >&2
            done
        done
    )");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    std::istringstream rows(r.out);
    int ended_0 = 0, ended_248 = 0;
    for (std::string job, kb, status, line; rows >> job >> kb >> status >> line;) {
        SCOPED_TRACE(job + " under " + kb + " KB");
        if (status == "0") {
            ++ended_0;
        } else {
            EXPECT_EQ(status, "248") << r.err;
            EXPECT_NE(line, "none") << r.err;
            ++ended_248;
        }
    }
    EXPECT_GT(ended_0, 0) << r.out;
    EXPECT_GT(ended_248, 0) << r.out;
}

// A lock held by a process that is no copy of the tool (flock(1) here) is named at
// once, while it holds it; the copy goes on as soon as it is let go.
TEST(AForeignLockHolder, IsNamedAtOnceAndWaitedFor) {
    UpdateRehearsal rig(1, "instant");
    ASSERT_TRUE(rig.ready());
    const ToolResult r = rig.folder().RunInOwnPidNamespace(R"(
        lock="$ZEQIO_SIM/742XRTORVELIN.lock"
        touch "$lock"; chmod 600 "$lock"
        flock -o "$lock" sleep 300 & holder=$!
        for i in $(seq 1 3000); do flock -n "$lock" true || break; sleep 0.01; done
        "$1" /D </dev/null >d.out 2>d.err & d=$!
        for i in $(seq 1 3000); do grep -q "is held by" d.err && break; sleep 0.01; done
        kill -0 $holder && echo "named while held" >named
        echo $holder >holder
        kill $holder
        wait $d; echo $? >d.status
    )");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(rig.Text("named"), "named while held\n") << rig.Text("d.err");
    EXPECT_EQ(rig.Text("d.status"), "0\n") << rig.Text("d.err");
    std::string holder = rig.Text("holder");
    if (!holder.empty()) holder.pop_back();
    EXPECT_NE(rig.Text("d.err").find(
                  "742xRTORVELIN: the lock file " + rig.folder().machine_dir() +
                  "/742XRTORVELIN.lock is held by process " + holder +
                  " (flock), which is not a copy of this program; waiting up to 210 seconds "
                  "for it to let go\n"),
              std::string::npos)
        << rig.Text("d.err");
    EXPECT_NE(rig.Text("d.out").find("Target Host[0]"), std::string::npos);
}

}  // namespace
