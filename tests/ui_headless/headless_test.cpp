#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ui/headless/display_probe.h"
#include "ui/headless/headless_boxes.h"
#include "ui/headless/serial_number_entry.h"

namespace {

std::string Drain(std::FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
    return text;
}

TEST(HeadlessBoxes, WriteTheTextAndAnswerOkOrNo) {
    std::FILE* out = std::tmpfile();
    zeq::HeadlessBoxes boxes(out);
    boxes.ShowOk("Invalid SSID\r\n");
    EXPECT_FALSE(boxes.AskYesNo("Please reboot the system to make the new settings validate."));
    EXPECT_EQ(Drain(out), "Invalid SSID\r\n\nPlease reboot the system to make the new settings validate.\n");
    std::fclose(out);
}

TEST(SerialNumberEntry, ReadsLinesUntilOneIsAcceptedAndTreatsEndOfInputAsCancel) {
    std::FILE* in = std::tmpfile();
    std::fputs("short1\n12-34-56-78-9a-bc\nignored\n", in);
    std::rewind(in);
    std::string serial;
    EXPECT_TRUE(zeq::ReadSerialNumberLines(in, 0, serial));
    EXPECT_EQ(serial, "123456789ABC");
    EXPECT_FALSE(zeq::ReadSerialNumberLines(in, 0, serial));  // "ED" is too short, then input ends
    std::fclose(in);
}

TEST(DisplayProbe, HeadlessWhenAskedOrWithoutAnyDisplay) {
    ::setenv("ZEQ_HEADLESS", "1", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_TRUE(zeq::ShouldRunHeadless());
    ::unsetenv("ZEQ_HEADLESS");
    EXPECT_FALSE(zeq::ShouldRunHeadless());  // an explicit platform means go ahead
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("DISPLAY", ":987", 1);  // a stale display
    EXPECT_TRUE(zeq::ShouldRunHeadless());
    ::unsetenv("DISPLAY");
    EXPECT_TRUE(zeq::ShouldRunHeadless());
}

}  // namespace
