// The message area, the device box, the version labels and the change notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/ui/dialog_fixture.h"

namespace zeq::ui::test {
namespace {

// Checks the texts the dialog model keeps for its message area, device box and version labels, and
// the change notices it sends to a listener. SetUp lays out each control's initial text and
// records every ModelChange in order. A view is meant to rebuild the texts from these notices
// alone, which the late-applying test replays. An append notice carries one new line, a state
// notice a control's whole text, and a scroll-to-end notice no text.
class TextsTest : public DialogTest {
  protected:
    void SetUp() override {
        model.InitialiseControls();
        model.SetChangeListener([this](const ModelChange& change) { changes.push_back(change); });
    }
    std::vector<ModelChange> changes;
};

TEST_F(TextsTest, StartsWithItsHeadings) {
    EXPECT_EQ(model.Text(id::kMessageArea), "Message:");
    EXPECT_EQ(model.Text(id::kDeviceBox), "Detect ZEQ742X/R devices :");
    EXPECT_EQ(model.Text(id::kFwVersionLabel), "FW Version:");
    EXPECT_EQ(model.Text(id::kOpromVersionLabel), "OPROM Version:");
    EXPECT_FALSE(IsVisible(model, id::kPassPicture));
    EXPECT_FALSE(IsVisible(model, id::kFailPicture));
}

// An empty message still adds a CRLF and its own notice, which is why the area ends in CRLF.
TEST_F(TextsTest, EachAddedLineFollowsACrLfAndIsAnnounced) {
    model.AddMessage("Erase...PASS!!!");
    model.AddMessage("");
    model.AddDeviceLine("1st - Bus[03] Device[ 0] Function[ 0]");
    // Scrolling changes no text and is announced with an empty text.
    model.ScrollMessagesToEnd();
    EXPECT_EQ(model.Text(id::kMessageArea), "Message:\r\nErase...PASS!!!\r\n");
    EXPECT_EQ(model.Text(id::kDeviceBox),
              "Detect ZEQ742X/R devices :\r\n1st - Bus[03] Device[ 0] Function[ 0]");
    const std::vector<ModelChange> expected = {
        {id::kMessageArea, ChangeKind::kAppend, "Erase...PASS!!!"},
        {id::kMessageArea, ChangeKind::kAppend, ""},
        {id::kDeviceBox, ChangeKind::kAppend, "1st - Bus[03] Device[ 0] Function[ 0]"},
        {id::kMessageArea, ChangeKind::kScrollToEnd, ""},
    };
    EXPECT_EQ(changes, expected);
}

TEST_F(TextsTest, TheThreadsReachTheDialogThroughTheNarrowInterfaces) {
    // The model serves as each of the three narrower interfaces; writes through them change its
    // own texts, as the checks below read back.
    MessageArea& messages = model;
    DeviceBox& devices = model;
    VersionLabels& labels = model;
    messages.AddMessage("a");
    devices.AddDeviceLine("b");
    labels.SetFirmwareVersionLabel("FW Version: 120921_00_00_01");
    labels.SetOptionRomVersionLabel("OPROM Version: 1.07");
    EXPECT_EQ(model.Text(id::kMessageArea), "Message:\r\na");
    EXPECT_EQ(model.Text(id::kDeviceBox), "Detect ZEQ742X/R devices :\r\nb");
    EXPECT_EQ(model.Text(id::kFwVersionLabel), "FW Version: 120921_00_00_01");
    EXPECT_EQ(model.Text(id::kOpromVersionLabel), "OPROM Version: 1.07");

    // Reset leaves only the heading, without a trailing CRLF.
    model.ResetMessages();
    EXPECT_EQ(model.Text(id::kMessageArea), "Message:");
}

TEST_F(TextsTest, OneNoticePerChangedControlAndNoneWithoutAChange) {
    LogIn(kLevel1);
    // The second PrepareRun finds every control already in the state it sets, so it must send no
    // notice at all.
    model.PrepareRun();
    changes.clear();
    model.PrepareRun();
    EXPECT_TRUE(changes.empty());

    // Sorting the announced ids and finding no adjacent equal pair proves no control was announced
    // twice; Start must be among them.
    model.UnlockRunControls();
    std::vector<ControlId> controls;
    for (const ModelChange& change : changes) controls.push_back(change.control);
    std::sort(controls.begin(), controls.end());
    EXPECT_EQ(std::adjacent_find(controls.begin(), controls.end()), controls.end());
    EXPECT_NE(std::find(controls.begin(), controls.end(), id::kStart), controls.end());
}

TEST_F(TextsTest, AListenerMayReadTheModelAndSeesTheChange) {
    std::string seen;
    model.SetChangeListener([&](const ModelChange& change) {
        // The listener runs after the text has changed, so a read inside it already sees the new
        // line.
        if (change.kind == ChangeKind::kAppend) seen = model.Text(change.control);
    });
    model.AddMessage("x");
    EXPECT_EQ(seen, "Message:\r\nx");
}

TEST_F(TextsTest, AChangeMadeByAListenerIsDeliveredAfterTheCurrentNotice) {
    std::vector<std::string> order;
    model.SetChangeListener([&](const ModelChange& change) {
        order.push_back(change.text);
        // A message added inside the listener is delivered after the current notice finishes,
        // never nested within it.
        if (change.text == "first") model.AddMessage("second");
    });
    model.AddMessage("first");
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

// A view that applies the notices to its own copy of the two texts, as the contract in
// model_change.h says.
void Apply(const ModelChange& change, std::string& messages, std::string& devices) {
    // The reference picks the device text for any other control, but those notices return before
    // using it.
    std::string& text = change.control == id::kMessageArea ? messages : devices;
    if (change.control != id::kMessageArea && change.control != id::kDeviceBox) return;
    // A state notice replaces the whole copy, and an append adds a CRLF and then the line, as the
    // model builds its own texts.
    if (change.kind == ChangeKind::kState) text = change.text;
    if (change.kind == ChangeKind::kAppend) text.append("\r\n").append(change.text);
}

TEST_F(TextsTest, AViewApplyingTheNoticesLateEndsWithExactlyTheModelsTexts) {
    ini.BarCode_enable = 1;  // so that the Space key lists the controllers afresh
    ASSERT_TRUE(model.BeginWork());
    model.EndWork(/*run_ended=*/true);
    model.AddDeviceLine("listed before");
    model.AddMessage("before");
    model.SetMessageText("Message:\r\n");  // "Set" starts the area afresh
    model.AppendMessageText("There is not any 742x controller be found!!\r\n");
    model.AddMessage("a");
    model.ApplyAutoModeLayout();  // the area moves: a state notice for another reason
    model.AddMessage("b");
    ASSERT_TRUE(model.PressSpace());  // the device box starts again from its heading
    model.AddDeviceLine("1st - Bus[01] Device[ 0] Function[ 0]");
    model.ScrollDeviceBoxToEnd();
    model.AddMessage("c");

    // Applied only now, as a view on another thread may: no line twice, none missing.
    std::string messages = "Message:";
    std::string devices = "Detect ZEQ742X/R devices :";
    for (const ModelChange& change : changes) Apply(change, messages, devices);
    EXPECT_EQ(messages, model.Text(id::kMessageArea));
    // SetMessageText replaced all earlier lines, and the appended text brought its own CRLF, so
    // AddMessage("a") adds a second CRLF, giving the empty line before a.
    EXPECT_EQ(messages,
              "Message:\r\nThere is not any 742x controller be found!!\r\n\r\na\r\nb\r\nc");
    EXPECT_EQ(devices, model.Text(id::kDeviceBox));
}

TEST_F(TextsTest, UnknownControlsReadAsNothing) {
    // 4242 is not in the control table: setting its text is dropped, and reads give not-found, an
    // empty text and disabled.
    model.SetText(4242, "x");
    EXPECT_FALSE(model.Control(4242).has_value());
    EXPECT_EQ(model.Text(4242), "");
    EXPECT_FALSE(IsEnabled(model, 4242));
}

}  // namespace
}  // namespace zeq::ui::test
