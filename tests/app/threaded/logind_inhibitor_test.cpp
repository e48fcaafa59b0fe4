// The shutdown inhibitor against a fake logind on a private bus: what it asks logind
// for, that releasing it (or ending the object) really closes every copy, that it is
// held once however often and from wherever Hold is called, and that a missing,
// refusing or silent logind costs a run nothing but a trace line.
#include "app/logind_inhibitor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "common/fake_clock.h"
#include "common/trace.h"
#include "hw/io_library.h"
#include "hw/utility.h"
#include "ops/flash_write_gate.h"
#include "ops/job_control.h"
#include "tests/app/threaded/fake_logind.h"
#include "tests/ops/job_test_support.h"
#include "tests/support/bounded_call.h"
#include "tests/support/sim_machine_dir.h"
#include "tests/support/temp_dir.h"

namespace zeq {
namespace {

using test::FakeLogind;
using test::kBusBackstopMs;
using test::PrivateBus;

constexpr const char* kWhy = "Writing the flash of controller 0";

class LogindInhibitorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(bus_.address().empty()) << "no private dbus-daemon: " << bus_.log();
    }
    PrivateBus bus_;
};

TEST_F(LogindInhibitorTest, HoldTakesABlockInhibitorForShutdownAndSleepInTheToolsName) {
    FakeLogind logind(bus_.address(), FakeLogind::Answer::kInhibitor);
    ASSERT_TRUE(logind.ready());
    LogindInhibitor inhibitor(bus_.address());
    EXPECT_FALSE(inhibitor.held());

    inhibitor.Hold(kWhy);

    EXPECT_TRUE(inhibitor.held());
    const auto calls = logind.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "shutdown:sleep");
    EXPECT_EQ(calls[0].who, "742XRTORVELIN");
    EXPECT_EQ(calls[0].why, kWhy);
    EXPECT_EQ(calls[0].mode, "block");
    EXPECT_TRUE(logind.StillHeld(0));
}

TEST_F(LogindInhibitorTest, ReleaseClosesTheInhibitorAndALaterHoldTakesANewOne) {
    FakeLogind logind(bus_.address(), FakeLogind::Answer::kInhibitor);
    ASSERT_TRUE(logind.ready());
    LogindInhibitor inhibitor(bus_.address());
    inhibitor.Release();  // never held: nothing happens

    inhibitor.Hold(kWhy);
    inhibitor.Release();
    EXPECT_FALSE(inhibitor.held());
    EXPECT_TRUE(logind.Released(0, kBusBackstopMs));
    inhibitor.Release();

    inhibitor.Hold(kWhy);
    EXPECT_TRUE(inhibitor.held());
    ASSERT_EQ(logind.calls().size(), 2u);
    EXPECT_TRUE(logind.StillHeld(1));
}

TEST_F(LogindInhibitorTest, EndingTheObjectReleasesTheInhibitor) {
    FakeLogind logind(bus_.address(), FakeLogind::Answer::kInhibitor);
    ASSERT_TRUE(logind.ready());
    {
        LogindInhibitor inhibitor(bus_.address());
        inhibitor.Hold(kWhy);
        ASSERT_TRUE(inhibitor.held());
    }
    EXPECT_TRUE(logind.Released(0, kBusBackstopMs));
}

TEST_F(LogindInhibitorTest, HoldingTwiceKeepsOneInhibitorThatOneReleaseLetsGo) {
    FakeLogind logind(bus_.address(), FakeLogind::Answer::kInhibitor);
    ASSERT_TRUE(logind.ready());
    LogindInhibitor inhibitor(bus_.address());

    inhibitor.Hold(kWhy);
    inhibitor.Hold("another reason");

    EXPECT_EQ(logind.calls().size(), 1u);
    inhibitor.Release();
    EXPECT_TRUE(logind.Released(0, kBusBackstopMs));
}

TEST_F(LogindInhibitorTest, HoldsFromTwoThreadsAtOnceTakeOneInhibitorThatAThirdThreadReleases) {
    FakeLogind logind(bus_.address(), FakeLogind::Answer::kInhibitor);
    ASSERT_TRUE(logind.ready());
    LogindInhibitor inhibitor(bus_.address());

    std::thread first([&] { inhibitor.Hold(kWhy); });
    std::thread second([&] { inhibitor.Hold(kWhy); });
    first.join();
    second.join();
    EXPECT_TRUE(inhibitor.held());
    EXPECT_EQ(logind.calls().size(), 1u);

    std::thread([&] { inhibitor.Release(); }).join();
    EXPECT_FALSE(inhibitor.held());
    EXPECT_TRUE(logind.Released(0, kBusBackstopMs));
}

// A run over several boards takes the inhibitor at its first write and keeps it to its
// end: logind sees one inhibitor per run, not one per chip, and it is gone with the run.
TEST_F(LogindInhibitorTest, ARunOverSeveralBoardsHoldsOneInhibitorFromItsFirstWriteToItsEnd) {
    FakeLogind logind(bus_.address(), FakeLogind::Answer::kInhibitor);
    ASSERT_TRUE(logind.ready());
    LogindInhibitor inhibitor(bus_.address());
    FlashWriteGate gate(&inhibitor);

    std::string machine_json = R"({ "controllers": [)";
    for (int bus = 1; bus <= 3; ++bus) {
        machine_json += std::string(bus > 1 ? "," : "") + R"({ "bus": )" + std::to_string(bus) +
                        R"(, "device": 0, "function": 0, "device_id": "0x0742" })";
    }
    test::SimMachineDir machine(machine_json + "] }");
    DriverIo().UnloadZeqIODriver();
    ASSERT_NE(DriverIo().LoadZeqIODriver(), 0u);
    test::TempDir program_dir;
    CUtility utility(DriverIo(), program_dir.path());
    utility.ScanPciBus();
    ASSERT_EQ(utility.controller_count(), 3);

    CIni settings;
    settings.device_select = {1, 1, 1, 0};
    settings.fw_update_enable = 1;
    settings.update_rom = 1;
    test::RecordingHost host;
    test::ScriptedOperations ops;
    std::vector<bool> held_while_writing;  // the workers take JobLock: one at a time
    ops.update_body = [&](int slot, const std::stop_token& stop) {
        if (!gate.Enter(slot, stop)) return kStatusFail;
        held_while_writing.push_back(inhibitor.held());
        gate.Leave();
        return kStatusOk;
    };
    FakeClock clock(0);
    clock.set_real_sleep_us(1000);
    {
        JobControl jobs(host, ops, utility, clock, JobMode{}, nullptr, &gate);
        EXPECT_EQ(jobs.JobThread(settings), kStatusOk);
    }
    DriverIo().UnloadZeqIODriver();

    EXPECT_EQ(held_while_writing, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(logind.calls().size(), 1u);
    EXPECT_FALSE(inhibitor.held());
    EXPECT_TRUE(logind.Released(0, kBusBackstopMs));
}

// The tool's own restart command is started after the release; a command started
// while the inhibitor is held must not inherit it and keep the machine from stopping.
TEST_F(LogindInhibitorTest, AProgramStartedWhileHeldDoesNotKeepTheInhibitor) {
    FakeLogind logind(bus_.address(), FakeLogind::Answer::kInhibitor);
    ASSERT_TRUE(logind.ready());
    LogindInhibitor inhibitor(bus_.address());
    inhibitor.Hold(kWhy);
    ASSERT_TRUE(inhibitor.held());

    pid_t child = -1;
    const char* const argv[] = {"sleep", "60", nullptr};
    ASSERT_EQ(
        posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ),
        0);
    inhibitor.Release();
    const bool released = logind.Released(0, kBusBackstopMs);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    EXPECT_TRUE(released);
}

// Containers and CI have no logind, a user without the right is refused, and a bus may
// not exist at all: the run goes on with nothing held, nothing on standard error and
// one trace line saying why.
TEST_F(LogindInhibitorTest, WithoutALogindThatGrantsItNothingIsHeldAndNothingPrinted) {
    struct Case {
        const char* name;
        bool serve;
        FakeLogind::Answer answer;
        std::string address;
        const char* trace_names;
    };
    const Case cases[] = {
        {"no logind on the bus", false, {}, bus_.address(), "ServiceUnknown"},
        {"logind refuses", true, FakeLogind::Answer::kRefuse, bus_.address(), "AccessDenied"},
        {"no bus at that address",
         false,
         {},
         "unix:path=" + bus_.file("no-such-bus"),
         "no-such-bus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir trace_dir;
        SetTraceFile(trace_dir.file("trace"));
        std::optional<FakeLogind> logind;
        if (c.serve) {
            logind.emplace(bus_.address(), c.answer);
            ASSERT_TRUE(logind->ready());
        }
        LogindInhibitor inhibitor(c.address);

        ::testing::internal::CaptureStderr();
        inhibitor.Hold(kWhy);
        inhibitor.Release();
        const std::string printed = ::testing::internal::GetCapturedStderr();

        EXPECT_FALSE(inhibitor.held());
        EXPECT_EQ(printed, "");
        const std::string trace = test::ReadFileBytes(trace_dir.file("trace"));
        EXPECT_NE(trace.find("No shutdown inhibitor"), std::string::npos) << trace;
        EXPECT_NE(trace.find(c.trace_names), std::string::npos) << trace;
        SetTraceFile("");
    }
}

TEST_F(LogindInhibitorTest, ABusAddressThatDoesNotExistFailsWithoutWaiting) {
    FakeClock clock(100);
    LogindInhibitor inhibitor("unix:path=" + bus_.file("no-such-bus"), clock);
    const uint64_t before = clock.peek_ms();

    inhibitor.Hold(kWhy);

    EXPECT_FALSE(inhibitor.held());
    EXPECT_EQ(clock.peek_ms(), before);  // the wait never started
}

TEST_F(LogindInhibitorTest, ALogindThatNeverAnswersIsGivenUpAtTheLimit) {
    FakeLogind logind(bus_.address(), FakeLogind::Answer::kNever);
    ASSERT_TRUE(logind.ready());
    FakeClock clock(250);
    LogindInhibitor inhibitor(bus_.address(), clock);
    const uint64_t before = clock.peek_ms();

    inhibitor.Hold(kWhy);

    EXPECT_FALSE(inhibitor.held());
    EXPECT_EQ(logind.calls().size(), 1u);
    EXPECT_GE(clock.peek_ms() - before, kInhibitWaitLimitMs);
}

// A socket that accepts connections and never says a word: sd-bus alone would wait
// 90 s for the authentication before any call's own time limit starts.
TEST(LogindInhibitorHungBusTest, ABusThatNeverAnswersIsGivenUpAtTheLimit) {
    test::TempDir dir;
    const std::string path = dir.file("hung-bus");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    const auto outcome = test::RunInChildWithin(kBusBackstopMs, [&] {
        FakeClock clock(250);
        LogindInhibitor inhibitor("unix:path=" + path, clock);
        const uint64_t before = clock.peek_ms();
        inhibitor.Hold(kWhy);
        return std::string(inhibitor.held() ? "held" : "not held") +
               (clock.peek_ms() - before >= kInhibitWaitLimitMs ? ", at the limit"
                                                                : ", before the limit");
    });
    ::close(listener);

    EXPECT_EQ(outcome, std::optional<std::string>("not held, at the limit"));
}

TEST(ShutdownInhibitorChoiceTest, ASimulatedMachineHoldsNothingAndTheRealOneAsksLogind) {
    const auto simulated = MakeShutdownInhibitor(true);
    EXPECT_NE(dynamic_cast<NoInhibitor*>(simulated.get()), nullptr);
    simulated->Hold(kWhy);
    EXPECT_FALSE(simulated->held());

    // Not held here: the test must not take an inhibitor on the machine it runs on.
    const auto real = MakeShutdownInhibitor(false);
    EXPECT_NE(dynamic_cast<LogindInhibitor*>(real.get()), nullptr);
}

}  // namespace
}  // namespace zeq
