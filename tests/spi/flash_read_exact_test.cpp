// The exact read: the same command as ReadFlash, but a failed cycle ends it and is
// reported, for bytes that are shown as read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/spi/spi_rig.h"

namespace zeq {
namespace {

using Bytes = std::vector<uint8_t>;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class FlashReadExactTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (size_t i = 0; i < rig_.io.chip.memory.size(); ++i)
            rig_.io.chip.memory[i] = static_cast<uint8_t>(i * 5 + 1);
        rig_.io.chip.jedec_id = {0xC2, 0x20, 0x13};
        ASSERT_EQ(rig_.Ready(), kStatusOk);
    }
    test::SpiRig rig_;
};

TEST_F(FlashReadExactTest, ReadsWhatReadFlashReadsInTheSameCommand) {
    Bytes loose(10, 0), exact(10, 0);
    ASSERT_EQ(rig_.flash_ops.ReadFlash(rig_.context, rig_.flash, 0x123, loose), kStatusOk);
    const auto loose_frames = rig_.io.frames;
    const auto loose_accesses = rig_.io.config_log.size();
    rig_.io.frames.clear();
    rig_.io.config_log.clear();
    ASSERT_EQ(rig_.flash_ops.ReadFlashExact(rig_.context, rig_.flash, 0x123, exact), kStatusOk);
    EXPECT_EQ(exact, loose);
    EXPECT_TRUE(std::equal(exact.begin(), exact.end(), rig_.io.chip.memory.begin() + 0x123));
    ASSERT_EQ(rig_.io.frames.size(), 1u);
    EXPECT_EQ(rig_.io.frames[0].out, loose_frames[0].out);
    EXPECT_EQ(rig_.io.config_log.size(), loose_accesses);
}

TEST_F(FlashReadExactTest, AFailedCycleEndsTheReadAndIsReported) {
    rig_.io.stuck_busy = true;  // from here on no cycle ends
    Bytes buffer(64, 0);
    EXPECT_EQ(rig_.flash_ops.ReadFlashExact(rig_.context, rig_.flash, 0, buffer), kStatusTimeout);
    EXPECT_GE(Count(rig_.out.str(), "SpiIdle: timeout"), 1u);
    // Nothing of a failed read lands in the buffer: no byte that was not read is used.
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(FlashReadExactTest, AStopEndsTheRead) {
    rig_.stop.request_stop();
    Bytes buffer(64, 0);
    EXPECT_EQ(rig_.flash_ops.ReadFlashExact(rig_.context, rig_.flash, 0, buffer), kStatusTimeout);
}

}  // namespace
}  // namespace zeq
