// The dialog's own hardware commands, "Set" (the link mode registers, reached by
// mapping the controller's BAR from its sysfs resource file) and "READ SN" (the
// flash through the SPI window in configuration space), run through libzeqio.so's
// hardware backend on the FUSE sysfs tree and on the simulated machine directly:
// the same messages, the same registers afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/fake_clock.h"
#include "hw/io_library.h"
#include "hw/physical_memory.h"
#include "hw/utility.h"
#include "image/serial_stamp.h"
#include "ops/link_mode_setting.h"
#include "ops/serial_number_report.h"
#include "spi/spi_registers.h"
#include "tests/support/temp_dir.h"
#include "tests/sysfs/sysfs_mount.h"

namespace zeq {
namespace {

// Collects everything a command prints into one string that starts with "Message:". AddMessage
// puts a CRLF before each line, and SetMessageText replaces the whole text, so the final string
// captures the messages for comparison between runs.
class RecordingText final : public MessageArea, public MessageText {
  public:
    std::string text = "Message:";
    void AddMessage(std::string_view line) override { text.append("\r\n").append(line); }
    // Nothing to scroll, because the text is only inspected after the command returns.
    void ScrollMessagesToEnd() override {}
    void SetMessageText(std::string_view t) override { text = t; }
    void AppendMessageText(std::string_view t) override { text.append(t); }
};

// Settled links with both ports flagged; every other bit set, so that each bit the
// command clears shows.
const char* const kLinkRegisters =
    R"("mmio": { "0xD54": "0x03", "0x829": "0xFF", "0xD56": "0xF0", "0xEFE": "0x07", "0xF32": "0x00", "0xF45": "0xFF" })";
// Offsets read back after each command; 0xD54 is preset in the machine but not compared.
const uint32_t kLinkOffsets[] = {0x829, 0xD56, 0xEFE, 0xF32, 0xF45};

// Builds machine.json with `controllers` controllers on buses 1, 2 and so on, each at device 0,
// function 0, with the same link registers and a flash named flash<i>.bin. A count of 2 gives
// buses 1 and 2 with flash0.bin and flash1.bin.
std::string Machine(int controllers) {
    std::string json = R"({ "controllers": [)";
    for (int i = 0; i < controllers; ++i) {
        json += std::string(i ? "," : "") + R"({ "bus": )" + std::to_string(i + 1) +
                R"(, "device": 0, "function": 0, "device_id": "0x0742", )" + kLinkRegisters +
                R"(, "flash": { "part": "MX25L512E", "timing": "instant", "contents": "flash)" +
                std::to_string(i) + R"(.bin" } })";
    }
    return json + "] }";
}

// Returns a 64 KB erased image of all 0xFF with the serial stamped in. A stamping failure is
// recorded as a test failure, but the image is still returned.
std::string StampedFlash(const std::string& serial) {
    std::vector<uint8_t> bytes(64 * 1024, 0xFF);
    EXPECT_EQ(image::StampSerialNumber(bytes, serial), kStatusOk);
    return std::string(bytes.begin(), bytes.end());
}

struct Outcome {
    std::string text;
    std::vector<std::map<uint32_t, int>>
        registers;  // per controller, offset -> byte (-1: unreadable)
    // Defaulted equality compares the text and every register map, so any difference between the
    // two runs fails EXPECT_EQ.
    bool operator==(const Outcome&) const = default;
};

using Command = std::function<void(const ControllerAccess&, RecordingText&)>;

class SysfsDialog : public testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = test::FuseUnavailable(); !why.empty())
            GTEST_SKIP() << "FUSE unavailable: " << why;
    }
    // Unloading the library and clearing both variables keeps one test's backend choice from
    // reaching the next test.
    void TearDown() override {
        DriverIo().UnloadZeqIODriver();
        ::unsetenv("ZEQIO_SYSFS");
        ::unsetenv("ZEQIO_SIM");
    }

    // Runs `command` on a fresh machine of `controllers` controllers whose flashes
    // hold `flashes`, through the tree or directly.
    Outcome Run(bool on_tree, int controllers, const std::vector<std::string>& flashes,
                const Command& command) {
        // Each run gets fresh directories, so the direct run and the tree run start from identical
        // flashes and registers.
        test::TempDir machine, program;
        test::WriteFileBytes(machine.file("machine.json"), Machine(controllers));
        for (size_t i = 0; i < flashes.size(); ++i)
            test::WriteFileBytes(machine.file("flash" + std::to_string(i) + ".bin"), flashes[i]);
        std::unique_ptr<test::SysfsMount> mount;
        // Unloaded before the environment changes, so the load below picks up the backend chosen
        // here.
        DriverIo().UnloadZeqIODriver();
        if (on_tree) {
            mount = std::make_unique<test::SysfsMount>(machine.path());
            if (!mount->mounted()) {
                // A mount that fails because FUSE cannot mount marks a skip, and any other mount
                // failure is a test failure. Either way an empty Outcome is returned.
                skipped_ = mount->skip();
                if (!skipped_) ADD_FAILURE() << mount->problem();
                return {};
            }
            ::unsetenv("ZEQIO_SIM");
            ::setenv("ZEQIO_SYSFS", mount->root().c_str(), 1);
        } else {
            ::unsetenv("ZEQIO_SYSFS");
            ::setenv("ZEQIO_SIM", machine.path().c_str(), 1);
        }
        Outcome outcome;
        // A return of 0 means the library did not load.
        if (DriverIo().LoadZeqIODriver() == 0) {
            ADD_FAILURE() << "the I/O library did not load";
            return outcome;
        }
        FakeClock clock{5};
        CUtility utility{DriverIo(), program.path()};
        // The bus is scanned before the command runs. The read-back below uses
        // utility.record(slot) for each controller.
        utility.ScanPciBus();
        CSPICtrl spi;
        CSPIFlash flash{spi};
        SpiControllerRecords spi_records{};
        FlashPartRecords flash_records{};
        RecordingText text;
        command(ControllerAccess{spi, flash, utility, spi_records, flash_records, DriverIo(), clock,
                                 nullptr},
                text);
        outcome.text = text.text;
        for (int slot = 0; slot < controllers; ++slot) {
            const ControllerRecord& r = utility.record(slot);
            // The register base is the memory-base dword from configuration space with its flag
            // bits masked off. Each link register is then read as a dword at base + offset, and
            // only its low byte is kept, or -1 if the physical read fails.
            const uint32_t base =
                DriverIo().PCI_Read_DWORD(r.bus, r.device, r.function, spi_reg::kCfgMemoryBase) &
                ~spi_reg::kMemoryBaseFlags;
            std::map<uint32_t, int> bytes;
            for (const uint32_t offset : kLinkOffsets) {
                uint8_t dword[4] = {};
                bytes[offset] = ReadPhysical(DriverIo(), dword, sizeof dword, base + offset) == 0
                                    ? dword[0]
                                    : -1;
            }
            outcome.registers.push_back(bytes);
        }
        // Unloaded before `mount` goes out of scope at the return, which stops the server.
        DriverIo().UnloadZeqIODriver();
        return outcome;
    }

    // Set by Run when FUSE cannot mount the tree; the tests check it only after both runs.
    bool skipped_ = false;
};

TEST_F(SysfsDialog, SetWritesTheLinkRegistersThroughTheMappedBarAsOnTheSimulatedMachine) {
    struct Case {
        int port;
        uint8_t generation, mode;
    };
    // One case per port, each with a fresh pair of runs.
    for (const Case& c : {Case{0, 2, 4}, Case{1, 0, 1}}) {
        SCOPED_TRACE("port " + std::to_string(c.port));
        const Command set = [&](const ControllerAccess& access, RecordingText& text) {
            SetLinkMode(access, LinkModeChoice{c.port, c.generation, c.mode}, text, text, {});
        };
        const Outcome direct = Run(false, 2, {}, set);
        const Outcome tree = Run(true, 2, {}, set);
        if (skipped_) GTEST_SKIP() << "FUSE unavailable";
        EXPECT_EQ(tree, direct) << tree.text;
        EXPECT_NE(tree.text.find("Success!!"), std::string::npos) << tree.text;
        // The registers did change: the command reached them through the mapping.
        ASSERT_EQ(tree.registers.size(), 2u);
        // Controller 0's 0xEFE started at 0x07, so any other value shows the write went through.
        EXPECT_NE(tree.registers[0].at(0xEFE), 0x07);
    }
}

TEST_F(SysfsDialog, ReadSnReadsEachStampThroughTheConfigurationWindowAsOnTheSimulatedMachine) {
    // Three controllers: a short serial, an erased flash and a 20-character serial.
    const std::vector<std::string> flashes = {StampedFlash("ZQ0001"),
                                              std::string(64 * 1024, '\xFF'),
                                              StampedFlash("0123456789ABCDEFGHIJ")};
    const Command read_sn = [](const ControllerAccess& access, RecordingText& text) {
        ReadSerialNumbers(access, text, {});
    };
    const Outcome direct = Run(false, 3, flashes, read_sn);
    const Outcome tree = Run(true, 3, flashes, read_sn);
    if (skipped_) GTEST_SKIP() << "FUSE unavailable";
    EXPECT_EQ(tree, direct);
    EXPECT_NE(tree.text.find("Dev[0] Serial Number: ZQ0001"), std::string::npos) << tree.text;
    EXPECT_NE(tree.text.find("Dev[1] No Serial Number!!"), std::string::npos) << tree.text;
    EXPECT_NE(tree.text.find("Dev[2] Serial Number: 0123456789ABCDEFGHIJ"), std::string::npos)
        << tree.text;
}

}  // namespace
}  // namespace zeq
