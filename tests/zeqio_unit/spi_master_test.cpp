// The simulated SPI master behind window indices 0xA00/0xA04, driven by raw
// configuration accesses: grant, chip select, cycles, and its two faults.
#include <gtest/gtest.h>

#include "tests/zeqio_unit/spi_window_driver.h"

namespace zeq::test {
namespace {

constexpr const char* kMx = R"({"part":"MX25L4006E"})";

TEST(SpiMaster, StartsDeselectedAndIdleAndGrantsOnRequest) {
    OneChipMachine m(kMx);  // the fixture has asked for the grant
    SpiWindow& spi = *m.spi;
    EXPECT_EQ(spi.Reg(kSpiControl), kDeselectBit | kRequestBit | kGrantBit);
    spi.Release();
    EXPECT_EQ(spi.Reg(kSpiControl) & (kRequestBit | kGrantBit), 0u);
    spi.Grant();
    EXPECT_EQ(spi.Reg(kSpiControl) & (kRequestBit | kGrantBit), kRequestBit | kGrantBit);
}

TEST(SpiMaster, InputCycleFillsTheDataRegisterFirstByteLowAndKeepsTheBytesAbove) {
    OneChipMachine m(kMx);
    SpiWindow& spi = *m.spi;
    spi.Select();
    spi.Out({0x9F});
    spi.SetReg(kSpiData, 0xAABBCCDD);
    spi.Start(3, false);
    EXPECT_EQ(spi.Reg(kSpiData), 0xAA1320C2u);
    EXPECT_EQ(spi.Reg(kSpiControl) & kBusyBit, 0u) << "the cycle is over when the host looks";
    spi.Deselect();
}

TEST(SpiMaster, ByteCountsZeroAndFiveToSevenMoveNothing) {
    OneChipMachine m(kMx);
    SpiWindow& spi = *m.spi;
    spi.Select();
    for (uint32_t count : {0u, 5u, 6u, 7u}) {
        spi.SetReg(kSpiData, 0x9F);
        spi.Start(count, true);
    }
    spi.Deselect();
    uint64_t total = 0;
    for (uint64_t n : m.counters().commands) total += n;
    EXPECT_EQ(total, 0u);
}

TEST(SpiMaster, CountsConfigurationAccessesAndCommandsByOpcode) {
    OneChipMachine m(kMx);
    const zeqio::sim::AccessCounters before = m.machine->controller(0).counters();
    m.spi->Status();
    m.spi->Status();
    m.spi->Read(0, 8);
    const zeqio::sim::AccessCounters after = m.machine->controller(0).counters();
    const zeqio::sim::SpiCounters spi = m.counters();
    EXPECT_EQ(spi.commands[0x05], 2u);
    EXPECT_EQ(spi.commands[0x03], 1u);
    // A status read: select 4 accesses (1 read), a 1-byte output cycle 6 (1 read), a
    // 1-byte input cycle 6 (2 reads), deselect 4 (1 read). The read: 4 + 6 + 2 * 6 + 4,
    // 7 of them reads.
    EXPECT_EQ(after.config_reads - before.config_reads, 2 * 5u + 7u);
    EXPECT_EQ(after.config_writes - before.config_writes, 2 * 15u + 19u);
}

TEST(SpiMaster, ChipJudgesACommandWhenChipSelectRises) {
    OneChipMachine m(kMx);
    SpiWindow& spi = *m.spi;
    spi.Select();
    spi.Out({0x06});
    spi.Out({0x00});  // a stray byte before chip select rises: not a write enable any more
    spi.Deselect();
    EXPECT_EQ(spi.Status() & 0x02, 0);
    EXPECT_EQ(m.counters().chip.refused_malformed, 1u);
    spi.WriteEnable();
    EXPECT_EQ(spi.Status() & 0x02, 0x02);
}

TEST(SpiMaster, GivingTheBusBackMidCommandDeselectsTheChip) {
    OneChipMachine m(kMx);
    SpiWindow& spi = *m.spi;
    spi.Select();
    spi.Out({0x06});
    spi.Release();  // the controller takes the bus and raises chip select
    spi.Grant();
    EXPECT_EQ(spi.Reg(kSpiControl) & kDeselectBit, 0u) << "the register keeps what the host wrote";
    spi.Deselect();
    EXPECT_EQ(spi.Status() & 0x02, 0x02);
}

TEST(SpiMaster, WithoutTheGrantCyclesReachNoChip) {
    for (const char* extra : {"", R"("grant":"never",)"}) {
        SCOPED_TRACE(extra);
        OneChipMachine m(kMx, extra);
        SpiWindow& spi = *m.spi;
        if (*extra == '\0') spi.Release();
        EXPECT_EQ(spi.Reg(kSpiControl) & kGrantBit, 0u);
        EXPECT_EQ(spi.Command({0x9F}, 3), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
        spi.WriteEnable();
        spi.Program(0, {0x00});
        spi.Command({0xC7});
        EXPECT_TRUE(SameBytes(m.contents(), std::string(512 * 1024, '\xFF')));
        uint64_t total = 0;
        for (uint64_t n : m.counters().commands) total += n;
        EXPECT_EQ(total, 0u);
    }
}

TEST(SpiMaster, StuckBusyNeverClearsAndRunsNoCycle) {
    OneChipMachine m(kMx, R"("spi_stuck_busy":true,)");
    SpiWindow& spi = *m.spi;
    EXPECT_NE(spi.Reg(kSpiControl) & kBusyBit, 0u);
    spi.SetReg(kSpiData, 0x12345678);
    spi.Select();
    spi.Out({0x9F});
    spi.Start(3, false);
    EXPECT_EQ(spi.Reg(kSpiData), 0x9Fu) << "the data register holds what was last written";
    EXPECT_NE(spi.Reg(kSpiControl) & kBusyBit, 0u);
    spi.Deselect();
    EXPECT_EQ(m.counters().commands[0x9F], 0u);
}

// With spi_busy_reads the master behaves as a real one that shifts while the host
// looks: busy reads 1 for that many control reads after a start, and only then do
// the bytes reach the chip and (input) the data register.
TEST(SpiMaster, BusyHoldsForTheConfiguredReadsAndTheBytesArriveWhenItClears) {
    OneChipMachine m(kMx, R"("spi_busy_reads":2,)");
    SpiWindow& spi = *m.spi;
    spi.Select();
    spi.SetReg(kSpiData, 0x9F);
    spi.Start(1, true);  // its read-back happens before the start: not busy yet
    EXPECT_NE(spi.Reg(kSpiControl) & kBusyBit, 0u);
    EXPECT_EQ(m.counters().commands[0x9F], 0u) << "the opcode is still being shifted out";
    EXPECT_NE(spi.Reg(kSpiControl) & kBusyBit, 0u);
    EXPECT_EQ(spi.Reg(kSpiControl) & kBusyBit, 0u);
    EXPECT_EQ(m.counters().commands[0x9F], 1u);

    spi.Start(3, false);
    EXPECT_EQ(spi.Reg(kSpiData), 0x9Fu) << "read before busy cleared: the old bytes";
    for (int reads = 0; reads < 10 && (spi.Reg(kSpiControl) & kBusyBit) != 0; ++reads) {
    }
    EXPECT_EQ(spi.Reg(kSpiData), 0x1320C2u);
    spi.Deselect();
    const zeqio::sim::MasterEvents events = m.counters().master;
    EXPECT_EQ(events.starts_while_busy, 0u);
    EXPECT_EQ(events.writes_while_busy, 0u);
}

TEST(SpiMaster, WritesWhileACycleRunsAreCountedAndASecondStartIsDropped) {
    OneChipMachine m(kMx, R"("spi_busy_reads":3,)");
    SpiWindow& spi = *m.spi;
    spi.Select();
    spi.SetReg(kSpiData, 0x06);
    spi.Start(1, true);
    spi.SetReg(kSpiData, 0x04);  // too early: the running cycle already took 0x06
    spi.Start(1, true);          // the read-modify-write sees busy and writes the start bit back
    for (int reads = 0; reads < 10 && (spi.Reg(kSpiControl) & kBusyBit) != 0; ++reads) {
    }
    spi.Deselect();
    const zeqio::sim::SpiCounters c = m.counters();
    EXPECT_EQ(c.master.starts_while_busy, 1u);
    EXPECT_EQ(c.master.writes_while_busy, 2u);
    EXPECT_EQ(c.commands[0x06], 1u);
    EXPECT_EQ(c.commands[0x04], 0u);
    spi.wait_idle = true;
    EXPECT_EQ(spi.Status() & 0x02, 0x02) << "the write enable went through alone";
    EXPECT_EQ(m.counters().master.writes_while_busy, 2u);
}

TEST(SpiMaster, DelayedGrantShowsAfterTheConfiguredReadsAndCyclesBeforeItReachNoChip) {
    OneChipMachine m(kMx, R"("grant_delay_reads":3,)");  // the fixture has just asked
    SpiWindow& spi = *m.spi;
    EXPECT_EQ(spi.Command({0x9F}, 3), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(m.counters().master.cycles_without_grant, 2u);
    EXPECT_EQ(m.counters().commands[0x9F], 0u);

    spi.Release();
    spi.Grant();
    for (int read = 0; read < 3; ++read) EXPECT_EQ(spi.Reg(kSpiControl) & kGrantBit, 0u) << read;
    EXPECT_NE(spi.Reg(kSpiControl) & kGrantBit, 0u);
    spi.Grant();  // asking again while holding the bus keeps it
    EXPECT_NE(spi.Reg(kSpiControl) & kGrantBit, 0u);
    EXPECT_EQ(spi.Command({0x9F}, 3), (std::vector<uint8_t>{0xC2, 0x20, 0x13}));
    EXPECT_EQ(m.counters().master.cycles_without_grant, 2u);
}

TEST(SpiMaster, NoFlashOnTheBusReadsAllOnes) {
    OneChipMachine m("null");
    EXPECT_EQ(m.spi->Command({0x9F}, 3), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(m.spi->Status(), 0xFF);
}

}  // namespace
}  // namespace zeq::test
