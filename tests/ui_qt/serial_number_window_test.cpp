// The serial-number window through its widgets: the live filter, the Enter rule with
// the required length, Escape, and a stop request closing it.
#include "ui/qt/serial_number_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <stop_token>
#include <vector>

namespace zeq::ui::qt::test {
namespace {

struct SerialFilterCase {
    const char* typed;
    const char* kept;
};

TEST(SerialNumberWindow, KeepsOnlyHexadecimalDigitsInUpperCaseAsTheyAreTyped) {
    const std::vector<SerialFilterCase> cases = {
        {"12ab", "12AB"},
        {"1g2-h3 .c_D", "123CD"},
        {"zzz", ""},
        // The seventeenth digit is dropped.
        {"0123456789abcdef7", "0123456789ABCDEF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SerialNumberWindow window(0, 0);
        window.show();
        QTest::keyClicks(window.EntryBox(), QString::fromLatin1(c.typed));
        EXPECT_EQ(window.EntryBox()->text(), QString::fromLatin1(c.kept));
        EXPECT_EQ(window.Serial(), c.kept);
    }
}

TEST(SerialNumberWindow, ADroppedCharacterLeavesTheCaretAfterTheSameDigits) {
    SerialNumberWindow window(0, 0);
    window.show();
    QTest::keyClicks(window.EntryBox(), "1234");
    window.EntryBox()->setCursorPosition(2);
    QTest::keyClicks(window.EntryBox(), "x5");
    EXPECT_EQ(window.EntryBox()->text(), "12534");
    EXPECT_EQ(window.EntryBox()->cursorPosition(), 3);
}

struct EnterCase {
    int32_t sn_numbers;
    const char* typed;
    bool accepted;
};

TEST(SerialNumberWindow, EnterAcceptsAnEntryOfTheRequiredLengthAndOtherwiseEmptiesTheBox) {
    const std::vector<EnterCase> cases = {
        {0, "12345678901", false},  // 0 asks for at least 12
        {0, "123456789012", true},
        {8, "1234567", false},
        {8, "12345678", true},
        {8, "123456789ABCDEF", true},
        {20, "0123456789ABCDEF", false},  // 16 digits at most: never
                                          // enough
        {-1, "", false},
        {-1, "7", true},  // below 0: any non-empty entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sn_numbers << " " << c.typed);
        SerialNumberWindow window(0, c.sn_numbers);
        window.open();
        QTest::keyClicks(window.EntryBox(), QString::fromLatin1(c.typed));
        QTest::keyClick(window.EntryBox(), Qt::Key_Return);
        EXPECT_EQ(window.isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(window.result(), QDialog::Accepted);
            EXPECT_EQ(window.Serial(), c.typed);
        } else {
            EXPECT_EQ(window.EntryBox()->text(), "");
            EXPECT_EQ(window.Serial(), "");
        }
    }
}

TEST(SerialNumberWindow, EscapeCancels) {
    SerialNumberWindow window(0, 0);
    window.open();
    QTest::keyClicks(window.EntryBox(), "123456789012");
    QTest::keyClick(window.EntryBox(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST(SerialNumberWindow, SaysWhatItAsksForAndTakesTheScannersKeysAsTyped) {
    SerialNumberWindow window(2, 0);
    EXPECT_EQ(window.windowTitle(), "Serial Number Entering");
    EXPECT_TRUE(window.findChildren<QLabel*>().size() >= 2);
    QStringList labels;
    for (const QLabel* label : window.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains("Serial Number :"));
    EXPECT_TRUE(window.ControllerLabel()->text().contains("3rd device"));
    EXPECT_FALSE(window.ControllerLabel()->isHidden());
    EXPECT_FALSE(window.EntryBox()->testAttribute(Qt::WA_InputMethodEnabled));
}

// One run asks once per board: the window says which, large enough to read from the
// scanner at a glance, and the whole of each line shows.
TEST(SerialNumberWindow, NamesItsBoardAndItsPciPlaceInLargeType) {
    SerialNumberWindow window(SerialEntryBoard{.slot = 2, .bus = 3, .device = 0, .function = 1}, 0);
    window.show();
    EXPECT_EQ(window.ControllerLabel()->text(), "3rd device");
    EXPECT_EQ(window.PlaceLabel()->text(), "PCI bus 03, device 00, function 01");
    const int entry_points = window.EntryBox()->font().pointSize();
    for (const QLabel* label : {window.ControllerLabel(), window.PlaceLabel()}) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(label->isVisible());
        EXPECT_GE(label->font().pointSize(), entry_points + 6);
        EXPECT_TRUE(label->font().bold());
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_TRUE(window.rect().contains(label->geometry()));
    }
    EXPECT_TRUE(window.rect().contains(window.EntryBox()->geometry()));
}

TEST(SerialNumberWindow, NamesNoControllerWhenTheCallerDoesNotSay) {
    SerialNumberWindow window(-1, 0);
    EXPECT_TRUE(window.ControllerLabel()->isHidden());
    EXPECT_TRUE(window.PlaceLabel()->isHidden());
    SerialNumberWindow without_place(1, 0);  // the slot alone: its name, no place
    EXPECT_EQ(without_place.ControllerLabel()->text(), "2nd device");
    EXPECT_TRUE(without_place.PlaceLabel()->isHidden());
}

TEST(SerialNumberWindow, AStopRequestClosesItWithoutASerial) {
    std::stop_source stop;
    QTimer::singleShot(0, [&] { stop.request_stop(); });
    EXPECT_EQ(RunSerialNumberWindow(nullptr, {.slot = 0}, 0, stop.get_token()), std::nullopt);
    // Asked after the stop, it does not even open.
    EXPECT_EQ(RunSerialNumberWindow(nullptr, {.slot = 0}, 0, stop.get_token()), std::nullopt);
}

TEST(SerialNumberWindow, RunReturnsTheAcceptedSerial) {
    QTimer::singleShot(0, [] {
        auto* window = dynamic_cast<SerialNumberWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        QTest::keyClicks(window->EntryBox(), "abcdef012345");
        QTest::keyClick(window->EntryBox(), Qt::Key_Enter);
    });
    EXPECT_EQ(RunSerialNumberWindow(nullptr, {.slot = 1}, 0), "ABCDEF012345");
}

}  // namespace
}  // namespace zeq::ui::qt::test
