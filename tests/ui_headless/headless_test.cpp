#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ui/headless/display_probe.h"
#include "settings/ini.h"
#include "ui/headless/headless_boxes.h"
#include "ui/headless/headless_front_end.h"
#include "ui/model/dialog_model.h"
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

TEST(HeadlessFrontEnd, EchoesTheMessageAreasLinesUnlessSilent) {
    for (const bool silent : {false, true}) {
        std::FILE* out = std::tmpfile();
        zeq::CIni ini;
        zeq::ui::DialogModel model(ini, {});
        zeq::HeadlessFrontEnd front_end(stdin, out);
        front_end.Attach(model, silent);
        model.InitialiseControls();
        model.AddMessage("Begin to read SPI rom....");
        model.AddDeviceLine("1st - Bus[01] Device[ 0] Function[ 0]");  // not the message area
        model.SetMessageText("Message:\r\n");
        model.AddMessage("Read SPI flash ROM......PASS");
        EXPECT_EQ(Drain(out), silent ? "" : "Begin to read SPI rom....\nRead SPI flash ROM......PASS\n") << silent;
        std::fclose(out);
    }
}

TEST(HeadlessFrontEnd, NobodyLogsInOrChoosesAFileAndARunThatNeedsAnOperatorSaysSo) {
    std::FILE* in = std::tmpfile();
    std::fputs("0123456789ab\n", in);
    std::rewind(in);
    std::FILE* out = std::tmpfile();
    zeq::HeadlessFrontEnd front_end(in, out);
    EXPECT_EQ(front_end.RunLogin(), zeq::ui::UnlockLevels{});
    EXPECT_FALSE(front_end.ChooseFile({}).has_value());
    std::string serial;
    EXPECT_TRUE(front_end.EnterSerialNumber({.slot = 0, .sn_numbers = 0, .stop = {}}, serial));
    EXPECT_EQ(serial, "0123456789AB");
    EXPECT_FALSE(front_end.AskYesNo("Please reboot the system to make the new settings validate."));
    bool closed = false;
    front_end.RunEventLoop(true, [&] { closed = true; });
    EXPECT_FALSE(closed);
    EXPECT_EQ(Drain(out),
              "Please reboot the system to make the new settings validate.\n"
              "742xRTORVELIN: no display: this run would wait for an operator in the production dialog, "
              "which cannot be shown here\n");
    std::fclose(in);
    std::fclose(out);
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
