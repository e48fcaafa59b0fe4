// The progress bar and timer 1, driven through Tick() without waiting.
#include <gtest/gtest.h>

#include "tests/ui/dialog_fixture.h"

namespace zeq::ui::test {
namespace {

// Tests the progress bar's position, colour and timer state through Tick(), one firing of timer 1,
// so no real time passes; SetUp applies the auto-mode layout first.
class ProgressBarTest : public DialogTest {
  protected:
    void SetUp() override { model.ApplyAutoModeLayout(); }
};

TEST_F(ProgressBarTest, EachTickMovesOnByOneAndWrapsFrom100To0) {
    model.StartProgressTimer();
    model.Tick();
    EXPECT_EQ(model.Progress().position, 1);
    // Ticks 2 to 100 bring the position to 100; the next tick wraps it to 0, not 101.
    for (int tick = 1; tick < 100; ++tick) model.Tick();
    EXPECT_EQ(model.Progress().position, 100);
    model.Tick();
    EXPECT_EQ(model.Progress().position, 0);
}

TEST_F(ProgressBarTest, ATickAfterTheTimerWasKilledChangesNothing) {
    // Before the timer starts a tick does nothing, and after the kill the position stays at 1.
    model.Tick();
    EXPECT_EQ(model.Progress().position, 0);
    model.StartProgressTimer();
    model.Tick();
    model.KillProgressTimer();
    model.Tick();
    EXPECT_EQ(model.Progress().position, 1);
    EXPECT_FALSE(model.Progress().timer_running);
}

TEST_F(ProgressBarTest, FailedIsRedAndFull) {
    model.StartProgressTimer();
    model.Tick();
    model.SetProgressFailed();
    EXPECT_EQ(model.Progress().position, 100);
    EXPECT_EQ(model.Progress().colour, (Rgb{255, 50, 50}));
    for (int tick = 0; tick < 3; ++tick) model.Tick();  // the job goes on with other controllers
    EXPECT_EQ(model.Progress().position, 100);
    model.SetProgressFull();  // the end of a job keeps the colour
    EXPECT_EQ(model.Progress().colour, (Rgb{255, 50, 50}));
}

TEST_F(ProgressBarTest, FullIsTheEndOfTheRange) {
    model.StartProgressTimer();
    model.Tick();
    model.SetProgressFull();
    EXPECT_EQ(model.Progress().position, 100);
    // A full bar on a run that never failed takes the green colour, unlike the red a failure
    // leaves.
    EXPECT_EQ(model.Progress().colour, (Rgb{0, 150, 75}));
}

}  // namespace
}  // namespace zeq::ui::test
