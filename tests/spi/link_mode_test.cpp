// The SATA link mode register routines against the recording fake's physical memory.
#include <gtest/gtest.h>

#include <vector>

#include "tests/spi/spi_rig.h"

namespace zeq {
namespace {

using test::MemWrite;

constexpr uint32_t B = test::FakeSpiIo::kBar;

class LinkModeTest : public ::testing::Test {
  protected:
    test::SpiRig rig_;
};

TEST_F(LinkModeTest, Port1Generation2Mode3) {
    rig_.io.physical[B + 0xF32] = 0x5B;
    rig_.io.physical[B + 0xF45] = 0xFF;
    ASSERT_EQ(rig_.ctrl.SetModeTest(rig_.Context(), rig_.controller, 1, 2, 3), kStatusOk);
    const std::vector<MemWrite> expected = {
        {B + 0xEFE, 0x01},
        {B + 0xF32, 0xAB},  // high nibble 0xA
        {B + 0xF32, 0xA6},  // bits 1 and 2 set, 0 and 3 clear
        {B + 0xF45, 0xFE},  // bit 1 set, bit 0 clear
    };
    EXPECT_EQ(rig_.io.mem_writes, expected);
    // All four registers sit at unaligned addresses: 100 ms before and after each store.
    EXPECT_EQ(rig_.clock.slept_ms(), 800u);
}

TEST_F(LinkModeTest, ArgumentsOutOfRangeStopAtTheirStep) {
    struct Case {
        int port, generation, mode;
        size_t writes_before_refusal;
    };
    const Case cases[] = {
        {2, 1, 1, 0}, {-1, 1, 1, 0},  // port: nothing written
        {0, 0, 1, 1}, {0, 4, 1, 1},   // generation: the port byte stays written
        {0, 1, 0, 2}, {0, 1, 6, 2},   // mode: port and generation written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.port << "/" << c.generation << "/" << c.mode);
        rig_.io.mem_writes.clear();
        EXPECT_EQ(
            rig_.ctrl.SetModeTest(rig_.Context(), rig_.controller, c.port, c.generation, c.mode),
            kStatusInvalid);
        EXPECT_EQ(rig_.io.mem_writes.size(), c.writes_before_refusal);
    }
}

TEST_F(LinkModeTest, FailingRegisterReadEndsWithItsCode) {
    rig_.io.failing_physical.insert(B + 0xF32);
    EXPECT_EQ(rig_.ctrl.SetModeTest(rig_.Context(), rig_.controller, 0, 3, 4), 2);
    EXPECT_EQ(rig_.io.mem_writes, (std::vector<MemWrite>{{B + 0xEFE, 0x00}}));
}

TEST_F(LinkModeTest, DisableWaitsForThePortsThenReenablesTheFlaggedOnes) {
    struct Case {
        uint8_t state;  // B + 0xD54
        std::vector<MemWrite> writes;
        uint64_t slept_ms;
    };
    const Case cases[] = {
        // Bit 4 never clears: nine reads 100 ms apart, then the edits anyway
        // (each store to these unaligned registers takes 200 ms).
        {0x13, {{B + 0x829, 0xFB}, {B + 0xD56, 0xF1}, {B + 0xD56, 0xF3}}, 900 + 3 * 200},
        // Settled at once; only port 0 flagged.
        {0x01, {{B + 0x829, 0xFB}, {B + 0xD56, 0xF1}}, 100 + 2 * 200},
        {0x00, {{B + 0x829, 0xFB}}, 100 + 200},
    };
    // The same on a loaded machine, where every look at the clock finds a quarter of
    // a second gone: the ports still get their nine reads.
    for (const uint32_t ms_per_clock_read : {1u, 250u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << int{c.state} << ", " << ms_per_clock_read << " ms per clock read");
            test::SpiRig rig;
            rig.clock.set_step_per_read(ms_per_clock_read);
            rig.io.physical[B + 0xD54] = c.state;
            rig.io.physical[B + 0x829] = 0xFF;
            rig.io.physical[B + 0xD56] = 0xF0;
            ASSERT_EQ(rig.ctrl.SetModeTestDisable(rig.Context(), rig.controller), kStatusOk);
            EXPECT_EQ(rig.io.mem_writes, c.writes);
            EXPECT_EQ(rig.clock.slept_ms(), c.slept_ms);
        }
    }
}

TEST_F(LinkModeTest, DisableEndsOnAFailedReadOrAStop) {
    rig_.io.failing_physical.insert(B + 0xD54);
    EXPECT_EQ(rig_.ctrl.SetModeTestDisable(rig_.Context(), rig_.controller), 2);
    EXPECT_TRUE(rig_.io.mem_writes.empty());

    test::SpiRig stopped;
    stopped.io.physical[B + 0xD54] = 0x10;
    stopped.stop.request_stop();
    EXPECT_EQ(stopped.ctrl.SetModeTestDisable(stopped.Context(), stopped.controller),
              kStatusTimeout);
    EXPECT_TRUE(stopped.io.mem_writes.empty());
}

}  // namespace
}  // namespace zeq
