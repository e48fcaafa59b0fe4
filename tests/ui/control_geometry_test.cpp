// The production window's geometry as the control table gives it: dialog units to
// pixels, and a layout where nothing overlaps or leaves the window, in the full layout
// and in the auto mode layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/model/control_table.h"

namespace zeq::ui {
namespace {

// The dialog-unit base of the default 9 point sans-serif font at 96 dpi.
constexpr DialogBase kNinePointBase{7, 14};

struct ToPixelsCase {
    const char* name;
    DialogRect rect;
    DialogBase base;
    PixelRect expected;
};

TEST(ControlGeometry, DialogUnitsBecomePixelsEdgeByEdgeRoundedToNearest) {
    const std::vector<ToPixelsCase> cases = {
        {"whole numbers", {4, 8, 40, 16}, {8, 16}, {8, 16, 80, 32}},
        // 7 / 4 = 1.75 px per unit: left 12.25 -> 12, right 99.75 -> 100.
        {"edges rounded separately", {7, 22, 50, 14}, kNinePointBase, {12, 39, 88, 24}},
        {"a half rounds up", {2, 4, 2, 4}, {5, 4}, {3, 2, 2, 2}},
        {"the template", {0, 0, kTemplateWidth, kTemplateHeight}, kNinePointBase, {0, 0, 677, 620}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToPixels(c.rect, c.base), c.expected) << c.name;
    }
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool Inside(const DialogRect& inner, const DialogRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

const ControlRow& Row(ControlId control) {
    return ControlTable()[ControlIndex(control).value()];
}

// The group boxes and the controls each one frames.
const std::map<ControlId, std::vector<ControlId>>& Groups() {
    static const std::map<ControlId, std::vector<ControlId>> groups = {
        {id::kDeviceGroup, {id::kDevice1, id::kDevice2, id::kDevice3, id::kDevice4}},
        {id::kSetModeGroup,
         {id::kPort0Group, id::kPort1Group, id::kPort0, id::kPort1, id::kGenLabel0, id::kGenLabel1,
          id::kGenPort0, id::kGenPort1, id::kModeLabel0, id::kModeLabel1, id::kModePort0,
          id::kModePort1, id::kSetPort0, id::kSetPort1}},
        {id::kPort0Group,
         {id::kPort0, id::kGenLabel0, id::kGenPort0, id::kModeLabel0, id::kModePort0,
          id::kSetPort0}},
        {id::kPort1Group,
         {id::kPort1, id::kGenLabel1, id::kGenPort1, id::kModeLabel1, id::kModePort1,
          id::kSetPort1}},
        {id::kSerialGroup,
         {id::kSerialNumberEnable, id::kSerialLabel, id::kSerialBox, id::kReadSn}},
    };
    return groups;
}

bool MayOverlap(ControlId a, ControlId b) {
    const std::set<ControlId> pictures = {id::kPassPicture,
                                          id::kFailPicture};  // never shown together
    if (pictures.count(a) && pictures.count(b)) return true;
    for (const auto& [group, members] : Groups()) {
        const bool a_in = std::find(members.begin(), members.end(), a) != members.end();
        const bool b_in = std::find(members.begin(), members.end(), b) != members.end();
        if ((a == group && b_in) || (b == group && a_in)) return true;
    }
    return false;
}

TEST(ControlGeometry, EveryGroupBoxFramesItsControls) {
    for (const auto& [group, members] : Groups()) {
        EXPECT_EQ(Row(group).kind, ControlKind::kGroupBox);
        for (ControlId member : members) {
            EXPECT_TRUE(Inside(Row(member).rect, Row(group).rect))
                << member << " outside group " << group;
        }
    }
}

TEST(ControlGeometry, TheFullLayoutFitsTheWindowWithoutOverlaps) {
    const DialogRect window{0, 0, kTemplateWidth, kTemplateHeight};
    const auto rows = ControlTable();
    for (const ControlRow& row : rows) {
        EXPECT_TRUE(Inside(row.rect, window)) << row.id;
        EXPECT_GT(row.rect.width, 0) << row.id;
        EXPECT_GT(row.rect.height, 0) << row.id;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            if (MayOverlap(rows[i].id, rows[j].id)) continue;
            EXPECT_FALSE(Overlap(ToPixels(rows[i].rect, kNinePointBase),
                                 ToPixels(rows[j].rect, kNinePointBase)))
                << rows[i].id << " and " << rows[j].id;
        }
    }
}

// The PASS and FAIL bitmaps have fixed pixel sizes; their rectangle must hold them.
TEST(ControlGeometry, ThePictureRectangleHoldsTheLargerBitmap) {
    const PixelRect place = ToPixels(Row(id::kPassPicture).rect, kNinePointBase);
    EXPECT_GE(place.width, 194);
    EXPECT_GE(place.height, 66);
}

// In auto mode the window is 600 x 400 pixels; the controls left visible (the moved
// ones and those the layout keeps) must all be inside it and clear of each other.
TEST(ControlGeometry, TheAutoModeLayoutFitsSixHundredByFourHundredWithoutOverlaps) {
    std::vector<std::pair<ControlId, PixelRect>> shown;
    for (const ControlRow& row : ControlTable()) {
        PixelRect place = ToPixels(row.rect, kNinePointBase);
        if (row.auto_mode == AutoMode::kMove || row.auto_mode == AutoMode::kShowAndMove) {
            place.x = row.auto_position->x;
            place.y = row.auto_position->y;
        } else if (row.auto_mode == AutoMode::kHide || !row.starts_visible ||
                   row.kind == ControlKind::kPicture) {
            continue;  // hidden by the layout, never shown, or only shown after a manual run
        }
        shown.emplace_back(row.id, place);
    }
    ASSERT_GE(shown.size(), 10u);
    for (const auto& [control, place] : shown) {
        EXPECT_GE(place.x, 0) << control;
        EXPECT_GE(place.y, 0) << control;
        EXPECT_LE(place.x + place.width, kAutoModeWindowWidth) << control;
        EXPECT_LE(place.y + place.height, kAutoModeWindowHeight) << control;
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(Overlap(shown[i].second, shown[j].second))
                << shown[i].first << " and " << shown[j].first;
        }
    }
}

}  // namespace
}  // namespace zeq::ui
