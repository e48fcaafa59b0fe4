// The simulated chips' catalogue and their answers to the two ID commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/zeqio_unit/spi_window_driver.h"
#include "zeqio/sim/chip_catalogue.h"

namespace zeq::test {
namespace {

using zeqio::sim::AllChips;
using zeqio::sim::ChipInfo;

// What the tool identifies a part by: the 0x9F answer, or the 0xAB answer (three
// address bytes 0) when 0x9F gives nothing.
TEST(ChipCatalogue, HoldsEveryShippedPartOnceWithAnIdentifyingAnswerAndASaneSize) {
    ASSERT_EQ(AllChips().size(), 51u);
    std::set<std::string_view> names;
    std::set<uint32_t> answers;  // the three ID bytes, packed
    for (const ChipInfo& chip : AllChips()) {
        SCOPED_TRACE(std::string(chip.name));
        EXPECT_TRUE(names.insert(chip.name).second) << "name twice";
        OneChipMachine m(R"({"part":")" + std::string(chip.name) + R"("})");
        std::vector<uint8_t> id = m.spi->Command({0x9F}, 3);
        if (id == std::vector<uint8_t>{0xFF, 0xFF, 0xFF}) id = m.spi->Command({0xAB, 0, 0, 0}, 3);
        EXPECT_NE(id, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
        ASSERT_EQ(id.size(), 3u);
        EXPECT_TRUE(answers.insert(uint32_t{id[0]} << 16 | uint32_t{id[1]} << 8 | id[2]).second)
            << "two parts answer alike";
        EXPECT_TRUE(chip.size_kb >= 64 && chip.size_kb <= 512 &&
                    (chip.size_kb & (chip.size_kb - 1)) == 0);
        EXPECT_EQ(m.contents().size(), chip.size_kb * 1024u);
        const uint16_t page = chip.family->page_size;
        EXPECT_TRUE(page == 1 || page == 32 || page == 256);
        EXPECT_TRUE(chip.family->chip_erase_c7 || chip.family->chip_erase_60);
    }
}

struct IdCase {
    const char* flash;
    std::vector<uint8_t> command;
    std::vector<uint8_t> answer;
};

class ChipIdAnswer : public ::testing::TestWithParam<IdCase> {};

TEST_P(ChipIdAnswer, IsWhatThePartsDataSheetGives) {
    OneChipMachine m(GetParam().flash);
    EXPECT_EQ(m.spi->Command(GetParam().command, GetParam().answer.size()), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ChipIdAnswer,
    ::testing::Values(
        // A part with 0x9F: three ID bytes, then nothing driven.
        IdCase{R"({"part":"MX25L4006E"})", {0x9F}, {0xC2, 0x20, 0x13, 0xFF}},
        // The one-byte electronic signature repeats after 0xAB and three dummy bytes.
        IdCase{R"({"part":"MX25L4006E"})", {0xAB, 0, 0, 0}, {0x12, 0x12, 0x12}},
        IdCase{R"({"part":"M25P10"})", {0xAB, 0, 0, 0}, {0x10, 0x10}},
        // The 25VF A parts lack 0x9F; after 0xAB and an address the IDs alternate,
        // address bit 0 choosing the first.
        IdCase{R"({"part":"25VF512A"})", {0x9F}, {0xFF, 0xFF, 0xFF}},
        IdCase{R"({"part":"25VF512A"})", {0xAB, 0, 0, 0}, {0xBF, 0x48, 0xBF, 0x48}},
        IdCase{R"({"part":"25VF010A"})", {0xAB, 0, 0, 1}, {0x49, 0xBF, 0x49}},
        IdCase{R"({"part":"25VF040B"})", {0x90, 0, 0, 0}, {0xBF, 0x8D}},
        IdCase{R"({"part":"25VF040B"})", {0x9F}, {0xBF, 0x25, 0x8D}},
        // An 0xAB issued without its three address bytes clocks the answer into them.
        IdCase{R"({"part":"25VF020"})", {0xAB}, {0xFF, 0xFF, 0xFF, 0xBF, 0x43}},
        IdCase{R"({"part":"Pm25LV512A"})", {0xAB, 0, 0, 0}, {0x9D, 0x7B, 0x7F}},
        IdCase{R"({"part":"AT25DF021"})", {0xAB, 0, 0, 0}, {0xFF, 0xFF, 0xFF}},
        // machine.json overrides; FF FF FF is a part without the command.
        IdCase{R"({"jedec_id":"12 34 56"})", {0x9F}, {0x12, 0x34, 0x56}},
        IdCase{R"({"part":"MX25L4006E","jedec_id":"FF FF FF"})", {0x9F}, {0xFF, 0xFF, 0xFF}},
        IdCase{R"({"jedec_id":"FF FF FF","signature_id":"00 00 00"})", {0xAB, 0, 0, 0}, {0, 0, 0}},
        IdCase{R"({})", {0xAB, 0, 0, 0}, {0xFF, 0xFF, 0xFF}}),
    [](const ::testing::TestParamInfo<IdCase>& p) {
        return PartOpcodeName(p.param.flash, p.param.command.empty() ? 0 : p.param.command[0],
                              p.index);
    });

}  // namespace
}  // namespace zeq::test
