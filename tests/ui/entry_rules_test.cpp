/*
 * Tests the rules behind the login and the serial-number box, with no dialog involved.
 * CheckPassword maps typed text to unlock levels. FilterSerialEntry cleans what is typed into the
 * box. SerialEntryController names the controller the entry is for. SerialEntryIsTypedText tells
 * keyboard or scanner input from binary data. SerialEntryComplete decides when Enter accepts the
 * entry. Each test walks a table of inputs through one free function and compares the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/model/login_rule.h"
#include "ui/model/serial_entry_rule.h"

namespace {

using zeq::ui::CheckPassword;
using zeq::ui::UnlockLevels;

// Blanks around the text are trimmed and case is ignored. A prefix, a longer word, an inner blank
// or an empty entry grants nothing.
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

// Non-hex characters are dropped and the rest upper-cased in order. The seventeen digits of the
// second case are cut to the first 16.
TEST(SerialEntryRule, KeepsAtMostSixteenHexDigitsInUpperCaseAndTheirOrder) {
    EXPECT_EQ(zeq::ui::FilterSerialEntry("12ab-xyz:cd 9"), "12ABCD9");
    EXPECT_EQ(zeq::ui::FilterSerialEntry("0123456789abcdef0"), "0123456789ABCDEF");
    EXPECT_EQ(zeq::ui::FilterSerialEntry("gG!?\r\n"), "");
}

TEST(SerialEntryRule, NamesTheControllerByItsDeviceBoxAndItsPciPlace) {
    using zeq::ui::SerialEntryController;
    // The ordinal comes from slot + 1. Only slots 0 to 3 have a device box, so -1 and 4 give an
    // empty name.
    EXPECT_EQ(SerialEntryController({.slot = 0}), "the 1st device (slot 0)");
    // Bus, device and function are written with at least two digits, zero-padded; 130 keeps all
    // three of its digits.
    EXPECT_EQ(SerialEntryController({.slot = 3, .bus = 4, .device = 0, .function = 0}),
              "the 4th device (slot 3, PCI bus 04, device 00, function 00)");
    EXPECT_EQ(SerialEntryController({.slot = 1, .bus = 130, .device = 31, .function = 7}),
              "the 2nd device (slot 1, PCI bus 130, device 31, function 07)");
    EXPECT_EQ(SerialEntryController({.slot = -1, .bus = 1, .device = 0, .function = 0}), "");
    EXPECT_EQ(SerialEntryController({.slot = 4}), "");
}

// What a keyboard or a scanner types passes; binary data does not, whatever digits
// it happens to hold.
TEST(SerialEntryRule, TypedTextIsPrintableCharactersAndBlanks) {
    struct Case {
        std::string entry;
        bool typed;
    };
    // The NUL case is built with an explicit length of 13 so the NUL stays inside the string. Tab
    // and tilde pass, but the escape and delete characters, high bytes and UTF-8 text fail.
    const Case cases[] = {
        {"0123456789ab", true},
        {"WD-WCC4 E1234567\t~", true},
        {"", true},
        {std::string("0123\0"
                     "456789ab",
                     13),
         false},
        {"0123456789ab\x1b", false},
        {"\x7f"
         "0123456789ab",
         false},
        {"0123456789ab\xff\xfe", false},
        {"caf\xc3\xa9 0123456789ab", false},  // not ASCII: no scanner of drive labels types it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zeq::ui::SerialEntryIsTypedText(c.entry), c.typed)
            << testing::PrintToString(c.entry);
    }
}

// A negative SN_Numbers takes any non-empty entry.
TEST(SerialEntryRule, EnterNeedsTheConfiguredLengthTwelveOrAnyDigit) {
    struct Case {
        const char* serial;
        int32_t sn_numbers;
        bool accepted;
    };
    // An sn_numbers of 0 needs exactly twelve characters and a positive value needs that many. A
    // negative value takes any non-empty entry, so "" fails even at -100.
    const Case cases[] = {
        {"12345678901", 0, false},
        {"123456789012", 0, true},
        {"1234567", 8, false},
        {"12345678", 8, true},
        {"0123456789ABCDEF", 20, false},  // never reachable: the box keeps 16 digits
        {"", -1, false},
        {"1", -1, true},
        {"12345678901", -1, true},
        {"", -100, false},
        {"A", -100, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zeq::ui::SerialEntryComplete(c.serial, c.sn_numbers), c.accepted)
            << c.serial << " with " << c.sn_numbers;
    }
}

}  // namespace
