// The end of a console or automatic run: the pause that leaves the result on screen
// belongs to a window; a console keeps its lines, so without a window the program
// ends at once.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/main_dialog.h"
#include "common/fake_clock.h"
#include "tests/app/silent_front_end.h"
#include "tests/support/temp_dir.h"

namespace zeq {
namespace {

// Says every sleep on standard error, where the dying process's test can read it.
class SleepReportingClock final : public Clock {
  public:
    uint64_t now_ms() override { return now_ += 1; }
    void sleep_ms(uint32_t ms) override {
        std::fprintf(stderr, "slept %u\n", ms);
        now_ += ms;
    }
    LocalTime local_time() override { return {}; }

  private:
    uint64_t now_ = 1'000'000;
};

// Option errors end the program through the finish procedure before anything else
// starts: a console run ("/T" alone), an automatic one ("/A /L"), and the help,
// which never waits for its box.
TEST(FinishPause, OnlyAWindowKeepsTheResultOnScreen) {
    struct Case {
        const char* command_text;
        bool window;
        int exit_status;
        const char* sleeps;
    };
    const Case cases[] = {
        {"/T", false, 246, "^$"},
        {"/A /L", false, 246, "^$"},
        {"/?", false, 0, "^$"},
        {"/T", true, 246, "^slept 3000\nslept 500\n$"},
        {"/A /L", true, 246, "^slept 3000\nslept 500\n$"},
        {"/?", true, 0, "^slept 500\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command_text) +
                     (c.window ? " with a window" : " without a window"));
        test::TempDir dir;
        ProgramObjects program(dir.path());
        SleepReportingClock clock;
        test::SilentFrontEnd front_end(c.window);
        CMy742BTORVELINDlg dialog(program, front_end, clock);
        EXPECT_EXIT(dialog.OnInitDialog(c.command_text), testing::ExitedWithCode(c.exit_status),
                    c.sleeps);
    }
}

}  // namespace
}  // namespace zeq
