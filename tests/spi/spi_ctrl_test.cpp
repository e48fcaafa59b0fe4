// CSPICtrl against the recording fake: the exact configuration accesses of the
// window protocol, the grant handshake and the data cycles, and the time-outs on
// the fake clock.
#include <gtest/gtest.h>

#include <vector>

#include "tests/spi/spi_rig.h"

namespace zeq {
namespace {

using test::ConfigAccess;
using test::SpiRig;

constexpr uint32_t kControlAfterGrant = 0x00030010;  // request, grant, deselected

ConfigAccess Index(uint32_t reg) {
    return {true, 0xD0, reg};
}
ConfigAccess Read(uint32_t value) {
    return {false, 0xD4, value};
}
ConfigAccess Write(uint32_t value) {
    return {true, 0xD4, value};
}

class SpiCtrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(rig_.Init(), kStatusOk);
        ASSERT_EQ(rig_.ctrl.SpiGetGrant(rig_.context, rig_.spi), kStatusOk);
        rig_.io.config_log.clear();
    }
    SpiRig rig_;
};

TEST(SpiControllerInitTest, FillsTheRecordFromConfigurationSpace) {
    SpiRig rig;
    rig.io.config[0x00] = 0x07421D42;
    rig.io.config[0x24] = 0xF700000F;  // flag bits 1-3 are not part of the address
    rig.controller.slot = 2;
    rig.controller.bus = 5;
    rig.controller.device = 1;
    rig.context = rig.Context();
    ASSERT_EQ(rig.ctrl.SpiControllerInit(rig.context, rig.spi, 2, rig.controller), kStatusOk);
    EXPECT_EQ(rig.spi.bus, 5);
    EXPECT_EQ(rig.spi.device, 1);
    EXPECT_EQ(rig.spi.vendor_id, 0x1D42);
    EXPECT_EQ(rig.spi.device_id, 0x0742);
    EXPECT_EQ(rig.spi.base_address, 0xF7000001u);
    EXPECT_EQ(rig.spi.spi_base, 0xF7000A01u);
    // Only the difference to the base enters the window index.
    rig.io.config_log.clear();
    rig.ctrl.SpiRegRead(rig.context, rig.spi, rig.spi.spi_base + 4);
    EXPECT_EQ(rig.io.config_log.front(), Index(0xA04));
}

TEST(SpiControllerInitTest, BaseAddressZeroFailsButTheWindowStillWorks) {
    SpiRig rig;
    rig.io.config[0x24] = 0;
    EXPECT_EQ(rig.Init(), kStatusFail);
    EXPECT_EQ(rig.spi.spi_base, 0xA00u);
    EXPECT_EQ(rig.ctrl.SpiGetGrant(rig.context, rig.spi), kStatusOk);
    rig.io.config_log.clear();
    const uint8_t byte = 0x06;
    EXPECT_EQ(rig.ctrl.SpiWriteData(rig.context, rig.spi, std::span(&byte, 1)), kStatusOk);
    for (const ConfigAccess& access : rig.io.config_log) {
        if (access.offset == 0xD0) {
            EXPECT_TRUE(access.value == 0xA00 || access.value == 0xA04);
        }
    }
    EXPECT_EQ(rig.io.frames.back().out, std::vector<uint8_t>{0x06});
}

TEST_F(SpiCtrlTest, TwoByteOutputCycleWritesDataThenStartsWithControlByte2A) {
    const uint8_t bytes[2] = {0xAA, 0xBB};
    ASSERT_EQ(rig_.ctrl.SpiWriteData(rig_.context, rig_.spi, bytes), kStatusOk);
    const std::vector<ConfigAccess> expected = {
        Index(0xA04), Read(kControlAfterGrant),  // idle
        Index(0xA00), Write(0x0000BBAA),         // data, zero above
        Index(0xA04), Read(kControlAfterGrant),  // start: low byte 0x2A
        Index(0xA04), Write((kControlAfterGrant & ~0xFFu) | 0x2A),
        Index(0xA04), Read((kControlAfterGrant & ~0xFFu) | 0x0A),  // idle after the cycle
    };
    EXPECT_EQ(rig_.io.config_log, expected);
    EXPECT_EQ(rig_.io.frames.back().out, (std::vector<uint8_t>{0xAA, 0xBB}));
}

TEST_F(SpiCtrlTest, ThreeByteInputCycleTakesBits0To23FirstByteLowest) {
    const uint8_t opcode = 0x9F;
    rig_.ctrl.SpiWriteData(rig_.context, rig_.spi, std::span(&opcode, 1));
    rig_.io.config_log.clear();

    uint8_t id[3] = {};
    ASSERT_EQ(rig_.ctrl.SpiReadData(rig_.context, rig_.spi, id), kStatusOk);
    EXPECT_EQ(id[0], 0xC2);
    EXPECT_EQ(id[1], 0x20);
    EXPECT_EQ(id[2], 0x13);
    const uint32_t selected = (kControlAfterGrant & ~0xFFu) | 0x09;  // after the output cycle
    const std::vector<ConfigAccess> expected = {
        Index(0xA04), Read(selected),
        Index(0xA04), Read(selected),
        Index(0xA04), Write((selected & ~0xFFu) | 0x23),
        Index(0xA04), Read((selected & ~0xFFu) | 0x03),
        Index(0xA00), Read(0x001320C2),
    };
    EXPECT_EQ(rig_.io.config_log, expected);
}

TEST_F(SpiCtrlTest, CountOutsideOneToFourIsRefusedBeforeAnyCycle) {
    uint8_t buffer[5] = {};
    for (size_t count : {size_t{0}, size_t{5}}) {
        SCOPED_TRACE(count);
        rig_.io.config_log.clear();
        EXPECT_EQ(rig_.ctrl.SpiReadData(rig_.context, rig_.spi, std::span(buffer, count)),
                  kStatusInvalid);
        EXPECT_EQ(rig_.io.config_log,
                  (std::vector<ConfigAccess>{Index(0xA04), Read(kControlAfterGrant)}));
        rig_.io.config_log.clear();
        EXPECT_EQ(
            rig_.ctrl.SpiWriteData(rig_.context, rig_.spi, std::span<const uint8_t>(buffer, count)),
            kStatusInvalid);
        EXPECT_EQ(rig_.io.config_log,
                  (std::vector<ConfigAccess>{Index(0xA04), Read(kControlAfterGrant)}));
    }
    EXPECT_TRUE(rig_.io.frames.empty());
}

TEST_F(SpiCtrlTest, ChipSelectAndDeselectChangeOnlyBit4) {
    rig_.ctrl.SpiChipSelect(rig_.context, rig_.spi);
    EXPECT_EQ(rig_.io.control(), kControlAfterGrant & ~0x10u);
    rig_.ctrl.SpiChipDeselect(rig_.context, rig_.spi);
    EXPECT_EQ(rig_.io.control(), kControlAfterGrant);
    EXPECT_EQ(rig_.io.frames.size(), 1u);
}

TEST(SpiGrantTest, GrantNeverGivenTimesOutAfterThreeSecondsAndWithdrawsTheRequest) {
    SpiRig rig;
    rig.io.grant_never = true;
    rig.Init();
    const uint64_t start = rig.clock.peek_ms();
    EXPECT_EQ(rig.ctrl.SpiGetGrant(rig.context, rig.spi), kStatusTimeout);
    const uint64_t elapsed = rig.clock.peek_ms() - start;
    EXPECT_GE(elapsed, 3000u);
    EXPECT_LT(elapsed, 3010u);
    EXPECT_EQ(rig.out.str(),
              "\nSpiGetGrant: Get SPI control grant timeout!!!\n"
              "    Request number = 0,  SPI Arbiter = 0x01\n");
    EXPECT_EQ(rig.io.control() & (1u << 16), 0u);
}

TEST(SpiGrantTest, ReleaseClearsTheRequestAndTheControllerTakesTheBusBack) {
    SpiRig rig;
    rig.Init();
    ASSERT_EQ(rig.ctrl.SpiGetGrant(rig.context, rig.spi), kStatusOk);
    EXPECT_NE(rig.io.control() & (1u << 17), 0u);
    rig.ctrl.SpiReleaseGrant(rig.context, rig.spi);
    EXPECT_EQ(rig.io.control() & (3u << 16), 0u);
    EXPECT_TRUE(rig.out.str().empty());
}

TEST(SpiGrantTest, StoppedWorkerGivesUpAtOnceWithoutMessages) {
    SpiRig rig;
    rig.io.grant_never = true;
    rig.Init();
    rig.stop.request_stop();
    rig.context.stop = rig.stop.get_token();
    const uint64_t start = rig.clock.peek_ms();
    EXPECT_EQ(rig.ctrl.SpiGetGrant(rig.context, rig.spi), kStatusTimeout);
    EXPECT_LT(rig.clock.peek_ms() - start, 10u);
    EXPECT_TRUE(rig.out.str().empty());
    EXPECT_EQ(rig.io.control() & (1u << 16), 0u);
}

TEST_F(SpiCtrlTest, StuckBusyTimesOutAfterOneSecondWithTheControlByte) {
    rig_.io.stuck_busy = true;
    const uint8_t opcode = 0x05;
    const uint64_t start = rig_.clock.peek_ms();
    EXPECT_EQ(rig_.ctrl.SpiWriteData(rig_.context, rig_.spi, std::span(&opcode, 1)),
              kStatusTimeout);
    const uint64_t elapsed = rig_.clock.peek_ms() - start;
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, 1010u);
    EXPECT_EQ(rig_.out.str(), "\nSpiIdle: timeout!!!\n    SpiIdle: SPI Ctrl Register 0 = 0x29\n");

    // The next cycle of the operation fails at once: the master is taken as stuck
    // (a device that is gone reads busy for ever), so a whole-chip read or program
    // does not wait out the limit cycle after cycle. It starts nothing.
    rig_.out.str("");
    rig_.io.config_log.clear();
    uint8_t byte = 0x5A;
    const uint64_t again = rig_.clock.peek_ms();
    EXPECT_EQ(rig_.ctrl.SpiReadData(rig_.context, rig_.spi, std::span(&byte, 1)), kStatusTimeout);
    EXPECT_LT(rig_.clock.peek_ms() - again, 10u);
    EXPECT_TRUE(rig_.out.str().empty());
    EXPECT_EQ(byte, 0x5A);
    for (const ConfigAccess& access : rig_.io.config_log) {
        EXPECT_FALSE(access.write && access.offset == 0xD4);
    }

    // The next operation initialises the slot afresh and waits for the master again.
    EXPECT_TRUE(rig_.context.master_stuck);
    rig_.Init();
    EXPECT_FALSE(rig_.context.master_stuck);
}

TEST_F(SpiCtrlTest, StoppedWorkerLeavesTheBusyWaitWithoutMessages) {
    rig_.io.stuck_busy = true;
    rig_.stop.request_stop();
    rig_.context.stop = rig_.stop.get_token();
    const uint8_t opcode = 0x05;
    EXPECT_EQ(rig_.ctrl.SpiWriteData(rig_.context, rig_.spi, std::span(&opcode, 1)),
              kStatusTimeout);
    EXPECT_TRUE(rig_.out.str().empty());
    // The grant stays for the caller to release.
    EXPECT_NE(rig_.io.control() & (1u << 16), 0u);
}

TEST_F(SpiCtrlTest, DetachedConsoleShowsNothing) {
    rig_.context.out = nullptr;
    rig_.io.stuck_busy = true;
    const uint8_t opcode = 0x05;
    EXPECT_EQ(rig_.ctrl.SpiWriteData(rig_.context, rig_.spi, std::span(&opcode, 1)),
              kStatusTimeout);
    EXPECT_TRUE(rig_.out.str().empty());
}

}  // namespace
}  // namespace zeq
