// Program, erase and status write on the simulated chips: the write-enable latch,
// block protection, enable-write-status, page wrap and the parts' own opcodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/zeqio_unit/spi_window_driver.h"

namespace zeq::test {
namespace {

// Builds a flash description; for example, Flash("M25P40", R"(,"protected":true)") gives
// {"part":"M25P40","protected":true}, so extra must begin with a comma.
std::string Flash(const std::string& part, const std::string& extra = "") {
    return R"({"part":")" + part + "\"" + extra + "}";
}

// 512 KB, the size that the full erase of MX25L4006E covers below.
constexpr uint32_t k512K = 512 * 1024;

// First the program without enable is refused; the enabled program at 0x10 succeeds and clears the
// latch; then the program at 0x20 and the 0xC7 chip erase are refused, making three refusals while
// byte 0x10 holds 0x00.
TEST(ChipWrite, ProgramAndEraseWithoutWriteEnableDoNothing) {
    OneChipMachine m(Flash("MX25L4006E"));
    m.spi->Program(0, {0x00});
    m.spi->WaitReady();
    m.spi->WriteEnable();
    m.spi->Program(0x10, {0x00});  // clears the latch
    m.spi->WaitReady();
    m.spi->Program(0x20, {0x00});
    m.spi->Command({0xC7});
    const std::string c = m.contents();
    EXPECT_EQ(c[0], '\xFF');
    EXPECT_EQ(c[0x10], '\x00');
    EXPECT_EQ(c[0x20], '\xFF');
    EXPECT_EQ(m.counters().chip.refused_write_disabled, 3u);
}

struct LatchCase {
    const char* name;
    std::vector<uint8_t> command;
};

class ChipWriteLatch : public ::testing::TestWithParam<LatchCase> {};

// Status bit 1 is the write-enable latch; WaitReady returns the status once the chip is ready, and
// the 0x03 mask checks that both bit 0 and the latch are clear.
TEST_P(ChipWriteLatch, IsClearedOnceTheCommandRan) {
    OneChipMachine m(Flash("MX25L4006E"));
    m.spi->WriteEnable();
    EXPECT_EQ(m.spi->Status() & 0x02, 0x02);
    m.spi->Command(GetParam().command);
    EXPECT_EQ(m.spi->WaitReady() & 0x03, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, ChipWriteLatch,
                         ::testing::Values(LatchCase{"WriteDisable", {0x04}},
                                           LatchCase{"PageProgram", {0x02, 0, 0, 0, 0x55}},
                                           LatchCase{"SectorErase", {0x20, 0, 0x10, 0}},
                                           LatchCase{"ChipErase", {0xC7}},
                                           LatchCase{"StatusWrite", {0x01, 0x00}}),
                         [](const auto& test) { return test.param.name; });

// Runs page sizes 256 and 32, starting four pages in, so the bytes just before and just after the
// page must stay 0xFF.
TEST(ChipWrite, PageProgramWrapsInsideItsPageAndOnlyClearsBits) {
    struct Case {
        const char* part;
        uint32_t page;
    };
    for (const Case& c : {Case{"MX25L4006E", 256}, Case{"MX25L5121E", 32}}) {
        SCOPED_TRACE(c.part);
        OneChipMachine m(Flash(c.part));
        const uint32_t base = 4 * c.page;
        std::vector<uint8_t> data(c.page + 4);
        // The byte values repeat every 16 bytes, and the page size is a multiple of 16, so bytes
        // written twice to the same offset are equal.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0xF0 | (i & 0x0F));
        // Starting 2 bytes before the page's end: 2 bytes there, then from the page start;
        // the last 2 of the page + 4 bytes land on the first bytes again.
        m.spi->WriteEnable();
        // Worked for the 32-byte page: data[0..1] go to offsets 30..31, data[2..31] to 0..29, and
        // data[32..35] to 30, 31, 0 and 1, so page[29] is data[31].
        m.spi->Program(base + c.page - 2, data);
        m.spi->WaitReady();
        std::vector<uint8_t> page = m.spi->Read(base, c.page);
        EXPECT_EQ(page[c.page - 2], data[c.page]);
        EXPECT_EQ(page[c.page - 1], data[c.page + 1]);
        EXPECT_EQ(page[0], data[c.page + 2]);
        EXPECT_EQ(page[c.page - 3], data[c.page - 3 - (c.page - 2) + c.page]);
        EXPECT_EQ(m.spi->Read(base + c.page, 1)[0], 0xFF) << "the next page is untouched";
        EXPECT_EQ(m.spi->Read(base - 1, 1)[0], 0xFF);
        // A second program ANDs: 0xF0 | i then 0x0F leaves 0x0i.
        m.spi->WriteEnable();
        m.spi->Program(base, {0x0F});
        m.spi->WaitReady();
        EXPECT_EQ(m.spi->Read(base, 1)[0], data[c.page + 2] & 0x0F);
    }
}

// Clears the block protection the way each part needs it.
void Unprotect(SpiWindow& spi, bool ewsr, size_t status_bytes = 1) {
    // Parts that use EWSR get 0x50 and the others get 0x06; after that comes opcode 0x01 followed
    // by status_bytes zero bytes.
    spi.Command({ewsr ? uint8_t{0x50} : uint8_t{0x06}});
    std::vector<uint8_t> write(1 + status_bytes, 0x00);
    write[0] = 0x01;
    spi.Command(write);
    spi.WaitReady();
}

// Holds the flash description, a chip-erase opcode the part accepts, whether unprotecting uses
// 0x50, the number of status bytes to write, and the status expected afterwards.
struct ProtectedCase {
    const char* flash;
    uint8_t chip_erase;
    bool ewsr;
    size_t status_bytes;
    uint8_t cleared_status;
};

class ProtectedChip : public ::testing::TestWithParam<ProtectedCase> {};

TEST_P(ProtectedChip, RefusesEraseAndProgramUntilItsStatusIsCleared) {
    const ProtectedCase& p = GetParam();
    OneChipMachine m(p.flash);
    // The size is read from the contents before PowerUpWith fills the whole chip with 0x5A.
    const size_t size = m.contents().size();
    m.PowerUpWith(std::string(size, '\x5A'));
    SpiWindow& spi = *m.spi;
    // Bits 2..4 (mask 0x1C) are the block-protect bits.
    EXPECT_NE(spi.Status() & 0x1C, 0) << "protection shows in the status";
    spi.WriteEnable();
    // Three refused attempts follow (chip erase, a program at 0 and an 0xD8 at 0), which gives the
    // refused_protected count of 3.
    spi.Command({p.chip_erase});
    spi.WaitReady();
    spi.WriteEnable();
    spi.Program(0, {0x00});
    spi.WriteEnable();
    spi.Command({0xD8, 0, 0, 0});
    EXPECT_TRUE(SameBytes(m.contents(), std::string(size, '\x5A')));
    EXPECT_EQ(m.counters().chip.refused_protected, 3u);

    Unprotect(spi, p.ewsr, p.status_bytes);
    EXPECT_EQ(spi.Status(), p.cleared_status);
    spi.WriteEnable();
    spi.Command({p.chip_erase});
    spi.WaitReady();
    EXPECT_TRUE(SameBytes(m.contents(), std::string(size, '\xFF')));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ProtectedChip,
    ::testing::Values(
        ProtectedCase{R"({"part":"MX25L4006E","protected":true})", 0xC7, false, 1, 0x00},
        ProtectedCase{R"({"part":"GD25Q40B","protected":true})", 0x60, false, 2, 0x00},
        ProtectedCase{R"({"part":"M25P40","protected":true})", 0xC7, false, 1, 0x00},
        // SST and AT25DF parts power up protected.
        ProtectedCase{R"({"part":"25VF040B"})", 0x60, true, 1, 0x00},
        ProtectedCase{R"({"part":"25VF512A"})", 0x60, true, 1, 0x00},
        // AT25DF: the WP# pin reads high in bit 4.
        ProtectedCase{R"({"part":"AT25DF021"})", 0xC7, false, 1, 0x10},
        ProtectedCase{R"({"jedec_id":"12 34 56","protected":true})", 0xC7, false, 1, 0x00}),
    [](const ::testing::TestParamInfo<ProtectedCase>& p) {
        // The index is part of the name, so two cases with the same part and opcode still get
        // distinct test names.
        return PartOpcodeName(p.param.flash, p.param.chip_erase, p.index);
    });

TEST(ChipWrite, TopBlockProtectionCoversOnlyTheTopOfTheChipButStopsChipErase) {
    OneChipMachine m(Flash("MX25L4006E"));
    m.spi->WriteEnable();
    m.spi->Command({0x01, 0x04});  // BP = 001: the top 64 KB
    m.spi->WaitReady();
    // 0x70000 is the first byte of the top 64 KB and is refused, while 0x6FFFF just below it is
    // programmed; together with the chip erase that makes two refusals.
    for (uint32_t addr : {k512K - 0x10000, k512K - 0x10001}) {
        m.spi->WriteEnable();
        m.spi->Program(addr, {0x00});
        m.spi->WaitReady();
    }
    m.spi->WriteEnable();
    m.spi->Command({0xC7});
    const std::string c = m.contents();
    EXPECT_EQ(c[k512K - 0x10000], '\xFF');
    EXPECT_EQ(c[k512K - 0x10001], '\x00');
    EXPECT_EQ(m.counters().chip.refused_protected, 2u);
}

TEST(ChipWrite, The25VFAPartsTakeAStatusWriteOnlyRightAfterEnableWriteStatus) {
    OneChipMachine m(Flash("25VF512A"));
    SpiWindow& spi = *m.spi;
    // 0x0C means block-protect bits set at power-up.
    ASSERT_EQ(spi.Status(), 0x0C);
    spi.WriteEnable();  // write enable is not enough on these parts
    spi.Command({0x01, 0x00});
    // 0x0E is 0x0C plus the latch: the status write was refused, but the latch set by WriteEnable
    // remains.
    EXPECT_EQ(spi.WaitReady(), 0x0E);
    spi.Command({0x04});
    spi.Command({0x50});
    EXPECT_EQ(spi.Status(), 0x0C) << "0x50 does not set the write-enable latch";
    spi.Command({0x01, 0x00});  // a status read came between: no longer armed
    EXPECT_EQ(spi.WaitReady(), 0x0C);
    spi.Command({0x50});
    spi.Command({0x01, 0x00});
    // 0x50 followed directly by the status write clears the status; the two earlier refused status
    // writes give refused_write_disabled = 2.
    EXPECT_EQ(spi.WaitReady(), 0x00);
    EXPECT_EQ(m.counters().chip.refused_write_disabled, 2u);
}

TEST(ChipWrite, The25VF040BAlsoTakesAStatusWriteAfterWriteEnable) {
    OneChipMachine m(Flash("25VF040B"));
    m.spi->WriteEnable();
    m.spi->Command({0x01, 0x00});
    EXPECT_EQ(m.spi->WaitReady(), 0x00);
}

TEST(ChipWrite, StatusWriteLengthsFollowThePartsStatusRegisters) {
    OneChipMachine st(Flash("M25P40", R"(,"protected":true)"));
    st.spi->WriteEnable();
    st.spi->Command({0x01, 0x00, 0x00});  // M25P: CS must rise right after the data byte
    // 0x1E is the protect bits 0x1C plus the latch 0x02: the three-byte write leaves the status
    // unchanged.
    EXPECT_EQ(st.spi->WaitReady(), 0x1E);

    OneChipMachine gd(Flash("GD25Q40B"));
    gd.spi->WriteEnable();
    gd.spi->Command({0x01, 0x00, 0x42});
    gd.spi->WaitReady();
    // 0x35 reads the second status byte, which this part takes as the third byte of 0x01.
    EXPECT_EQ(gd.spi->Command({0x35}, 1)[0], 0x42);
    gd.spi->WriteEnable();
    gd.spi->Command({0x01, 0x00});  // one byte clears the second status byte
    gd.spi->WaitReady();
    EXPECT_EQ(gd.spi->Command({0x35}, 1)[0], 0x00);
}

TEST(ChipWrite, The25VFPartsProgramOneBytePerCommand) {
    OneChipMachine m(Flash("25VF040B"));
    Unprotect(*m.spi, true);
    m.spi->WriteEnable();
    // Only 0x11 reaches 0x101, since one program command writes a single byte on this part.
    m.spi->Program(0x101, {0x11, 0x22, 0x33, 0x44});
    m.spi->WaitReady();
    EXPECT_EQ(m.spi->Read(0x100, 4), (std::vector<uint8_t>{0xFF, 0x11, 0xFF, 0xFF}));
}

TEST(ChipWrite, AutoAddressIncrementProgramsWordsUntilWriteDisable) {
    OneChipMachine m(Flash("25VF040B"));
    SpiWindow& spi = *m.spi;
    Unprotect(spi, true);
    spi.WriteEnable();
    // Address 0x000201 with bit 0 ignored gives 0x200, so 0xA0 and 0xA1 land at 0x200 and 0x201,
    // and the next 0xAD carries only data for 0x202 and 0x203.
    spi.Command({0xAD, 0, 0x02, 0x01, 0xA0, 0xA1});  // address bit 0 is ignored
    // 0x42 is the AAI bit 6 plus the latch bit 1; the 0x04 below ends both, which leaves status 0.
    EXPECT_EQ(spi.WaitReady(), 0x42) << "AAI and the latch stay set";
    spi.Command({0xAD, 0xA2, 0xA3});
    spi.WaitReady();
    spi.Command({0x04});
    EXPECT_EQ(spi.Status(), 0x00);
    EXPECT_EQ(spi.Read(0x200, 5), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0xFF}));
}

struct EraseCase {
    const char* part;
    std::vector<uint8_t> command;
    // A length of 0 means the part rejects the opcode, which adds one to unsupported_opcode.
    uint32_t erased_first;  // the 0xFF range it leaves, or none when length is 0
    uint32_t erased_length;
};

class ChipEraseOpcode : public ::testing::TestWithParam<EraseCase> {};

TEST_P(ChipEraseOpcode, ErasesOnlyWithThePartsOwnOpcodes) {
    const EraseCase& e = GetParam();
    OneChipMachine m(Flash(e.part));
    const size_t size = m.contents().size();
    // An all-zero chip lets the erased range show up as 0xFF.
    m.PowerUpWith(std::string(size, '\x00'));
    // Unprotects only parts that come up protected, taking the 0x50 path for parts named 25VF.
    if (m.spi->Status() != 0) Unprotect(*m.spi, std::string(e.part).starts_with("25VF"));
    m.spi->WriteEnable();
    m.spi->Command(e.command);
    m.spi->WaitReady();
    std::string want(size, '\x00');
    // Lays the erased range over the all-zero image; with a length of 0 the image stays all zero.
    want.replace(e.erased_first, e.erased_length, e.erased_length, '\xFF');
    EXPECT_TRUE(SameBytes(m.contents(), want));
    EXPECT_EQ(m.counters().chip.unsupported_opcode, e.erased_length == 0 ? 1u : 0u);
}

// Worked: on M25P40, 0xD8 at 0x012345 erases the 64 KB block 0x10000..0x1FFFF; on Pm25LV040, 0xD7
// at 0x071FFF erases the 4 KB at 0x71000; on EN25F40, 0x20 at 0x012345 erases 0x12000..0x12FFF.
INSTANTIATE_TEST_SUITE_P(
    Parts, ChipEraseOpcode,
    ::testing::Values(EraseCase{"MX25L4006E", {0x60}, 0, k512K},
                      EraseCase{"MX25L4006E", {0xC7}, 0, k512K}, EraseCase{"M25P40", {0x60}, 0, 0},
                      EraseCase{"M25P40", {0x20, 0, 0, 0}, 0, 0},
                      EraseCase{"M25P40", {0xD8, 0x01, 0x23, 0x45}, 0x10000, 0x10000},
                      EraseCase{"W25X40CL", {0x60}, 0, 0}, EraseCase{"25VF020", {0xC7}, 0, 0},
                      EraseCase{"25VF020", {0x60}, 0, 256 * 1024},
                      EraseCase{"Pm25LV040", {0x20, 0, 0x10, 0}, 0, 0},
                      EraseCase{"Pm25LV040", {0xD7, 0x07, 0x1F, 0xFF}, 0x71000, 0x1000},
                      EraseCase{"EN25F40", {0x20, 0x01, 0x23, 0x45}, 0x12000, 0x1000}),
    [](const ::testing::TestParamInfo<EraseCase>& p) {
        return PartOpcodeName(p.param.part, p.param.command.empty() ? 0 : p.param.command[0],
                              p.index);
    });

}  // namespace
}  // namespace zeq::test
