// A chip's erase and write through the gate that what stops the program asks first:
// a stop (the job limit) or a closed gate (a signal) that comes before the write
// keeps the chip from being started; one that comes during the write does not cut
// it. On a simulated machine, the flash compared byte for byte afterwards.
#include <gtest/gtest.h>

#include <future>

#include "image/image_builder.h"
#include "ops/flash_operations.h"
#include "ops/flash_write_gate.h"
#include "tests/ops/sim_controllers.h"

namespace {

using namespace zeq;

// The real library, and a hook on every register write the operations make (the
// SPI master is reached through a window in configuration space).
class WatchedIo final : public IoLibrary {
  public:
    // Runs before each configuration-space dword write and each memory write, so the test sees the
    // gate's state at the moment the operation touches the SPI master; left empty, writes simply
    // pass through.
    std::function<void()> on_write;
    uint32_t LoadZeqIODriver() override { return DriverIo().LoadZeqIODriver(); }
    uint32_t UnloadZeqIODriver() override { return DriverIo().UnloadZeqIODriver(); }
    // Reads go straight through without the hook, so only writes can observe or trigger a cut.
    uint32_t PCI_Read_DWORD(uint32_t b, uint32_t d, uint32_t f, uint32_t o) override {
        return DriverIo().PCI_Read_DWORD(b, d, f, o);
    }
    uint32_t PCI_Write_DWORD(uint32_t b, uint32_t d, uint32_t f, uint32_t o, uint32_t v) override {
        if (on_write) on_write();  // the SPI master's register window
        return DriverIo().PCI_Write_DWORD(b, d, f, o, v);
    }
    uint32_t PCI_Read_BYTE(uint32_t b, uint32_t d, uint32_t f, uint32_t o) override {
        return DriverIo().PCI_Read_BYTE(b, d, f, o);
    }
    uint32_t MapZeqIO(uint32_t a, uint32_t n) override { return DriverIo().MapZeqIO(a, n); }
    uint32_t UnmapZeqIO(uint32_t a, uint32_t n) override { return DriverIo().UnmapZeqIO(a, n); }
    uint32_t ReadMEM(uint32_t a, uint32_t s, void* b) override {
        return DriverIo().ReadMEM(a, s, b);
    }
    uint32_t WriteMEM(uint32_t a, uint32_t s, const void* v) override {
        if (on_write) on_write();
        return DriverIo().WriteMEM(a, s, v);
    }
};

// Stands in for every dialog interface the operations take, keeping only the messages so the final
// PASS/FAIL line can be checked; any yes/no question is answered no.
class Quiet final : public MessageArea,
                    public DeviceBox,
                    public VersionLabels,
                    public MessageBoxes,
                    public SerialNumberDialog {
  public:
    std::vector<std::string> messages;
    void AddMessage(std::string_view t) override { messages.emplace_back(t); }
    void ScrollMessagesToEnd() override {}
    void AddDeviceLine(std::string_view) override {}
    void SetFirmwareVersionLabel(std::string_view) override {}
    void SetOptionRomVersionLabel(std::string_view) override {}
    void ShowOk(std::string_view) override {}
    bool AskYesNo(std::string_view) override { return false; }
    bool EnterSerialNumber(int, int32_t, std::string& serial, std::stop_token) override {
        serial = "SN0123456789";
        return true;
    }
    void ShowSerialNumber(std::string_view) override {}
};

// Whether a shutdown would be held off, as logind would see it.
class RecordingInhibitor final : public ShutdownInhibitor {
  public:
    // Counts each hold so the test can require the write to take it exactly once.
    void Hold(std::string_view) override {
        held_ = true;
        ++holds;
    }
    void Release() override { held_ = false; }
    bool held() const override { return held_; }
    int holds = 0;

  private:
    bool held_ = false;
};

// Before-cuts are applied before the operation is called; during-cuts are applied from the write
// hook, on each write made while slot 0 is inside the gate.
enum class Cut {
    kNothing,
    kStopBeforeWrite,
    kStopDuringWrite,
    kGateClosedBeforeWrite,
    kGateClosedDuringWrite
};

struct WindowCase {
    const char* name;
    bool erase_only;  // EraseSpiRom instead of an update
    Cut cut;
    // Also the expected outcome: status OK, the hook saw a write inside the gate, and the
    // inhibitor is still held.
    bool started;  // the chip was changed: written whole (or erased whole)
};

class WriteWindow : public test::SimControllersTest,
                    public testing::WithParamInterface<WindowCase> {};

TEST_P(WriteWindow, AStartedChipRunsToTheEndOfItsVerifyAndAnUnstartedOneIsLeftAlone) {
    const WindowCase& c = GetParam();
    // 64 KiB of 0x11 differs from both erased 0xFF and the image bytes, so any partial erase or
    // write shows up in the comparison.
    const std::string old_flash(64 * 1024, '\x11');
    test::WriteFileBytes(machine_.file("flash0.bin"), old_flash);
    Load(test::SimControllers({test::SimFlash("MX25L512E", 0)}));

    image::ImageParts parts;
    parts.option_rom = image::MakeOptionRom(1, 0x07);
    // 0x6000 bytes, that is 24 KiB of 0x5A, so the image covers only the start of the chip.
    parts.firmware = image::Bytes(0x6000, 0x5A);
    parts.firmware_version = image::FirmwareVersionBytes{0x12, 0x09, 0x21, 0x00, 0x00, 0x01};
    const image::Bytes image = image::BuildImage(parts);
    test::WriteFileBytes(program_dir_.file("fw.rom"), std::string(image.begin(), image.end()));
    CIni settings;
    settings.load_fw = program_dir_.file("fw.rom");
    settings.serialnumber_enable = 0;

    RecordingInhibitor inhibitor;
    // The gate takes the inhibitor so that entering a write can hold off shutdown for as long as
    // the write runs.
    FlashWriteGate gate(&inhibitor);
    std::stop_source stop;
    WatchedIo io;
    bool seen_writing = false;
    io.on_write = [&] {
        // Writes made before Enter or after Leave are ignored here, so a cut counts as during only
        // when it lands inside the write window.
        if (gate.writing_slot() != 0) return;  // not (yet, or no longer) within the write
        seen_writing = true;
        EXPECT_TRUE(inhibitor.held()) << "a shutdown could cut this write";
        if (c.cut == Cut::kStopDuringWrite) stop.request_stop();
        if (c.cut == Cut::kGateClosedDuringWrite) {
            // Close reports the slot that is writing, 0 here; the last part of the second test
            // shows it returns -1 when nothing is writing.
            EXPECT_EQ(gate.Close(), 0);
        }
    };
    // Requested before the call, so the operation sees the stop on its first check.
    if (c.cut == Cut::kStopBeforeWrite) stop.request_stop();
    if (c.cut == Cut::kGateClosedBeforeWrite) gate.Close();

    Quiet dialog;
    // The watched io is passed in, so every register write the operations make goes through the
    // hook.
    const ControllerAccess access{spi_,           flash_, utility_,      spi_records_,
                                  flash_records_, io,     SystemClock(), nullptr};
    // The same Quiet object fills all five dialog roles.
    FlashOperations ops(FlashOperationsDeps{access, dialog, dialog, dialog, dialog, dialog, &gate});
    const Status status =
        c.erase_only ? ops.EraseSpiRom(0, stop.get_token())
                     : ops.UpdateFirmware(0, UpdateMode::kUpdate, settings, stop.get_token());

    const std::string flash = test::ReadFileBytes(machine_.file("flash0.bin"));
    std::string expected = old_flash;
    // A started update leaves the image at offset 0 and 0xFF after it; for example, with an image
    // of N bytes, bytes 0 to N-1 hold the image and the rest are 0xFF.
    if (c.started) {
        expected = std::string(64 * 1024, '\xFF');
        if (!c.erase_only) std::copy(image.begin(), image.end(), expected.begin());
    }
    // Only feeds the failure message with the first differing offset, so a write cut halfway
    // points to where the old contents resume.
    const auto differ = std::mismatch(flash.begin(), flash.end(), expected.begin(), expected.end());
    EXPECT_TRUE(flash == expected) << "the flash is neither the old contents nor the new, from "
                                   << (differ.first - flash.begin()) << " of " << flash.size();
    // A cut during the write still ends in OK, because the write runs to the end of its verify.
    EXPECT_EQ(status, c.started ? kStatusOk : kStatusFail);
    EXPECT_EQ(seen_writing, c.started);
    // After the call returns, no slot may be left inside the gate, whether or not the write
    // started.
    EXPECT_EQ(gate.writing_slot(), -1);
    // Taken by the write and kept for the rest of the run, which lets it go at its end.
    EXPECT_EQ(inhibitor.held(), c.started);
    // A run that never started writes never takes the inhibitor.
    EXPECT_EQ(inhibitor.holds, c.started ? 1 : 0);
    EXPECT_EQ(dialog.messages.back(), c.erase_only
                                          ? (c.started ? "Erase SPI flash ROM......PASS"
                                                       : "Erase SPI flash ROM......FAIL!!!")
                                          : (c.started ? "Update SPI flash ROM......PASS!!!"
                                                       : "Update SPI flash ROM......FAIL!!!"));
}

// The erase cases cover only the stop; the gate-closed cuts are tried with updates alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteWindow,
    testing::Values(WindowCase{"UpdateUncut", false, Cut::kNothing, true},
                    WindowCase{"UpdateStoppedBefore", false, Cut::kStopBeforeWrite, false},
                    WindowCase{"UpdateStoppedDuring", false, Cut::kStopDuringWrite, true},
                    WindowCase{"UpdateGateClosedBefore", false, Cut::kGateClosedBeforeWrite, false},
                    WindowCase{"UpdateGateClosedDuring", false, Cut::kGateClosedDuringWrite, true},
                    WindowCase{"EraseStoppedBefore", true, Cut::kStopBeforeWrite, false},
                    WindowCase{"EraseStoppedDuring", true, Cut::kStopDuringWrite, true}),
    [](const testing::TestParamInfo<WindowCase>& p) { return std::string(p.param.name); });

TEST(FlashWriteGate, APausedGateHoldsTheNextChipBackUntilResumedClosedOrStopped) {
    FlashWriteGate gate;
    // Pausing with no writer returns -1 and makes later Enter calls wait.
    EXPECT_EQ(gate.Pause(), -1);
    std::stop_source stop;
    // The future's destructor waits for the thread, so an Enter that never returned would hang the
    // test here rather than fail it.
    auto held = std::async(std::launch::async, [&] { return gate.Enter(2, stop.get_token()); });
    // Still waiting after 50 ms shows that Enter blocks while the gate is paused.
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gate.Resume();
    EXPECT_TRUE(held.get());
    // Once Resume has let it in, the gate records the slot passed to Enter until Leave.
    EXPECT_EQ(gate.writing_slot(), 2);
    gate.Leave();

    gate.Pause();
    auto stopped = std::async(std::launch::async, [&] { return gate.Enter(1, stop.get_token()); });
    // Sent to a waiter on a gate that is still paused, the stop makes Enter return false instead
    // of going on to write.
    stop.request_stop();
    EXPECT_FALSE(stopped.get());

    FlashWriteGate closing;
    closing.Pause();
    // An empty token can never be stopped, so only Close can release this waiter.
    auto closed = std::async(std::launch::async, [&] { return closing.Enter(1, {}); });
    EXPECT_EQ(closing.Close(), -1);
    EXPECT_FALSE(closed.get());
    EXPECT_EQ(closing.writing_slot(), -1);
}

}  // namespace
