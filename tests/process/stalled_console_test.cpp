// A terminal that stops taking output in the middle of a write (the operator presses
// Ctrl-S; an ssh link stalls once the pty's buffer is full) must not hold the chip:
// the update runs to its end and the program ends, with every flash verified.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "image/image_builder.h"
#include "tests/process/tool_fixtures.h"
#include "tests/process/tool_run.h"

namespace {

using zeq::test::ToolFolder;

// About 450 KB, most of an MX25L4006E: the size of a real firmware image.
std::string LargeImage() {
    zeq::image::ImageParts parts;
    parts.option_rom = zeq::image::MakeOptionRom(1, 0x08);
    parts.firmware = zeq::image::Bytes(440 * 1024, 0x5A);
    parts.firmware_version = zeq::image::FirmwareVersionBytes{0x13, 0x01, 0x15, 0x00, 0x02, 0x08};
    const auto bytes = zeq::image::BuildImage(parts);
    return std::string(bytes.begin(), bytes.end());
}

// A pseudo-terminal with the default line discipline, so that a Ctrl-S typed on it
// stops its output as it stops a real one.
struct Pty {
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~Pty() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    // Reads until `text` has been shown (at most 60 s); what was read.
    std::string ReadUntil(const std::string& text) const {
        std::string shown;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (shown.find(text) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            shown.append(buffer, static_cast<size_t>(n));
        }
        return shown;
    }
    int master = -1;
    int slave = -1;
};

TEST(StalledConsole, ATerminalStoppedByCtrlSMidWriteDoesNotHoldTheChips) {
    constexpr int kControllers = 4;
    const ToolFolder folder(zeq::test::MachineJson({.controllers = kControllers}));
    ASSERT_TRUE(zeq::test::SaveUpdateSettings(folder.file("742XRTORVELIN.ini")));
    const std::string image = LargeImage();
    folder.Write("firmware.rom", image);
    Pty terminal;
    ASSERT_GE(terminal.slave, 0);

    const pid_t pid = folder.Start({"/A"}, "", terminal.slave);
    ASSERT_GT(pid, 0);
    ::close(terminal.slave);
    terminal.slave = -1;
    // The first chip is being programmed: the operator stops the terminal, and
    // nobody reads it again.
    const std::string shown = terminal.ReadUntil("\rdev 0: program");
    ASSERT_NE(shown.find("\rdev 0: program"), std::string::npos) << shown;
    ASSERT_EQ(::write(terminal.master, "\x13", 1), 1);

    // Before, the first write to the stopped terminal held the worker, its chip half
    // programmed, until the test's limit ended the tool. The limit is a backstop only:
    // the run takes seconds.
    EXPECT_EQ(zeq::test::WaitBounded(pid), 0);
    const std::string whole_flash = image + std::string(512 * 1024 - image.size(), '\xFF');
    for (int i = 0; i < kControllers; ++i) {
        EXPECT_TRUE(zeq::test::ReadFileBytes(
                        folder.machine_file("flash" + std::to_string(i) + ".bin")) == whole_flash)
            << "controller " << i;
    }
    EXPECT_EQ(folder.LogFiles(), 1);
}

}  // namespace
