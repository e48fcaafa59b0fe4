// A restart request that the system refuses is reported back, so a dialog that a
// run asked to restart the machine can start further runs with the Space key again.
#include "app/restart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/main_dialog.h"
#include "common/fake_clock.h"
#include "tests/app/silent_front_end.h"
#include "tests/support/sim_machine_dir.h"
#include "tests/support/temp_dir.h"

namespace zeq {
namespace {

constexpr const char* kNoController = R"({ "controllers": [] })";

std::string ReadAll(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
        std::fclose(f);
    }
    return text;
}

TEST(RestartMachine, OnASimulatedMachineIsLoggedOrRefusedWhenTheLogCannotBeWritten) {
    for (const bool silent : {false, true}) {
        test::SimMachineDir machine(kNoController);
        int refused = 0;
        RestartMachine(silent, [&] { ++refused; });
        EXPECT_EQ(refused, 0);
        EXPECT_EQ(ReadAll(machine.file("restart.log")),
                  silent ? "restart now\n"
                         : "restart in 8 s: Please wait to restart your computer....\n");

        test::SimMachineDir refusing(kNoController);
        ASSERT_EQ(::mkdir(refusing.file("restart.log").c_str(), 0755),
                  0);  // a directory in the way
        RestartMachine(silent, [&] { ++refused; });
        EXPECT_EQ(refused, 1) << silent;
    }
}

// A locked dialog with bar-code entry after a run: the Space key starts the next run,
// except after a restart was asked for and not refused.
TEST(RestartMachine, ARefusedRestartLetsTheSpaceKeyStartRunsAgain) {
    for (const bool log_writable : {true, false}) {
        SCOPED_TRACE(log_writable ? "restart requested" : "restart refused");
        test::SimMachineDir machine(kNoController);
        if (!log_writable) {
            ASSERT_EQ(::mkdir(machine.file("restart.log").c_str(), 0755), 0);
        }
        test::TempDir dir;
        ProgramObjects program(dir.path());
        program.settings.BarCode_enable = 1;
        FakeClock clock;
        test::SilentFrontEnd front_end;
        CMy742BTORVELINDlg dialog(program, front_end, clock);
        ASSERT_TRUE(dialog.model().BeginWork());
        dialog.model().EndWork(/*run_ended=*/true);
        dialog.RestartMachine(false);
        EXPECT_EQ(dialog.model().PressSpace(), !log_writable);
    }
}

}  // namespace
}  // namespace zeq
