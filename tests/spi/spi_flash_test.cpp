// CSPIFlash against the recording fake: identification, the command frames of
// each primitive, and the retries and status codes of the composite operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory_resource>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "tests/spi/spi_rig.h"

namespace zeq {
namespace {

using Bytes = std::vector<uint8_t>;
using test::SpiFrame;

Bytes Pattern(size_t n, uint8_t seed = 1) {
    Bytes bytes(n);
    for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(seed + k * 7 + (k >> 8));
    return bytes;
}

uint32_t AddressOf(const SpiFrame& frame) {
    return uint32_t{frame.out[1]} << 16 | uint32_t{frame.out[2]} << 8 | frame.out[3];
}

// The frames with these opcodes, in order (status polls and the like left out).
std::vector<SpiFrame> FramesOf(const test::FakeSpiIo& io, std::initializer_list<uint8_t> opcodes) {
    std::vector<SpiFrame> kept;
    for (const SpiFrame& frame : io.frames) {
        if (!frame.out.empty() &&
            std::find(opcodes.begin(), opcodes.end(), frame.out[0]) != opcodes.end()) {
            kept.push_back(frame);
        }
    }
    return kept;
}

class SpiFlashTest : public ::testing::Test {
  protected:
    void UsePart(std::array<uint8_t, 3> id) {
        rig_.io.chip.jedec_id = id;
        ASSERT_EQ(rig_.Ready(), kStatusOk);
    }
    test::SpiRig rig_;
};

TEST(IdentifyFlashTest, IdentifiesByJedecIdThenSignatureWithDefaultsForUnknownParts) {
    struct Case {
        std::array<uint8_t, 3> jedec, signature;
        Status rc;
        std::string name;
        uint16_t capacity_kb, page_size;
        uint8_t opcode_set, not_in_list;
    };
    const Case cases[] = {
        {{0xC2, 0x20, 0x13}, {0xFF, 0xFF, 0xFF}, kStatusOk, "MX25L4006E", 512, 256, 0, 0x00},
        {{0xFF, 0xFF, 0xFF}, {0xBF, 0x48, 0xBF}, kStatusOk, "25VF512A", 64, 1, 4, 0x00},
        {{0x00, 0x00, 0x00}, {0xBF, 0x49, 0xBF}, kStatusOk, "25VF010A", 128, 1, 3, 0x00},
        {{0x12, 0x34, 0x56}, {0xFF, 0xFF, 0xFF}, kStatusOk, "Unknown", 512, 256, 0, 0xFF},
        {{0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}, kStatusFail, "", 0, 0, 0, 0},
        {{0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, kStatusFail, "", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SpiRig rig;
        rig.io.chip.jedec_id = c.jedec;
        rig.io.chip.signature_id = c.signature;
        ASSERT_EQ(rig.Ready(), c.rc);
        if (c.rc != kStatusOk) {
            EXPECT_EQ(rig.flash.part.capacity_kb, 0);  // the rest of the record is untouched
            continue;
        }
        EXPECT_EQ(PartName(rig.flash.part), c.name);
        EXPECT_EQ(rig.flash.part.capacity_kb, c.capacity_kb);
        EXPECT_EQ(rig.flash.part.page_size, c.page_size);
        EXPECT_EQ(rig.flash.part.opcode_set, c.opcode_set);
        EXPECT_EQ(rig.flash.not_in_list, c.not_in_list);
    }
}

TEST(IdentifyFlashTest, SendsJedecThenSignatureWithThreeDummyBytes) {
    test::SpiRig rig;
    rig.io.chip.jedec_id = {0xFF, 0xFF, 0xFF};
    rig.io.chip.signature_id = {0xBF, 0x48, 0xBF};
    rig.Init();
    rig.ctrl.SpiGetGrant(rig.context, rig.spi);
    ASSERT_EQ(rig.flash_ops.IdentifyFlash(rig.context, rig.flash), kStatusOk);
    const std::vector<SpiFrame> expected = {
        {{0x9F}, {0xFF, 0xFF, 0xFF}},
        {{0xAB, 0x00, 0x00, 0x00}, {0xBF, 0x48, 0xBF}},
    };
    EXPECT_EQ(rig.io.frames, expected);
    EXPECT_EQ(rig.flash.part.jedec_id, (std::array<uint8_t, 3>{0xBF, 0x48, 0xBF}));
}

TEST(IdentifyFlashTest, FailedIdReadIsNoAnswerNotTheLastPart) {
    test::SpiRig rig;
    ASSERT_EQ(rig.Ready(), kStatusOk);
    rig.io.stuck_busy = true;  // every cycle now times out
    EXPECT_EQ(rig.flash_ops.IdentifyFlash(rig.context, rig.flash), kStatusFail);
}

TEST(IdentifyFlashTest, WithoutTheGrantNoPartAnswers) {
    test::SpiRig rig;
    rig.io.grant_never = true;
    rig.Init();
    EXPECT_EQ(rig.flash_ops.IdentifyFlash(rig.context, rig.flash), kStatusFail);
}

TEST_F(SpiFlashTest, ProgramFlashWritesPageChunksFromAddressZero) {
    UsePart({0xC2, 0x20, 0x13});
    const Bytes data = Pattern(1000);
    ASSERT_EQ(rig_.flash_ops.ProgramFlash(rig_.context, rig_.flash, data), kStatusOk);

    const std::vector<SpiFrame> programs = FramesOf(rig_.io, {0x02});
    ASSERT_EQ(programs.size(), 4u);
    const uint32_t addresses[] = {0, 256, 512, 768};
    const size_t sizes[] = {256, 256, 256, 232};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(AddressOf(programs[k]), addresses[k]);
        EXPECT_EQ(programs[k].out.size() - 4, sizes[k]);
    }
    // Each page: write enable, a status poll, the program, a status poll.
    EXPECT_EQ(rig_.io.CountFrames(0x06), 4u);
    EXPECT_EQ(rig_.io.frames[0].out, Bytes{0x06});
    EXPECT_EQ(rig_.io.frames[1].out, Bytes{0x05});
    EXPECT_EQ(rig_.io.frames[2].out[0], 0x02);
    EXPECT_EQ(rig_.io.frames[3].out, Bytes{0x05});
    EXPECT_TRUE(std::equal(data.begin(), data.end(), rig_.io.chip.memory.begin()));
}

TEST_F(SpiFlashTest, ByteProgramOnByteWidePartsSendsOneByteACommand) {
    UsePart({0xBF, 0x25, 0x8D});  // 25VF040B, page size 1
    ASSERT_EQ(rig_.flash_ops.ProgramFlash(rig_.context, rig_.flash, Bytes{0x11, 0x22, 0x33},
                                          nullptr, ProgramMethod::kPageCommands),
              kStatusOk);
    const std::vector<SpiFrame> writes = FramesOf(rig_.io, {0x06, 0x02});
    const std::vector<SpiFrame> expected = {
        {{0x06}, {}}, {{0x02, 0, 0, 0, 0x11}, {}}, {{0x06}, {}}, {{0x02, 0, 0, 1, 0x22}, {}},
        {{0x06}, {}}, {{0x02, 0, 0, 2, 0x33}, {}},
    };
    EXPECT_EQ(writes, expected);
}

// Every frame sent, status polls included: the ready wait after each AAI command and
// the write disable that ends the sequence are part of what is checked.
TEST(AutoIncrementTest, WordAndByteSequencesPadStrayBytesAndEndWithWriteDisable) {
    struct Case {
        const char* what;
        std::array<uint8_t, 3> jedec, signature;
        uint32_t address;
        Bytes data;
        std::vector<Bytes> frames;
    };
    const Case cases[] = {
        {"word, even start, odd length",
         {0xBF, 0x25, 0x8D},
         {0xFF, 0xFF, 0xFF},
         0,
         {0x11, 0x22, 0x33},
         {{0x06}, {0x05}, {0xAD, 0, 0, 0, 0x11, 0x22}, {0x05}, {0xAD, 0x33, 0xFF}, {0x05}, {0x04}}},
        {"word, odd start, even length",
         {0xBF, 0x25, 0x8C},
         {0xFF, 0xFF, 0xFF},
         0x10205,
         {0x11, 0x22, 0x33, 0x44},
         {{0x06},
          {0x05},
          {0xAD, 0x01, 0x02, 0x04, 0xFF, 0x11},
          {0x05},
          {0xAD, 0x22, 0x33},
          {0x05},
          {0xAD, 0x44, 0xFF},
          {0x05},
          {0x04}}},
        {"word, odd start, one byte",
         {0xBF, 0x25, 0x8D},
         {0xFF, 0xFF, 0xFF},
         7,
         {0x5A},
         {{0x06}, {0x05}, {0xAD, 0, 0, 6, 0xFF, 0x5A}, {0x05}, {0x04}}},
        {"byte, odd start",
         {0xFF, 0xFF, 0xFF},
         {0xBF, 0x49, 0xBF},
         5,
         {0x11, 0x22, 0x33},
         {{0x06},
          {0x05},
          {0xAF, 0, 0, 5, 0x11},
          {0x05},
          {0xAF, 0x22},
          {0x05},
          {0xAF, 0x33},
          {0x05},
          {0x04}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SpiRig rig;
        rig.io.chip.jedec_id = c.jedec;
        rig.io.chip.signature_id = c.signature;
        ASSERT_EQ(rig.Ready(), kStatusOk);
        ASSERT_EQ(rig.flash_ops.ProgramAutoIncrement(rig.context, rig.flash, c.address, c.data),
                  kStatusOk);
        std::vector<Bytes> sent;
        for (const SpiFrame& frame : rig.io.frames) sent.push_back(frame.out);
        EXPECT_EQ(sent, c.frames);
    }
}

TEST_F(SpiFlashTest, ProgramFlashUsesAutoIncrementOnlyWhereThePartHasIt) {
    struct Case {
        std::array<uint8_t, 3> jedec, signature;
        uint8_t opcode;  // of the commands that carry the data
        size_t commands;
    };
    const Case cases[] = {
        {{0xBF, 0x25, 0x8D}, {0xFF, 0xFF, 0xFF}, 0xAD, 3},  // 25VF040B: word AAI
        {{0xFF, 0xFF, 0xFF}, {0xBF, 0x48, 0xBF}, 0xAF, 5},  // 25VF512A: byte AAI
        {{0xC2, 0x22, 0x10}, {0xFF, 0xFF, 0xFF}, 0x02, 1},  // MX25L5121E: 32-byte pages
    };
    for (const Case& c : cases) {
        test::SpiRig rig;
        rig.io.chip.jedec_id = c.jedec;
        rig.io.chip.signature_id = c.signature;
        ASSERT_EQ(rig.Ready(), kStatusOk);
        SCOPED_TRACE(std::string(PartName(rig.flash.part)));
        ASSERT_EQ(rig.flash_ops.ProgramFlash(rig.context, rig.flash, Pattern(5)), kStatusOk);
        EXPECT_EQ(rig.io.CountFrames(c.opcode), c.commands);
        EXPECT_EQ(rig.io.CountFrames(0x06), 1u);
        EXPECT_EQ(rig.io.CountFrames(0x04), c.opcode == 0x02 ? 0u : 1u);
    }
}

TEST_F(SpiFlashTest, AutoIncrementEndsWithWriteDisableWhenStoppedOrTheChipStaysBusy) {
    UsePart({0xBF, 0x25, 0x8D});
    rig_.stop.request_stop();
    rig_.context.stop = rig_.stop.get_token();
    EXPECT_EQ(rig_.flash_ops.ProgramFlash(rig_.context, rig_.flash, Pattern(64)), kStatusTimeout);
    EXPECT_EQ(rig_.io.CountFrames(0xAD), 0u);
    EXPECT_EQ(rig_.io.frames.back().out, Bytes{0x04});

    // Busy for ever after the write enable: one AAI command, its 1 s wait, write
    // disable; the program returns for the read-back to judge.
    test::SpiRig rig;
    rig.io.chip.jedec_id = {0xBF, 0x25, 0x8D};
    ASSERT_EQ(rig.Ready(), kStatusOk);
    rig.io.chip.status = 0x01;
    const uint64_t start = rig.clock.peek_ms();
    EXPECT_EQ(rig.flash_ops.ProgramFlash(rig.context, rig.flash, Pattern(64)), kStatusOk);
    EXPECT_LT(rig.clock.peek_ms() - start, 2100u);  // the latch wait and one ready wait
    EXPECT_EQ(rig.io.CountFrames(0xAD), 1u);
    EXPECT_EQ(rig.io.frames.back().out, Bytes{0x04});
}

// The scripted chip ignores the AAI commands, as a part that does not have them would:
// the first attempt's read-back differs, the second writes one byte per command.
TEST_F(SpiFlashTest, UpdateOfAChipThatIgnoresAutoIncrementFallsBackToTheByteProgram) {
    UsePart({0xBF, 0x25, 0x8D});
    const Bytes image = Pattern(301);
    ASSERT_EQ(rig_.flash_ops.UpdateFlash(rig_.context, rig_.flash, image), kStatusOk);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), rig_.io.chip.memory.begin()));
    EXPECT_EQ(rig_.io.CountFrames(0xC7), 2u);
    EXPECT_EQ(rig_.io.CountFrames(0xAD), 151u);  // the first attempt only
    EXPECT_EQ(rig_.io.CountFrames(0x02), 301u);  // the second
}

TEST_F(SpiFlashTest, ZeroLengthsAreRefusedWithoutTouchingTheChip) {
    UsePart({0xC2, 0x20, 0x13});
    EXPECT_EQ(rig_.flash_ops.ProgramFlash(rig_.context, rig_.flash, {}), kStatusInvalid);
    EXPECT_EQ(rig_.flash_ops.BlankCheck(rig_.context, rig_.flash, 0), kStatusInvalid);
    EXPECT_EQ(rig_.flash_ops.UpdateFlash(rig_.context, rig_.flash, {}), kStatusInvalid);
    EXPECT_TRUE(rig_.io.frames.empty());  // an empty image erases nothing
}

TEST_F(SpiFlashTest, ClearProtectionUnlocksAndWritesOneOrTwoZeroStatusBytes) {
    struct Case {
        std::array<uint8_t, 3> id;
        std::vector<Bytes> frames;  // status polls included
    };
    const Case cases[] = {
        {{0xC8, 0x40, 0x13}, {{0x06}, {0x05}, {0x01, 0x00, 0x00}, {0x05}}},  // GD25Q40B: 2 bytes
        {{0xC2, 0x20, 0x13}, {{0x06}, {0x05}, {0x01, 0x00}, {0x05}}},        // MX25L4006E
        {{0xBF, 0x25, 0x8C}, {{0x50}, {0x01, 0x00, 0x00}, {0x05}}},          // 25VF020B: EWSR
    };
    for (const Case& c : cases) {
        test::SpiRig rig;
        rig.io.chip.jedec_id = c.id;
        ASSERT_EQ(rig.Ready(), kStatusOk);
        rig.io.chip.status = 0x1C;  // block protection set
        SCOPED_TRACE(std::string(PartName(rig.flash.part)));
        ASSERT_EQ(rig.flash_ops.ClearProtection(rig.context, rig.flash), kStatusOk);
        std::vector<Bytes> sent;
        for (const SpiFrame& frame : rig.io.frames) sent.push_back(frame.out);
        EXPECT_EQ(sent, c.frames);
        EXPECT_EQ(rig.io.chip.status, 0x00);
    }
}

TEST_F(SpiFlashTest, StatusWaitsGiveUpAfterTheirLimitOnTheFakeClock) {
    UsePart({0xC2, 0x20, 0x13});
    rig_.io.chip.busy_reads_after_write = 1'000'000'000;
    uint64_t start = rig_.clock.peek_ms();
    EXPECT_EQ(rig_.flash_ops.ChipErase(rig_.context, rig_.flash), kStatusTimeout);
    uint64_t waited = rig_.clock.peek_ms() - start;
    EXPECT_GT(waited, 10000u);  // the part's erase time-out
    EXPECT_LT(waited, 10100u);

    // A chip that never sets its write enable latch.
    rig_.io.chip.status = 0;
    start = rig_.clock.peek_ms();
    EXPECT_EQ(rig_.flash_ops.WaitWriteEnable(rig_.context, rig_.flash), kStatusTimeout);
    waited = rig_.clock.peek_ms() - start;
    EXPECT_GT(waited, 1000u);
    EXPECT_LT(waited, 1100u);
}

TEST_F(SpiFlashTest, UpdateWritesTheImageWithOneErase) {
    UsePart({0xC2, 0x20, 0x13});
    const Bytes image = Pattern(3000);
    ASSERT_EQ(rig_.flash_ops.UpdateFlash(rig_.context, rig_.flash, image), kStatusOk);
    EXPECT_EQ(rig_.io.CountFrames(0xC7), 1u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), rig_.io.chip.memory.begin()));
}

TEST_F(SpiFlashTest, UpdateWhoseReadBackDiffersEveryTimeTriesThreeTimes) {
    UsePart({0xC2, 0x20, 0x13});
    const Bytes image = Pattern(1024);
    ASSERT_NE(image[700], 0xFF);
    rig_.io.chip.stuck_one[700] = static_cast<uint8_t>(~image[700]);  // erases fine, never programs
    EXPECT_EQ(rig_.flash_ops.UpdateFlash(rig_.context, rig_.flash, image), kStatusDifferent);
    EXPECT_EQ(rig_.io.CountFrames(0xC7), 3u);
    EXPECT_EQ(rig_.io.CountFrames(0x02), 3u * 4);
}

TEST_F(SpiFlashTest, CompareSkipsTheRangeItIsGiven) {
    constexpr FlashRange kRecordTable{0x1000, 0x1000};
    struct Case {
        size_t image_size;
        size_t changed;
        Status rc;
        size_t reads;
    };
    const Case cases[] = {
        {0x3000, 0x1000, kStatusOk, 1},        {0x3000, 0x1FFF, kStatusOk, 1},
        {0x3000, 0x0FFF, kStatusDifferent, 3}, {0x3000, 0x2000, kStatusDifferent, 3},
        {0x1800, 0x17FF, kStatusOk, 1},  // an image ending inside the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changed);
        test::SpiRig rig;
        rig.io.chip.memory = Pattern(0x3000);
        ASSERT_EQ(rig.Ready(), kStatusOk);
        Bytes image(rig.io.chip.memory.begin(),
                    rig.io.chip.memory.begin() + static_cast<long>(c.image_size));
        image[c.changed] ^= 0x40;
        EXPECT_EQ(rig.flash_ops.CompareFlash(rig.context, rig.flash, image, kRecordTable), c.rc);
        EXPECT_EQ(rig.io.CountFrames(0x03), c.reads);
        EXPECT_EQ(rig.io.CountFrames(0x02) + rig.io.CountFrames(0xC7), 0u);  // compare never writes
    }
}

TEST_F(SpiFlashTest, EraseAndVerifyChecksTheWholeCapacity) {
    UsePart({0xC2, 0x20, 0x13});
    rig_.flash.part.capacity_kb = 4;  // the fake chip's array
    rig_.io.chip.memory.assign(4096, 0x00);
    EXPECT_EQ(rig_.flash_ops.EraseAndVerify(rig_.context, rig_.flash), kStatusOk);
    EXPECT_EQ(rig_.io.CountFrames(0xC7), 1u);

    rig_.io.chip.stuck_zero[4095] = 0x80;
    EXPECT_EQ(rig_.flash_ops.EraseAndVerify(rig_.context, rig_.flash), kStatusDifferent);
    EXPECT_EQ(rig_.io.CountFrames(0xC7), 1u + 3);
}

TEST_F(SpiFlashTest, WithoutMemoryBlankCheckReadsByteByByteAndTheOthersGiveMinus8) {
    UsePart({0xC2, 0x20, 0x13});
    rig_.context.memory = std::pmr::null_memory_resource();
    rig_.io.chip.memory[5] = 0x7F;

    EXPECT_EQ(rig_.flash_ops.BlankCheck(rig_.context, rig_.flash, 16), kStatusDifferent);
    const std::vector<SpiFrame> reads = FramesOf(rig_.io, {0x03});
    ASSERT_EQ(reads.size(), 6u);
    for (uint32_t k = 0; k < reads.size(); ++k) {
        EXPECT_EQ(AddressOf(reads[k]), k);
        EXPECT_EQ(reads[k].in.size(), 1u);
    }
    rig_.io.chip.memory[5] = 0xFF;
    EXPECT_EQ(rig_.flash_ops.BlankCheck(rig_.context, rig_.flash, 16), kStatusOk);

    const Bytes image = Pattern(512);
    rig_.io.frames.clear();
    EXPECT_EQ(rig_.flash_ops.UpdateFlash(rig_.context, rig_.flash, image), kStatusNoMemory);
    EXPECT_EQ(rig_.io.CountFrames(0xC7), 0u);
    EXPECT_EQ(rig_.flash_ops.CompareFlash(rig_.context, rig_.flash, image, {}), kStatusNoMemory);
}

TEST_F(SpiFlashTest, StoppedWorkerEndsCompositeOperationsBeforeErasing) {
    UsePart({0xC2, 0x20, 0x13});
    rig_.stop.request_stop();
    rig_.context.stop = rig_.stop.get_token();
    const Bytes image = Pattern(512);
    EXPECT_EQ(rig_.flash_ops.UpdateFlash(rig_.context, rig_.flash, image), kStatusTimeout);
    EXPECT_EQ(rig_.flash_ops.EraseAndVerify(rig_.context, rig_.flash), kStatusTimeout);
    EXPECT_EQ(rig_.io.CountFrames(0xC7), 0u);
    Bytes buffer(64, 0);
    EXPECT_EQ(rig_.flash_ops.ReadFlash(rig_.context, rig_.flash, 0, buffer), kStatusTimeout);
}

TEST_F(SpiFlashTest, ReadFlashIsOneCommandOfFourByteCycles) {
    rig_.io.chip.memory = Pattern(4096);
    UsePart({0xC2, 0x20, 0x13});
    Bytes buffer(10, 0);
    ASSERT_EQ(rig_.flash_ops.ReadFlash(rig_.context, rig_.flash, 0x000123, buffer), kStatusOk);
    ASSERT_EQ(rig_.io.frames.size(), 1u);
    EXPECT_EQ(rig_.io.frames[0].out, (Bytes{0x03, 0x00, 0x01, 0x23}));
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), rig_.io.chip.memory.begin() + 0x123));
    // 4 + 4 + 2 bytes: three input cycles, started with control bytes 0x24, 0x24, 0x22.
    std::vector<uint32_t> starts;
    for (const test::ConfigAccess& a : rig_.io.config_log) {
        if (a.write && a.offset == 0xD4 && (a.value & 0x20) && !(a.value & 0x08))
            starts.push_back(a.value & 0xFF);
    }
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x24, 0x24, 0x22}));
}

}  // namespace
}  // namespace zeq
