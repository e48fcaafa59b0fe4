#include "image/subsystem_ids.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "image/register_table.h"
#include "test_images.h"

namespace zeq::image {
namespace {

ImageSettings Ids(std::string svid, std::string ssid) {
    ImageSettings s;
    s.subsys_enable = 1;
    s.svid = std::move(svid);
    s.ssid = std::move(ssid);
    return s;
}

// An image whose end marker stands at entry `marker` (63: no marker at all).
Bytes ImageWithMarkerAt(size_t marker) {
    ImageParts parts;
    for (size_t k = 0; k < marker; ++k)
        parts.registers.push_back({static_cast<uint16_t>(k), 0x0200});
    return BuildImage(parts);
}

std::vector<RegisterEntry> SubsysEntries(uint16_t svid, uint16_t ssid) {
    return {{0x0001, 0x07F0}, {svid, 0x072C}, {ssid, 0x072E}, {0x0000, 0x07F0}};
}

TEST(HexTextToNumberTest, ConvertsHexadecimalTexts) {
    EXPECT_EQ(HexTextToNumber(""), 0u);
    EXPECT_EQ(HexTextToNumber("1AB"), 0x1ABu);
    EXPECT_EQ(HexTextToNumber("1ab"), 0x1ABu);
    EXPECT_EQ(HexTextToNumber("FFFF"), 0xFFFFu);
    EXPECT_EQ(HexTextToNumber("123456789"), 0x23456789u);  // kept to 32 bits
}

TEST(HexTextToNumberTest, RefusesAnyOtherCharacter) {
    for (const char* text : {"G", "12 3", "-1", "0x12", "1\t", "AB\xC4"}) {
        EXPECT_EQ(HexTextToNumber(text), std::nullopt) << text;
    }
}

TEST(AddSubsystemIdsTest, EmptyTableGetsTheEntriesAtZeroToThreeAndTheMarkerAtFour) {
    Bytes img = ImageWithMarkerAt(0);
    ASSERT_EQ(AddSubsystemIds(img, Ids("1ab", "")), SubsystemIdsResult::kAdded);
    const RegisterTable table = ReadRegisterTable(img);
    EXPECT_EQ(table.entries, SubsysEntries(0x01AB, 0x0000));
    EXPECT_EQ(table.marker, 4u);
    const uint8_t expected[] = {0x01, 0x00, 0xF0, 0x07, 0xAB, 0x01, 0x2C, 0x07, 0x00, 0x00,
                                0x2E, 0x07, 0x00, 0x00, 0xF0, 0x07, 0xAA, 0x55, 0xAA, 0x55};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), img.begin() + 0x0004));
}

TEST(AddSubsystemIdsTest, MarkerAtEntry57IsTheLastThatFits) {
    Bytes img = ImageWithMarkerAt(57);
    ASSERT_EQ(AddSubsystemIds(img, Ids("1D42", "2a05")), SubsystemIdsResult::kAdded);
    const RegisterTable table = ReadRegisterTable(img);
    EXPECT_EQ(table.marker, 61u);
    EXPECT_EQ(std::vector<RegisterEntry>(table.entries.begin() + 57, table.entries.end()),
              SubsysEntries(0x1D42, 0x2A05));
    EXPECT_EQ(table.entries[56], (RegisterEntry{56, 0x0200}));
}

TEST(AddSubsystemIdsTest, RefusesAFullTableOrOneWithoutMarkerAndLeavesTheImage) {
    for (size_t marker : {58u, 62u, 63u}) {
        Bytes img = ImageWithMarkerAt(marker);
        const Bytes before = img;
        EXPECT_EQ(AddSubsystemIds(img, Ids("1D42", "2A05")), SubsystemIdsResult::kTableFull)
            << marker;
        EXPECT_EQ(img, before) << marker;
    }
}

TEST(AddSubsystemIdsTest, RefusesAnImageTooShortForTheAddedEntries) {
    Bytes img = ImageWithMarkerAt(0);
    img.resize(RegisterEntryOffset(4) + 2);  // room for the entries, not the moved marker
    const Bytes before = img;
    EXPECT_EQ(AddSubsystemIds(img, Ids("1", "2")), SubsystemIdsResult::kTableFull);
    EXPECT_EQ(img, before);
}

TEST(AddSubsystemIdsTest, RefusesAnIdThatIsNotHexadecimal) {
    struct Case {
        const char* svid;
        const char* ssid;
        SubsystemIdsResult result;
    };
    for (const Case& c : {Case{"1D4G", "2A05", SubsystemIdsResult::kSvidNotHex},
                          Case{"1D42", "2A 5", SubsystemIdsResult::kSsidNotHex}}) {
        Bytes img = ImageWithMarkerAt(3);
        const Bytes before = img;
        EXPECT_EQ(AddSubsystemIds(img, Ids(c.svid, c.ssid)), c.result);
        EXPECT_EQ(img, before);
    }
}

TEST(AddSubsystemIdsTest, CustomisingTwiceAddsASecondSetAfterTheFirst) {
    Bytes img = ImageWithMarkerAt(2);
    ASSERT_EQ(AddSubsystemIds(img, Ids("1111", "2222")), SubsystemIdsResult::kAdded);
    ASSERT_EQ(AddSubsystemIds(img, Ids("3333", "4444")), SubsystemIdsResult::kAdded);
    const RegisterTable table = ReadRegisterTable(img);
    EXPECT_EQ(table.marker, 10u);
    std::vector<RegisterEntry> expected = {{0, 0x0200}, {1, 0x0200}};
    for (const auto& e : SubsysEntries(0x1111, 0x2222)) expected.push_back(e);
    for (const auto& e : SubsysEntries(0x3333, 0x4444)) expected.push_back(e);
    EXPECT_EQ(table.entries, expected);
}

TEST(AddSubsystemIdsTest, KeepsTheLow16BitsOfALongId) {
    Bytes img = ImageWithMarkerAt(0);
    ASSERT_EQ(AddSubsystemIds(img, Ids("12345", "abcdef")), SubsystemIdsResult::kAdded);
    EXPECT_EQ(ReadRegisterTable(img).entries, SubsysEntries(0x2345, 0xCDEF));
}

}  // namespace
}  // namespace zeq::image
