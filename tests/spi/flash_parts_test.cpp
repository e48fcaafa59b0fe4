// The supported parts table and opcode sets, checked as data.
#include "spi/flash_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace zeq {
namespace {

TEST(FlashPartsTable, HasFiftyOneRowsWithDistinctIdsAndNames) {
    ASSERT_EQ(kSupportedParts.size(), 51u);
    std::set<std::array<uint8_t, 3>> ids;
    std::set<std::string_view> names;
    for (const FlashPartRow& row : kSupportedParts) {
        EXPECT_TRUE(ids.insert(row.jedec_id).second) << PartName(row);
        EXPECT_TRUE(names.insert(PartName(row)).second) << PartName(row);
    }
}

TEST(FlashPartsTable, EveryRowIsUsable) {
    for (const FlashPartRow& row : kSupportedParts) {
        SCOPED_TRACE(std::string(PartName(row)));
        const auto& id = row.jedec_id;
        // An ID of all ones or all zeros is what a silent bus reads; no part may have it.
        EXPECT_FALSE(std::ranges::all_of(id, [](uint8_t b) { return b == 0xFF; }));
        EXPECT_FALSE(std::ranges::all_of(id, [](uint8_t b) { return b == 0x00; }));
        EXPECT_LT(row.opcode_set, kOpcodeSets.size());
        EXPECT_TRUE(row.capacity_kb == 64 || row.capacity_kb == 128 || row.capacity_kb == 256 ||
                    row.capacity_kb == 512);
        EXPECT_TRUE(row.status_bytes == 1 || row.status_bytes == 2);
        EXPECT_LE(row.needs_ewsr, 1);
        EXPECT_TRUE(row.page_size == 1 || row.page_size == 32 || row.page_size == 256);
        EXPECT_GT(row.program_timeout_ms, 0);
        EXPECT_GT(row.erase_timeout_ms, 0);
        EXPECT_FALSE(PartName(row).empty());
        EXPECT_LT(PartName(row).size(), sizeof row.name);  // NUL-terminated in its field
        // Parts that need enable-write-status must have that opcode in their set.
        if (row.needs_ewsr) {
            EXPECT_NE(kOpcodeSets[row.opcode_set].enable_write_status, 0);
        }
        // A part that programs a byte per page command has an auto-address-increment
        // program, word (0xAD) or byte (0xAF).
        if (row.page_size == 1) {
            const uint8_t aai = kOpcodeSets[row.opcode_set].aai_program;
            EXPECT_TRUE(aai == 0xAD || aai == 0xAF) << int{aai};
        }
    }
}

TEST(FlashPartsTable, RowsKeepTheirPlaceAndValues) {
    const FlashPartRow& mx = kSupportedParts[12];
    EXPECT_EQ(PartName(mx), "MX25L4006E");
    EXPECT_EQ(mx.jedec_id, (std::array<uint8_t, 3>{0xC2, 0x20, 0x13}));
    EXPECT_EQ(mx.opcode_set, 0);
    EXPECT_EQ(mx.capacity_kb, 512);
    EXPECT_EQ(mx.page_size, 256);
    EXPECT_EQ(mx.program_timeout_ms, 4000);
    EXPECT_EQ(mx.erase_timeout_ms, 10000);

    const FlashPartRow& sst = kSupportedParts[13];
    EXPECT_EQ(PartName(sst), "25VF512A");
    EXPECT_EQ(sst.opcode_set, 4);
    EXPECT_EQ(sst.page_size, 1);
    EXPECT_EQ(sst.needs_ewsr, 1);
    EXPECT_EQ(kOpcodeSets[4].chip_erase, 0x60);
    EXPECT_EQ(kOpcodeSets[4].enable_write_status, 0x50);

    // The 25VF0x0B parts take word AAI; the other SST parts byte AAI.
    EXPECT_EQ(kOpcodeSets[kSupportedParts[15].opcode_set].aai_program, 0xAD);  // 25VF020B
    EXPECT_EQ(kOpcodeSets[kSupportedParts[16].opcode_set].aai_program, 0xAD);  // 25VF040B
    EXPECT_EQ(kOpcodeSets[kSupportedParts[14].opcode_set].aai_program, 0xAF);  // 25VF010A
    EXPECT_EQ(AaiBytesPerCommand(0xAD), 2u);
    EXPECT_EQ(AaiBytesPerCommand(0xAF), 1u);

    EXPECT_EQ(PartName(kSupportedParts[0]), "A25L512");
    EXPECT_EQ(PartName(kSupportedParts[50]), "GD25Q21B");
    EXPECT_EQ(kSupportedParts[50].status_bytes, 2);
}

TEST(FlashPartsTable, RowIsTheTwentyEightByteLittleEndianLayout) {
    const FlashPartRow& row = kSupportedParts[12];
    uint8_t bytes[28];
    std::memcpy(bytes, &row, sizeof bytes);
    const uint8_t expected_head[10] = {0xC2, 0x20, 0x13, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x01};
    EXPECT_EQ(0, std::memcmp(bytes, expected_head, sizeof expected_head));
    EXPECT_EQ(0, std::memcmp(bytes + 10, "MX25L4006E\0\0\0\0", 14));
    const uint8_t expected_tail[4] = {0xA0, 0x0F, 0x10, 0x27};  // 4000, 10000
    EXPECT_EQ(0, std::memcmp(bytes + 24, expected_tail, sizeof expected_tail));
}

TEST(FlashPartsTable, EveryOpcodeSetHasTheCommandsTheOperationsIssue) {
    for (const OpcodeSet& set : kOpcodeSets) {
        EXPECT_EQ(set.write_enable, 0x06);
        EXPECT_EQ(set.read_status, 0x05);
        EXPECT_EQ(set.write_status, 0x01);
        EXPECT_EQ(set.read, 0x03);
        EXPECT_EQ(set.page_program, 0x02);
        EXPECT_TRUE(set.chip_erase == 0xC7 || set.chip_erase == 0x60);
    }
}

}  // namespace
}  // namespace zeq
