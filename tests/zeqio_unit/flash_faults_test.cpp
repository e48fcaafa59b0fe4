// The flash faults of machine.json, the contents file kept in place, and the
// machine used from several threads.
#include <gtest/gtest.h>

#include <thread>

#include "tests/zeqio_unit/spi_window_driver.h"

namespace zeq::test {
namespace {

// Runs one program the way a host must: write enable first so the chip accepts the program, then
// polling until busy clears so the next caller never meets a busy chip.
void ProgramOne(SpiWindow& spi, uint32_t addr, const std::vector<uint8_t>& data) {
    spi.WriteEnable();
    spi.Program(addr, data);
    spi.WaitReady();
}

TEST(FlashFaults, IgnoredProgramLooksAcceptedButChangesNothing) {
    OneChipMachine m(R"({"part":"MX25L4006E","faults":{"ignore_program":true}})");
    m.spi->WriteEnable();
    m.spi->Program(0, {0x12, 0x34});
    // With ignore_program the chip still goes busy and clears the write enable latch, so status
    // reads just 0x01 and the host cannot tell the difference.
    EXPECT_EQ(m.spi->Status(), 0x01) << "busy and the latch cleared, as for a real program";
    m.spi->WaitReady();
    // The erased bytes stay 0xFF after the program finishes.
    EXPECT_EQ(m.spi->Read(0, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
}

TEST(FlashFaults, StuckZeroBitsReadZeroWhateverIsWrittenOrErased) {
    OneChipMachine m(
        R"({"part":"MX25L4006E","faults":{"stuck_zero_bits":[{"address":"0x1234","mask":"0x81"}]}})");
    // Mask 0x81 holds bits 7 and 0 at zero at 0x1234 only. The erased byte there reads 0xFF &
    // ~0x81 = 0x7E, its neighbours read 0xFF, and programming 0xF0 leaves 0xF0 & 0x7E = 0x70.
    EXPECT_EQ(m.spi->Read(0x1233, 3), (std::vector<uint8_t>{0xFF, 0x7E, 0xFF}));
    ProgramOne(*m.spi, 0x1234, {0xF0});
    EXPECT_EQ(m.spi->Read(0x1234, 1)[0], 0x70);
}

TEST(FlashFaults, FlipReadOnceInvertsOnlyTheFirstReadOfEachAddress) {
    OneChipMachine m(R"({"part":"MX25L4006E","faults":{"flip_read_once":["0x2000","0x2002"]}})");
    ProgramOne(*m.spi, 0x2000, {0x0F, 0x0F, 0x0F});
    // The first read inverts 0x0F to 0xF0 at the two listed addresses and leaves 0x2001 alone. A
    // second read of the same bytes returns them unflipped.
    EXPECT_EQ(m.spi->Read(0x2000, 3), (std::vector<uint8_t>{0xF0, 0x0F, 0xF0}));
    EXPECT_EQ(m.spi->Read(0x2000, 3), (std::vector<uint8_t>{0x0F, 0x0F, 0x0F}));
}

TEST(FlashContents, ProgrammedBytesAreInTheFileAtOnceAndSurviveAPowerCycle) {
    OneChipMachine m(R"({"part":"MX25L4006E"})");
    // 0x7FFFE is two bytes before the end of the 512 KiB (0x80000-byte) part, so the pair fills
    // its last two bytes.
    ProgramOne(*m.spi, 0x7FFFE, {0xAB, 0xCD});
    // The machine is still running, as a killed process would have left it.
    EXPECT_EQ(m.contents().substr(0x7FFFE), "\xAB\xCD");
    m.Reload();
    // The three-byte read passes 0x7FFFF and wraps to address 0, which is still erased.
    EXPECT_EQ(m.spi->Read(0x7FFFE, 3), (std::vector<uint8_t>{0xAB, 0xCD, 0xFF}))
        << "the read rolls over to 0";
}

TEST(FlashContents, AFileOfTheWrongSizeIsRefusedAtLoad) {
    TempDir dir;
    WriteFileBytes(dir.file("machine.json"),
                   R"({"controllers":[{"bus":1,"device":0,"function":0,"device_id":"0x0742",
                       "flash":{"part":"MX25L4006E","contents":"f.bin"}}]})");
    // 1000 bytes against the part's 524288, so Load returns null and its message names f.bin.
    WriteFileBytes(dir.file("f.bin"), std::string(1000, '\xFF'));
    std::string error;
    EXPECT_EQ(zeqio::sim::SimMachine::Load(dir.path(), error), nullptr);
    EXPECT_NE(error.find("f.bin"), std::string::npos) << error;
}

// Threaded: each thread works its own command stream on one controller of a shared
// machine while others hammer the same controller's configuration space; the
// counters and the flash must come out exact. Run under TSan with -R Threaded.
TEST(ThreadedSimMachine, KeepsEachControllerConsistentUnderConcurrentAccess) {
    TempDir dir;
    WriteFileBytes(dir.file("machine.json"), R"({"controllers":[
        {"bus":1,"device":0,"function":0,"device_id":"0x0742","flash":{"part":"MX25L4006E"}},
        {"bus":2,"device":0,"function":0,"device_id":"0x0742","flash":{"part":"W25X40CL"}}]})");
    std::string error;
    auto machine = zeqio::sim::SimMachine::Load(dir.path(), error);
    ASSERT_NE(machine, nullptr) << error;
    constexpr int kPrograms = 200;
    constexpr int kReads = 20000;
    std::vector<std::thread> threads;
    for (uint8_t bus : {1, 2}) {
        threads.emplace_back([&machine, bus] {
            SpiWindow spi(*machine, bus);
            spi.Grant();
            // Writes the low byte of i at the start of each of 200 separate 256-byte pages, 0 up
            // to 199 * 256 = 50944, all inside the part.
            for (int i = 0; i < kPrograms; ++i) ProgramOne(spi, uint32_t(i) * 256, {uint8_t(i)});
        });
        threads.emplace_back([&machine, bus] {
            // These configuration reads race the other thread's window accesses on the same
            // controller.
            for (int i = 0; i < kReads; ++i) (void)machine->ConfigRead32(bus, 0, 0, 0x00);
        });
    }
    for (auto& t : threads) t.join();
    for (uint8_t bus : {1, 2}) {
        SCOPED_TRACE(int(bus));
        // The index bus - 1 holds because the controllers are listed for buses 1 and 2 in that
        // order.
        zeqio::sim::SimController& c = machine->controller(bus - 1);
        // 0x02 is counted once per ProgramOne, so exactly kPrograms on each controller.
        EXPECT_EQ(c.spi_counters().commands[0x02], uint64_t{kPrograms});
        // GE rather than EQ, because the SpiWindow's own register traffic also counts as
        // configuration reads.
        EXPECT_GE(c.counters().config_reads, uint64_t{kReads});
        SpiWindow spi(*machine, bus);
        // Samples pages 0, 37, 74, 111, 148 and 185.
        for (int i = 0; i < kPrograms; i += 37)
            EXPECT_EQ(spi.Read(uint32_t(i) * 256, 1)[0], uint8_t(i));
    }
}

}  // namespace
}  // namespace zeq::test
