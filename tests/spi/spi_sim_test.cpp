// CSPICtrl and CSPIFlash on the simulated machine through the real libzeqio.so:
// identification of every supported part, whole-chip update of protected chips,
// erase and compare, the retries on flash faults, and the grant and busy time-outs.
// The controller's SPI master keeps busy set for a few control reads after every
// start and gives the grant only after a few reads, so code that does not wait for
// either reads wrong bytes or loses cycles here.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/fake_clock.h"
#include "hw/controller_record.h"
#include "hw/io_library.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_flash.h"
#include "tests/support/sim_machine_dir.h"
#include "tests/support/temp_dir.h"
#include "zeqio/sim/sim_inspector.h"

namespace zeq {
namespace {

using Bytes = std::vector<uint8_t>;

std::string Machine(const std::string& flash, const std::string& controller_extra = "") {
    return R"({ "controllers": [{ "bus": 3, "device": 0, "function": 0, "device_id": "0x0742",
                "bar": "0xF7000000", "spi_busy_reads": 3, "grant_delay_reads": 20)" +
           controller_extra + R"(, "flash": )" + flash + " }] }";
}

// Each part gets its own contents file: a file must be exactly the part's size.
std::string Flash(std::string_view part, const std::string& extra = "") {
    return R"({ "part": ")" + std::string(part) + R"(", "contents": ")" + std::string(part) +
           R"(.bin", "timing": "instant")" + extra + " }";
}

Bytes Image(size_t n) {
    Bytes bytes(n);
    for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>((k * 131 + (k >> 9)) ^ 0x5A);
    return bytes;
}

class SimFlashTest : public testing::Test {
  protected:
    // False (with a failure recorded) when the machine does not load.
    [[nodiscard]] bool Load(const std::string& json) {
        machine_.WriteMachine(json);
        DriverIo().UnloadZeqIODriver();
        if (DriverIo().LoadZeqIODriver() == 0) {
            ADD_FAILURE() << "machine did not load: " << json;
            return false;
        }
        context_ = SpiContext{};
        context_.io = &DriverIo();
        context_.clock = &clock_;
        context_.out = &out_;
        controller_.bus = 3;
        EXPECT_EQ(ctrl_.SpiControllerInit(context_, spi_, 0, controller_), kStatusOk);
        flash_ = FlashPartRecord{};
        flash_.spi = &spi_;
        return true;
    }
    void GrantAndIdentify() {
        ASSERT_EQ(ctrl_.SpiGetGrant(context_, spi_), kStatusOk);
        ASSERT_EQ(flash_ops_.IdentifyFlash(context_, flash_), kStatusOk);
    }
    static Bytes FlashBytes() { return zeqio::sim::inspect::FlashBytes(0).value_or(Bytes{}); }
    void TearDown() override { DriverIo().UnloadZeqIODriver(); }

    // What the simulated SPI master saw: commands by opcode, the chip's refusals and
    // the master's register writes during a cycle.
    static zeqio::sim::SpiCounters Seen() {
        return zeqio::sim::inspect::SpiActivity(0).value_or(zeqio::sim::SpiCounters{});
    }
    // The driver made no protocol mistake the chip or the master had to drop since `before`.
    static void ExpectNoRefusals(const zeqio::sim::SpiCounters& before) {
        const zeqio::sim::SpiCounters now = Seen();
        EXPECT_EQ(now.chip.refused_write_disabled, before.chip.refused_write_disabled);
        EXPECT_EQ(now.chip.refused_busy, before.chip.refused_busy);
        EXPECT_EQ(now.chip.refused_protected, before.chip.refused_protected);
        EXPECT_EQ(now.chip.refused_malformed, before.chip.refused_malformed);
        EXPECT_EQ(now.chip.unsupported_opcode, before.chip.unsupported_opcode);
        EXPECT_EQ(now.master.starts_while_busy, before.master.starts_while_busy);
        EXPECT_EQ(now.master.writes_while_busy, before.master.writes_while_busy);
        EXPECT_EQ(now.master.cycles_without_grant, before.master.cycles_without_grant);
    }
    static uint64_t Commands(uint8_t opcode) { return Seen().commands[opcode]; }

    test::SimMachineDir machine_{"{}"};
    FakeClock clock_;
    std::ostringstream out_;
    ControllerRecord controller_{};
    SpiContext context_;
    SpiControllerRecord spi_;
    FlashPartRecord flash_;
    CSPICtrl ctrl_;
    CSPIFlash flash_ops_{ctrl_};
};

TEST_F(SimFlashTest, EveryPartOfTheTableIsIdentifiedByItsAnswers) {
    for (const FlashPartRow& row : kSupportedParts) {
        SCOPED_TRACE(std::string(PartName(row)));
        ASSERT_TRUE(Load(Machine(Flash(PartName(row)))));
        const auto before = Seen();
        ASSERT_NO_FATAL_FAILURE(GrantAndIdentify());
        ExpectNoRefusals(before);
        EXPECT_EQ(PartName(flash_.part), PartName(row));
        EXPECT_EQ(flash_.part.jedec_id, row.jedec_id);
        EXPECT_EQ(flash_.not_in_list, kPartInList);
        ctrl_.SpiReleaseGrant(context_, spi_);
    }
}

TEST_F(SimFlashTest, UnknownPartGetsTheDefaultsAndNoPartGivesMinus1) {
    ASSERT_TRUE(
        Load(Machine(R"({ "jedec_id": "12 34 56", "signature_id": "FF FF FF", "size_kb": 512 })")));
    ASSERT_NO_FATAL_FAILURE(GrantAndIdentify());
    EXPECT_EQ(PartName(flash_.part), "Unknown");
    EXPECT_EQ(flash_.not_in_list, kPartNotInList);

    ASSERT_TRUE(Load(Machine("null")));
    ASSERT_EQ(ctrl_.SpiGetGrant(context_, spi_), kStatusOk);
    EXPECT_EQ(flash_ops_.IdentifyFlash(context_, flash_), kStatusFail);
}

class SimWholeChipTest : public SimFlashTest, public testing::WithParamInterface<const char*> {};

// Every chip powers up with all its block-protect bits set (the AT25DF with every
// sector protected): an update that does not clear the protection first has its
// chip erase and programs refused.
TEST_P(SimWholeChipTest, UpdateOfAProtectedChipThenCompareAndEraseLeaveTheFlashAsExpected) {
    ASSERT_TRUE(Load(Machine(Flash(GetParam(), R"(, "protected": true)"))));
    const auto before = Seen();
    ASSERT_NO_FATAL_FAILURE(GrantAndIdentify());
    ASSERT_EQ(PartName(flash_.part), GetParam());
    const Bytes image = Image(size_t{flash_.part.capacity_kb} * 1024);

    ASSERT_EQ(flash_ops_.UpdateFlash(context_, flash_, image), kStatusOk);
    EXPECT_EQ(Commands(kOpcodeSets[flash_.part.opcode_set].chip_erase), 1u);
    EXPECT_TRUE(FlashBytes() == image);
    EXPECT_EQ(flash_ops_.CompareFlash(context_, flash_, image, {}), kStatusOk);

    ASSERT_EQ(flash_ops_.EraseAndVerify(context_, flash_), kStatusOk);
    EXPECT_TRUE(FlashBytes() == Bytes(image.size(), 0xFF));
    EXPECT_EQ(flash_ops_.CompareFlash(context_, flash_, image, {}), kStatusDifferent);
    ExpectNoRefusals(before);
}

// One part of each chip family (the smallest), which together cover every opcode
// set (0-7) and every page size (256, 32, 1).
INSTANTIATE_TEST_SUITE_P(OnePartPerFamily, SimWholeChipTest,
                         testing::Values("MX25L512E", "MX25L5121E", "EN25F05", "A25L512",
                                         "W25X05CL", "GD25Q512", "Pm25LV512A", "M25P05", "M25PE10",
                                         "25VF020B", "25VF512A", "25VF010A", "25VF020",
                                         "AT25DF021"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param);
                         });

// Every part of the table that programs by auto-address increment, against the
// simulated chip's own data-sheet model: a whole-chip update, an odd-length image
// (the stray last byte of a word goes out as 0xFF) and an odd start, each written
// with the part's AAI command alone (no byte program, so no fallback hides a wrong
// opcode) and without a command the chip had to refuse.
TEST_F(SimFlashTest, EveryAutoIncrementPartIsWrittenAndVerifiedByItsAaiCommand) {
    size_t parts = 0;
    for (const FlashPartRow& row : kSupportedParts) {
        const uint8_t aai = kOpcodeSets[row.opcode_set].aai_program;
        if (row.page_size >= 4 || aai == 0) continue;
        ++parts;
        SCOPED_TRACE(std::string(PartName(row)));
        ASSERT_TRUE(Load(Machine(Flash(PartName(row), R"(, "protected": true)"))));
        const auto before = Seen();
        ASSERT_NO_FATAL_FAILURE(GrantAndIdentify());
        const uint32_t width = AaiBytesPerCommand(aai);
        EXPECT_EQ(width, PartName(row).ends_with("B") ? 2u : 1u);  // the 25VF0x0B parts take words

        const Bytes image = Image(size_t{row.capacity_kb} * 1024);
        ASSERT_EQ(flash_ops_.UpdateFlash(context_, flash_, image), kStatusOk);
        EXPECT_TRUE(FlashBytes() == image);
        EXPECT_EQ(Commands(aai), image.size() / width);
        EXPECT_EQ(Commands(0x02), 0u);
        EXPECT_EQ(Commands(0x04), 1u);

        Bytes odd = Image(4097);
        std::ranges::reverse(odd);
        ASSERT_EQ(flash_ops_.UpdateFlash(context_, flash_, odd), kStatusOk);
        Bytes expected(image.size(), 0xFF);
        std::ranges::copy(odd, expected.begin());
        EXPECT_TRUE(FlashBytes() == expected);

        ASSERT_EQ(flash_ops_.ChipErase(context_, flash_), kStatusOk);
        const Bytes three = {0x12, 0x34, 0x56};
        ASSERT_EQ(flash_ops_.ProgramAutoIncrement(context_, flash_, 0x301, three), kStatusOk);
        const Bytes now = FlashBytes();
        EXPECT_EQ(Bytes(now.begin() + 0x300, now.begin() + 0x305),
                  (Bytes{0xFF, 0x12, 0x34, 0x56, 0xFF}));
        EXPECT_EQ(static_cast<size_t>(std::ranges::count(now, 0xFF)), now.size() - 3);
        EXPECT_EQ(Commands(0x02), 0u);
        ExpectNoRefusals(before);
        ctrl_.SpiReleaseGrant(context_, spi_);
    }
    EXPECT_EQ(parts, 5u);  // 25VF512A, 25VF010A, 25VF020B, 25VF040B, 25VF020
}

// A chip that answers with the 25VF040B's ID but has only byte AAI (0xAF): it ignores
// every 0xAD. The first attempt's verify fails; the second writes it byte by byte.
TEST_F(SimFlashTest, ChipThatIgnoresWordAutoIncrementIsWrittenByTheByteProgram) {
    ASSERT_TRUE(Load(Machine(Flash("25VF010A", R"(, "jedec_id": "BF 25 8D")"))));
    ASSERT_NO_FATAL_FAILURE(GrantAndIdentify());
    ASSERT_EQ(PartName(flash_.part), "25VF040B");
    const Bytes image = Image(64 * 1024);
    ASSERT_EQ(flash_ops_.UpdateFlash(context_, flash_, image), kStatusOk);
    const Bytes now = FlashBytes();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), now.begin()));
    EXPECT_EQ(Commands(0xC7), 2u);
    EXPECT_EQ(Commands(0xAD), image.size() / 2);
    EXPECT_EQ(Commands(0x02), image.size());
    EXPECT_EQ(Seen().chip.unsupported_opcode, image.size() / 2);
}

TEST_F(SimFlashTest, StuckZeroBitFailsAllThreePassesWithMinus6) {
    ASSERT_TRUE(Load(Machine(
        Flash("MX25L512E",
              R"(, "faults": { "stuck_zero_bits": [{ "address": "0x1234", "mask": "0x01" }] })"))));
    ASSERT_NO_FATAL_FAILURE(GrantAndIdentify());
    const Bytes image = Image(64 * 1024);
    EXPECT_EQ(flash_ops_.UpdateFlash(context_, flash_, image), kStatusDifferent);
    EXPECT_EQ(Commands(0xC7), 3u);
}

TEST_F(SimFlashTest, ByteThatReadsWrongOnceIsCaughtAndTheSecondPassSucceeds) {
    ASSERT_TRUE(
        Load(Machine(Flash("MX25L512E", R"(, "faults": { "flip_read_once": ["0x2000"] })"))));
    ASSERT_NO_FATAL_FAILURE(GrantAndIdentify());
    const Bytes image = Image(64 * 1024);
    EXPECT_EQ(flash_ops_.UpdateFlash(context_, flash_, image), kStatusOk);
    EXPECT_EQ(Commands(0xC7), 2u);
    EXPECT_TRUE(FlashBytes() == image);
}

TEST_F(SimFlashTest, GrantNeverGivenTimesOutAfterThreeSecondsOnStdout) {
    ASSERT_TRUE(Load(Machine(Flash("MX25L512E"), R"(, "grant": "never")")));
    context_.out = &std::cout;
    testing::internal::CaptureStdout();
    const uint64_t start = clock_.peek_ms();
    EXPECT_EQ(ctrl_.SpiGetGrant(context_, spi_), kStatusTimeout);
    const uint64_t elapsed = clock_.peek_ms() - start;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_GE(elapsed, 3000u);
    EXPECT_LT(elapsed, 3100u);
    EXPECT_EQ(printed.rfind("\nSpiGetGrant: Get SPI control grant timeout!!!\n"
                            "    Request number = 0,  SPI Arbiter = 0x",
                            0),
              0u);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 3);
    EXPECT_EQ(ctrl_.SpiRegRead(context_, spi_, spi_.spi_base + 4) & (1u << 16), 0u);
    // Without the bus, no chip answers.
    EXPECT_EQ(flash_ops_.IdentifyFlash(context_, flash_), kStatusFail);
}

TEST_F(SimFlashTest, StuckBusyTimesOutAfterOneSecond) {
    ASSERT_TRUE(Load(Machine(Flash("MX25L512E"), R"(, "spi_stuck_busy": true)")));
    ASSERT_EQ(ctrl_.SpiGetGrant(context_, spi_), kStatusOk);
    const uint8_t opcode = kOpReadJedecId;
    const uint64_t start = clock_.peek_ms();
    EXPECT_EQ(ctrl_.SpiWriteData(context_, spi_, std::span(&opcode, 1)), kStatusTimeout);
    const uint64_t elapsed = clock_.peek_ms() - start;
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, 1100u);
    EXPECT_EQ(out_.str().rfind("\nSpiIdle: timeout!!!\n    SpiIdle: SPI Ctrl Register 0 = 0x", 0),
              0u);
}

}  // namespace
}  // namespace zeq
