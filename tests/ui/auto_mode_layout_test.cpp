// The reduced layout of auto mode.
#include <gtest/gtest.h>

#include "tests/ui/dialog_fixture.h"

namespace zeq::ui::test {
namespace {

using AutoModeLayoutTest = DialogTest;

// The listed manual controls are hidden, while the second list keeps the visibility it had. Cancel
// is expected hidden as well.
TEST_F(AutoModeLayoutTest, HidesTheManualControlsAndShowsTheProgressBar) {
    model.ApplyAutoModeLayout();
    for (ControlId control :
         {id::kStart, id::kFwUpdateEnable, id::kDevice2, id::kDeviceGroup, id::kIniPath,
          id::kSetModeGroup, id::kPort0Group, id::kModeLabel1, id::kSerialGroup, id::kReadSn}) {
        EXPECT_FALSE(IsVisible(model, control)) << control;
    }
    // Everything else keeps its visibility.
    for (ControlId control :
         {id::kSubSys, id::kSsidBox, id::kSaveFwImage, id::kLockButton, id::kMessageArea}) {
        EXPECT_TRUE(IsVisible(model, control)) << control;
    }
    EXPECT_FALSE(IsVisible(model, id::kCancel));

    // The layout also shows the progress bar, sizes the window to 600 x 400 pixels and resets the
    // bar to 0 within 0..100, step 1, in the given colour.
    EXPECT_TRUE(IsVisible(model, id::kProgressBar));
    EXPECT_EQ(model.Window().size, (PixelSize{600, 400}));
    const ProgressState progress = model.Progress();
    EXPECT_EQ(progress.minimum, 0);
    EXPECT_EQ(progress.maximum, 100);
    EXPECT_EQ(progress.step, 1);
    EXPECT_EQ(progress.position, 0);
    EXPECT_EQ(progress.colour, (Rgb{0, 150, 75}));
}

TEST_F(AutoModeLayoutTest, MovesTheTextsAndTheBar) {
    // Read before the layout runs. Controls have no pixel position until a layout gives one.
    const std::optional<PixelPoint> before = model.Control(id::kDeviceBox)->position;
    model.ApplyAutoModeLayout();
    EXPECT_FALSE(before.has_value());
    EXPECT_EQ(model.Control(id::kFwVersionLabel)->position, (PixelPoint{15, 20}));
    EXPECT_EQ(model.Control(id::kOpromVersionLabel)->position, (PixelPoint{330, 20}));
    EXPECT_EQ(model.Control(id::kDeviceBox)->position, (PixelPoint{300, 40}));
    EXPECT_EQ(model.Control(id::kMessageArea)->position, (PixelPoint{15, 180}));
    EXPECT_EQ(model.Control(id::kProgressBar)->position, (PixelPoint{15, 340}));
    // Only moved controls get a position; Start is hidden, not moved, so it still has none.
    EXPECT_FALSE(model.Control(id::kStart)->position.has_value());
}

}  // namespace
}  // namespace zeq::ui::test
