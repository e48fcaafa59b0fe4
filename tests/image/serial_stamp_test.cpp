#include "image/serial_stamp.h"

#include <gtest/gtest.h>

#include <string>

#include "image/image_validation.h"
#include "test_images.h"

namespace zeq::image {
namespace {

using namespace std::string_literals;

TEST(StampSerialNumberTest, WritesSignatureSerialMarkAndSumAndNothingElse) {
    Bytes img = test::FullImage();
    const Bytes before = img;
    ASSERT_EQ(StampSerialNumber(img, "ABC123"), kStatusOk);

    EXPECT_TRUE(std::equal(kSignature.begin(), kSignature.end(), img.begin() + 0x300));
    EXPECT_EQ(std::string(img.begin() + 0x314, img.begin() + 0x328),
              "ABC123"s + std::string(14, '\0'));
    EXPECT_EQ(img[0x3FE], 0x5A);
    unsigned sum = 0;
    for (size_t i = 0x300; i < 0x3FF; ++i) sum += img[i];
    EXPECT_EQ(img[0x3FF], static_cast<uint8_t>(sum));
    for (size_t i = 0; i < img.size(); ++i) {
        const bool stamped =
            (i >= 0x300 && i < 0x310) || (i >= 0x314 && i < 0x328) || i == 0x3FE || i == 0x3FF;
        if (!stamped) {
            ASSERT_EQ(img[i], before[i]) << "offset " << i;
        }
    }
    EXPECT_EQ(ReadSerialStamp(img), "ABC123");
    EXPECT_EQ(ValidateImage(img), kStatusOk);  // the table is outside every checked section
}

TEST(StampSerialNumberTest, TakesTheFirst20BytesAsStoredNulsIncluded) {
    Bytes img = test::FullImage();
    ASSERT_EQ(StampSerialNumber(img, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), kStatusOk);
    EXPECT_EQ(ReadSerialStamp(img), "ABCDEFGHIJKLMNOPQRST");

    ASSERT_EQ(StampSerialNumber(img, "AB\0CD"s), kStatusOk);
    EXPECT_EQ(std::string(img.begin() + 0x314, img.begin() + 0x319), "AB\0CD"s);
    EXPECT_EQ(ReadSerialStamp(img), "AB");
}

TEST(StampSerialNumberTest, LeavesAnImageThatEndsBeforeTheTable) {
    Bytes img(0x3FF, 0xFF);
    const Bytes before = img;
    EXPECT_EQ(StampSerialNumber(img, "ABC"), kStatusInvalid);
    EXPECT_EQ(img, before);
    EXPECT_EQ(ReadSerialStamp(img), std::nullopt);
}

TEST(ReadSerialStampTest, RefusesAStampWithAWrongSumMarkOrSignature) {
    for (size_t at : {size_t{0x3FF}, size_t{0x3FE}, size_t{0x300}}) {
        Bytes img = test::FullImage();
        ASSERT_EQ(StampSerialNumber(img, "ABC123"), kStatusOk);
        img[at] += 1;
        EXPECT_EQ(ReadSerialStamp(img), std::nullopt) << at;
    }
    EXPECT_EQ(ReadSerialStamp(Bytes(0x400, 0xFF)), std::nullopt);
}

}  // namespace
}  // namespace zeq::image
