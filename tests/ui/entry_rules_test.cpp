#include <gtest/gtest.h>

#include <string>

#include "ui/model/login_rule.h"
#include "ui/model/serial_entry_rule.h"

namespace {

using zeq::ui::CheckPassword;
using zeq::ui::UnlockLevels;

TEST(LoginRule, GrantsALevelOnlyForAKnownPasswordIgnoringCaseAndSurroundingBlanks) {
    struct Case {
        const char* typed;
        UnlockLevels expected;
    };
    const Case cases[] = {
        {"QUILTER", {true, false}},
        {"  quilter\t", {true, false}},
        {"Marvos", {true, true}},
        {" MARVOS ", {true, true}},
        {"", {}},
        {"   ", {}},
        {"QUILTE", {}},
        {"QUILTERS", {}},
        {"QUIL TER", {}},
        {"marvos1", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckPassword(c.typed), c.expected) << '"' << c.typed << '"';
    }
}

TEST(SerialEntryRule, KeepsAtMostSixteenHexDigitsInUpperCaseAndTheirOrder) {
    EXPECT_EQ(zeq::ui::FilterSerialEntry("12ab-xyz:cd 9"), "12ABCD9");
    EXPECT_EQ(zeq::ui::FilterSerialEntry("0123456789abcdef0"), "0123456789ABCDEF");
    EXPECT_EQ(zeq::ui::FilterSerialEntry("gG!?\r\n"), "");
}

TEST(SerialEntryRule, NamesTheControllerByItsDeviceBox) {
    EXPECT_EQ(zeq::ui::SerialEntryController(0), "the 1st device (slot 0)");
    EXPECT_EQ(zeq::ui::SerialEntryController(3), "the 4th device (slot 3)");
    EXPECT_EQ(zeq::ui::SerialEntryController(-1), "");
    EXPECT_EQ(zeq::ui::SerialEntryController(4), "");
}

TEST(SerialEntryRule, EnterNeedsTheConfiguredLengthOrTwelve) {
    struct Case {
        const char* serial;
        int32_t sn_numbers;
        bool accepted;
    };
    const Case cases[] = {
        {"12345678901", 0, false},
        {"123456789012", 0, true},
        {"1234567", 8, false},
        {"12345678", 8, true},
        {"0123456789ABCDEF", 20, false},  // never reachable: the box keeps 16 digits
        {"12345678901", -1, false},  // a count below 0 is taken as 0
        {"123456789012", -1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zeq::ui::SerialEntryComplete(c.serial, c.sn_numbers), c.accepted)
            << c.serial << " with " << c.sn_numbers;
    }
}

}  // namespace
