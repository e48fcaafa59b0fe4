#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <stop_token>
#include <thread>

#include "settings/ini.h"
#include "ui/headless/display_probe.h"
#include "ui/headless/headless_boxes.h"
#include "ui/headless/headless_front_end.h"
#include "ui/headless/serial_number_entry.h"
#include "ui/model/dialog_model.h"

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
    boxes.ShowOk("\r\n\r\nScan BarCode Failed!!!!!!\r\n\r\n");
    // Console line ends: a box's CR LF is written as LF, and a text already ending a
    // line gets no second line feed.
    EXPECT_EQ(Drain(out),
              "Invalid SSID\nPlease reboot the system to make the new settings validate.\n"
              "\n\nScan BarCode Failed!!!!!!\n\n");
    std::fclose(out);
}

// A pipe whose ends the test closes when it is done with them.
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(fd, O_CLOEXEC), 0); }
    ~Pipe() {
        CloseWrite();
        ::close(fd[0]);
    }
    void Write(const std::string& text) {
        EXPECT_EQ(::write(fd[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void CloseWrite() {
        if (fd[1] >= 0) ::close(fd[1]);
        fd[1] = -1;
    }
    int fd[2] = {-1, -1};
};

TEST(SerialNumberEntry, ReadsLinesUntilOneIsAcceptedAndTreatsEndOfInputAsCancel) {
    Pipe in;
    in.Write("short1\n12-34-56-78-9a-bc\nignored\n");
    in.CloseWrite();
    std::string serial;
    EXPECT_TRUE(zeq::ReadSerialNumberLines(in.fd[0], 0, serial));
    EXPECT_EQ(serial, "123456789ABC");
    EXPECT_FALSE(
        zeq::ReadSerialNumberLines(in.fd[0], 0, serial));  // "ED" is too short, then input ends
}

TEST(SerialNumberEntry, EndsALineAtCrLfOrCrLf) {
    // Each input holds a refused entry, then two accepted ones; the second is read by
    // a later entry from where the first stopped.
    for (const char* end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        Pipe in;
        const std::string e = end;
        in.Write("123" + e + "0123456789ab" + e + "ba9876543210" + e);
        in.CloseWrite();
        std::string serial;
        EXPECT_TRUE(zeq::ReadSerialNumberLines(in.fd[0], 0, serial));
        EXPECT_EQ(serial, "0123456789AB");
        EXPECT_TRUE(zeq::ReadSerialNumberLines(in.fd[0], 0, serial));
        EXPECT_EQ(serial, "BA9876543210");
        EXPECT_FALSE(zeq::ReadSerialNumberLines(in.fd[0], 0, serial));
    }
}

TEST(SerialNumberEntry, PromptsNamingTheControllerAndAgainAfterARefusedEntry) {
    EXPECT_EQ(zeq::SerialEntryPrompt({.slot = 1, .bus = 2, .device = 0, .function = 0}, 0),
              "Serial Number Entering for the 2nd device (slot 1, PCI bus 02, device 00, function "
              "00): type or scan at "
              "least 12 hexadecimal digits, then Enter");
    EXPECT_EQ(zeq::SerialEntryPrompt({.slot = 1}, 0),
              "Serial Number Entering for the 2nd device (slot 1): type or scan at least 12 "
              "hexadecimal digits, then Enter");
    EXPECT_EQ(zeq::SerialEntryPrompt({}, 8),
              "Serial Number Entering: type or scan at least 8 hexadecimal digits, then Enter");
    // Below 0: any non-empty entry.
    EXPECT_EQ(zeq::SerialEntryPrompt({}, -3),
              "Serial Number Entering: type or scan at least 1 hexadecimal digit, then Enter");

    Pipe in;
    in.Write("12\r\r\n12345678\r");
    in.CloseWrite();
    std::FILE* out = std::tmpfile();
    std::string serial;
    EXPECT_TRUE(zeq::ReadSerialNumberLines(in.fd[0], 8, serial, {}, out, "prompt"));
    EXPECT_EQ(serial, "12345678");
    EXPECT_EQ(Drain(out), "prompt\nprompt\n");  // the empty line between is no entry
    std::fclose(out);
}

// Binary data on the input is no entry, however many hexadecimal digits its bytes hold:
// it is refused with a line saying so and the prompt asks again, as for a short entry.
TEST(SerialNumberEntry, BinaryDataIsRefusedWholeAndTheEntryAskedAgain) {
    const std::string refused =
        "Serial Number Entering: entry refused: it holds control characters or bytes that are not "
        "text (binary "
        "data), which no keyboard or scanner types\n";
    struct Case {
        const char* name;
        std::string garbage;
    };
    std::string random_bytes;
    uint32_t x = 12345;
    for (int i = 0; i < 1000; ++i) {
        x = x * 1103515245u + 12345u;
        const char c = static_cast<char>(x >> 16);
        random_bytes += (c == '\n' || c == '\r') ? '\x01' : c;
    }
    const Case cases[] = {
        {"control characters", std::string("\x01\x02"
                                           "0123456789abcdef\x1b",
                                           19)},
        {"a NUL inside digits", std::string("012345\0"
                                            "6789ab",
                                            13)},
        {"bytes past ASCII",
         "\xde\xad\xbe\xef"
         "0123456789ab"},
        {"1000 random bytes", random_bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe in;
        in.Write(c.garbage + "\n" + "0123456789ab\n");
        in.CloseWrite();
        std::FILE* out = std::tmpfile();
        std::string serial;
        EXPECT_TRUE(zeq::ReadSerialNumberLines(in.fd[0], 0, serial, {}, out, "prompt"));
        EXPECT_EQ(serial, "0123456789AB");
        EXPECT_EQ(Drain(out), "prompt\n" + refused + "prompt\n");
        std::fclose(out);
    }
}

TEST(SerialNumberEntry, AStopRequestWhileNoInputArrivesEndsTheEntryAsCancel) {
    for (const bool stop_first : {false, true}) {
        Pipe in;            // stays open, nothing written: a scanner that never scans
        in.Write("12345");  // a partial entry, no Enter
        std::stop_source stop;
        if (stop_first) stop.request_stop();
        std::string serial = "unchanged";
        auto entry = std::async(std::launch::async, [&] {
            return zeq::ReadSerialNumberLines(in.fd[0], 0, serial, stop.get_token());
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.request_stop();
        const bool ended = entry.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        in.CloseWrite();  // ends a read that ignored the stop, so a failing test does not hang
        EXPECT_TRUE(ended) << stop_first;
        EXPECT_FALSE(entry.get());
        EXPECT_EQ(serial, "unchanged");
    }
}

TEST(SerialNumberEntry, AnUnreadableInputIsCancel) {
    std::string serial;
    EXPECT_FALSE(zeq::ReadSerialNumberLines(-1, 0, serial));
    const int dir = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_FALSE(zeq::ReadSerialNumberLines(dir, 0, serial));
    ::close(dir);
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
        model.AddMessage("Dev[0] Serial Number: 0123\r\nnext");
        EXPECT_EQ(Drain(out), silent ? ""
                                     : "Begin to read SPI rom....\nRead SPI flash ROM......PASS\n"
                                       "Dev[0] Serial Number: 0123\nnext\n")
            << silent;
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
    EXPECT_EQ(Drain(out), zeq::SerialEntryPrompt({.slot = 0}, 0) +
                              "\n"
                              "Please reboot the system to make the new settings validate.\n"
                              "742xRTORVELIN: no display: this run would wait for an operator in "
                              "the production dialog, "
                              "which cannot be shown here\n");
    std::fclose(in);
    std::fclose(out);
}

// Windows turned off with ZEQ_HEADLESS=1 are no missing display, and the line says so.
TEST(HeadlessFrontEnd, ARunThatNeedsAnOperatorSaysWhyNoWindowShows) {
    const char* saved = std::getenv("ZEQ_HEADLESS");
    const std::string kept = saved != nullptr ? saved : "";
    for (const bool requested : {false, true}) {
        if (requested)
            ::setenv("ZEQ_HEADLESS", "1", 1);
        else
            ::unsetenv("ZEQ_HEADLESS");
        std::FILE* in = std::tmpfile();
        std::FILE* out = std::tmpfile();
        zeq::HeadlessFrontEnd front_end(in, out);
        front_end.RunEventLoop(true, [] {});
        const std::string said = Drain(out);
        EXPECT_EQ(said.find("no display"), requested ? std::string::npos : 15u) << said;
        EXPECT_EQ(said.find("ZEQ_HEADLESS=1: this run would wait for an operator"),
                  requested ? 15u : std::string::npos)
            << said;
        std::fclose(in);
        std::fclose(out);
    }
    if (saved != nullptr)
        ::setenv("ZEQ_HEADLESS", kept.c_str(), 1);
    else
        ::unsetenv("ZEQ_HEADLESS");
}

TEST(DisplayProbe, HeadlessWhenAskedOrWhenNoPlatformCanStart) {
    // No X server answers on display :987 and no Wayland socket exists, so only a
    // platform that needs neither can start; the toolkit would end the process if
    // given one that cannot. A display that was named but cannot be used is said.
    struct Case {
        const char* headless_env;
        const char* platform;
        bool headless;
        bool unusable;
    };
    const Case cases[] = {
        {"1", "offscreen", true, false},        // asked for
        {nullptr, "offscreen", false, false},   // needs no display server
        {nullptr, "xcb", true, true},           // the X display does not answer
        {nullptr, "xcb:nomitshm", true, true},  // arguments after the name
        {nullptr, "wayland", true, true},       // no compositor socket
        {nullptr, "wayland-egl", true, true},
        {nullptr, "wayland;xcb", true, true},  // no entry of the list can start
        {nullptr, "wayland;offscreen", false, false},
        {nullptr, "", true, true},  // empty: as if unset, and DISPLAY names one
        {nullptr, nullptr, true, true},
    };
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("DISPLAY", ":987", 1);
    for (const Case& c : cases) {
        if (c.headless_env)
            ::setenv("ZEQ_HEADLESS", c.headless_env, 1);
        else
            ::unsetenv("ZEQ_HEADLESS");
        if (c.platform)
            ::setenv("QT_QPA_PLATFORM", c.platform, 1);
        else
            ::unsetenv("QT_QPA_PLATFORM");
        const zeq::DisplayProbe probe;
        EXPECT_EQ(probe.headless(), c.headless) << (c.platform ? c.platform : "(unset)");
        EXPECT_EQ(probe.display_unusable(), c.unusable) << (c.platform ? c.platform : "(unset)");
        EXPECT_EQ(zeq::ShouldRunHeadless(), c.headless);
    }
    // No display named at all: headless without a word.
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("ZEQ_HEADLESS");
    const zeq::DisplayProbe probe;
    EXPECT_TRUE(probe.headless());
    EXPECT_FALSE(probe.display_unusable());
}

}  // namespace
