// The message area and the device box: CR LF is one line break, the operator cannot
// edit them, they stay scrolled to the end, and lines appended from a worker thread
// end with exactly the model's text.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <thread>

#include "tests/ui_qt/window_fixture.h"

namespace zeq::ui::qt::test {
namespace {

struct DisplayCase {
    const char* model;
    const char* shown;
};

TEST(DisplayText, CrLfIsOneLineBreakAndALoneCrIsDropped) {
    const std::vector<DisplayCase> cases = {
        {"Message:\r\nline", "Message:\nline"},
        {"\r\n\r\nScan BarCode Failed!!!!!!\r\n\r\n", "\n\nScan BarCode Failed!!!!!!\n\n"},
        {"a\nb", "a\nb"},
        {"a\rb", "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToDisplayText(c.model), QString::fromLatin1(c.shown)) << c.model;
}

class MessageAreaTest : public WindowTest {
  protected:
    void SetUp() override {
        StartUp();
        Show();
    }
    LogView* Messages() { return W<LogView>(id::kMessageArea); }
};

TEST_F(MessageAreaTest, LinesWithLineBreaksOfTheirOwnShowAsTheModelHasThem) {
    model.AddMessage("Device 0 update ...PASS!!!");
    model.AddMessage("\r\n\r\nScan BarCode Failed!!!!!!\r\n\r\n");
    model.AddDeviceLine("1st - Bus[03] Device[ 0] Function[ 0]");
    window.ApplyPendingNotices();
    EXPECT_EQ(Messages()->toPlainText(),
              "Message:\nDevice 0 update ...PASS!!!\n\n\nScan BarCode Failed!!!!!!\n\n");
    EXPECT_EQ(W<LogView>(id::kDeviceBox)->toPlainText(),
              "Detect ZEQ742X/R devices :\n1st - Bus[03] Device[ 0] Function[ 0]");
    EXPECT_TRUE(ShowsModel(window, model));
}

TEST_F(MessageAreaTest, TheOperatorCannotEditIt) {
    Messages()->setFocus();
    QTest::keyClicks(Messages(), "typed");
    QTest::keyClick(Messages(), Qt::Key_Backspace);
    EXPECT_EQ(Messages()->toPlainText(), "Message:");
    EXPECT_TRUE(ShowsModel(window, model));
}

TEST_F(MessageAreaTest, StaysScrolledToTheEnd) {
    for (int i = 0; i < 200; ++i) model.AddMessage("line " + std::to_string(i));
    window.ApplyPendingNotices();
    QScrollBar* bar = Messages()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // A new text scrolls to its end too.
    model.SetMessageText("Message:\r\nfirst");
    for (int i = 0; i < 100; ++i) model.AddMessage("again " + std::to_string(i));
    window.ApplyPendingNotices();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(MessageAreaTest, ThousandsOfLinesFromAWorkerEndWithTheModelsText) {
    model.ResetMessages();
    std::atomic<bool> done{false};
    std::jthread worker([&] {
        // More than one batch of the GUI thread's relay.
        for (int i = 0; i < 2500; ++i) {
            model.AddMessage("Device " + std::to_string(i % 4) + ": line " + std::to_string(i) +
                             " ...PASS!!!");
        }
        done = true;
    });
    // The GUI keeps running meanwhile, applying what has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000));
    worker.join();
    window.ApplyPendingNotices();
    EXPECT_EQ(Messages()->toPlainText(), ToDisplayText(model.Text(id::kMessageArea)));
    EXPECT_EQ(Messages()->blockCount(), 2501);
}

}  // namespace
}  // namespace zeq::ui::qt::test
