/*
 * Checks CGetCrc::Crc32 against the standard CRC-32 check values: "123456789" gives 0xCBF43926,
 * and empty input gives 0.
 */
#include "image/crc32.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zeq {
namespace {

uint32_t CrcOf(std::string_view text) {
    return CGetCrc().Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(CGetCrcTest, GivesTheIeeeCheckValues) {
    EXPECT_EQ(CrcOf("123456789"), 0xCBF43926u);
    EXPECT_EQ(CrcOf("abc"), 0x352441C2u);
    EXPECT_EQ(CrcOf(""), 0x00000000u);
    EXPECT_EQ(CrcOf(std::string_view("\0", 1)), 0xD202EF8Du);
}

}  // namespace
}  // namespace zeq
