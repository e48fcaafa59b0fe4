/*
 * Tests loading the settings INI file into a CIni record through IniFileTest, which writes the
 * text into a temporary program directory, calls LoadIni and collects every message box text it is
 * given. A table of parameterized cases fixes how lines are split, keys matched and values parsed,
 * and which files make the load fail. Separate tests cover the version mismatch box, the firmware
 * file check when updates are enabled, the limit on counted lines, files that exist but cannot be
 * read, and IniLoader fed in pieces. Each test checks the returned ok, the boxes shown and the
 * record's fields, because a failed load can still fill fields.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "settings/ini.h"
#include "settings/ini_format.h"
#include "settings/ini_layout.h"
#include "settings/ini_loader.h"
#include "tests/settings/ini_test_support.h"
#include "tests/support/bounded_call.h"

namespace zeq {
namespace {

using test::PopulatedRecord;
using test::WriteFileBytes;

// Text of the invalid-line box. It is shown only in front of a version mismatch; with a matching
// version an invalid line fails the load without any box.
constexpr const char* kInvalidLine = "Line of Configuration String in INI file is invalid !";

// Builds the exact mismatch box for the version read from the file. For example, Mismatch(22) ends
// in "version(22) Please load property file(24)\r\n". Every clean load in these tests uses ver=24.
std::string Mismatch(int version) {
    return "Loaded ini file is not match current MP Tool version(" + std::to_string(version) +
           ") Please load property file(24)\r\n";
}

// One table row: name is both the gtest case name and what PrintTo shows, ok is the expected
// LoadIni result, and check inspects the loaded record.
struct ParseCase {
    const char* name;
    std::string text;  // the whole file
    bool ok;
    // Runs even when ok is false, so the fields a failed load still filled can be checked.
    std::function<void(const CIni&)> check;
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class IniParseTest : public ::testing::TestWithParam<ParseCase>, protected test::IniFileTest {};

TEST_P(IniParseTest, ReadsTheFileAsTheRulesSay) {
    const ParseCase& c = GetParam();
    // Writes the text to test.ini in the program directory and loads it from there.
    test::IniLoadResult result = LoadText(c.text);
    EXPECT_EQ(result.ok, c.ok);
    // A serial-number length out of range is told (see below); nothing else is.
    std::erase_if(result.message_boxes,
                  [](const std::string& box) { return box.starts_with("SN_Numbers="); });
    // Once the SN_Numbers range boxes are removed, no box may remain. The streamed front() is
    // evaluated only on failure, when the vector is not empty.
    EXPECT_TRUE(result.message_boxes.empty()) << result.message_boxes.front();
    // The check is not skipped on a failed load.
    c.check(record);
}

const ParseCase kParseCases[] = {
    {"MixedCaseKeyWithSpacesAndATrailingComment",
     "ver=24\r\n  FW_Check_ENABLE   =  1  / anything after\r\n  sViD =\t1D42 / note\r\n", true,
     [](const CIni& r) {
         EXPECT_EQ(r.fw_check_enable, 1);
         EXPECT_EQ(r.svid, "1D42");
     }},
    {"PathKeysKeepTheirSlashesToTheEndOfTheLine",
     "ver=24\r\nload_fw = /opt/zeq/fw.rom \r\nsavelog_path=/var/log/a b/copy.log\r\n", true,
     [](const CIni& r) {
         EXPECT_EQ(r.load_fw, "/opt/zeq/fw.rom");
         EXPECT_EQ(r.savelog_path, "/var/log/a b/copy.log");
     }},
    {"OtherTextsEndAtTheFirstSlash", "ver=24\r\nATA_Serial=AB/CD\r\nssid=/x\r\n", true,
     [](const CIni& r) {
         EXPECT_EQ(r.ATA_Serial, "AB");
         EXPECT_EQ(r.ssid, "");
     }},
    {"OnlyTheFirstEqualsSignSplits", "ver=24\r\nsvid==1D42=\r\n", true,
     [](const CIni& r) { EXPECT_EQ(r.svid, "=1D42="); }},
    {"VersionAbove255KeepsItsLowByte", "ver=280\r\n", true,
     [](const CIni& r) {
         // 280 - 256 = 24: only the low byte is kept, so the version matches, and auto mode stays
         // off because it is set only by version 23.
         EXPECT_EQ(r.ver, 24);
         EXPECT_EQ(r.ini_auto_mode, 0);
     }},
    {"Version23TurnsAutoModeOn", "ver=23\r\n", true,
     [](const CIni& r) { EXPECT_EQ(r.ini_auto_mode, 1); }},
    {"KeysAreAcceptedUnderAnySection",
     "[LOG]\r\nsvid=AB12\r\n[Version]\r\nsavelog_enable=1\r\nver=24\r\n", true,
     [](const CIni& r) {
         EXPECT_EQ(r.svid, "AB12");
         EXPECT_EQ(r.savelog_enable, 1);
     }},
    {"NumbersKeepTheirLowByteOrAllOf32Bits",
     "ver=24\r\nsubsys_enable=257\r\nSN_Numbers=-5\r\nBarCode_enable=-1\r\n", true,
     [](const CIni& r) {
         // 257 - 256 = 1: a byte field keeps only the low byte.
         EXPECT_EQ(r.subsys_enable, 1);
         // SN_Numbers keeps all 32 bits, so -5 survives. The range box it raises is removed in the
         // test body.
         EXPECT_EQ(r.SN_Numbers, -5);
         // -1 stored in a byte reads back as 255.
         EXPECT_EQ(r.BarCode_enable, 255);
     }},
    {"NumbersReadLikeAtoi",
     "ver=24\r\nsetmode_gen_port0=+2x\r\nsetmode_mode_port1=abc\r\nsetmode_gen_port1=- 3\r\n", true,
     [](const CIni& r) {
         // An optional sign and the digits up to the first non-digit are read, so "+2x" gives 2.
         // Text with no digits ("abc"), or a blank after the sign ("- 3"), gives 0.
         EXPECT_EQ(r.setmode_gen_port0, 2);
         EXPECT_EQ(r.setmode_mode_port1, 0);
         EXPECT_EQ(r.setmode_gen_port1, 0);
     }},
    {"NumbersOutside32BitsAreClamped",
     "ver=24\r\nSN_Numbers=99999999999999999999\r\nsetmode_mode_port0=-99999999999\r\n", true,
     [](const CIni& r) {
         // The value is clamped to INT32_MAX before being stored, not wrapped.
         EXPECT_EQ(r.SN_Numbers, INT32_MAX);
         EXPECT_EQ(r.setmode_mode_port0, 0);  // low byte of INT32_MIN
     }},
    {"TheLastOccurrenceOfAKeyWins", "ver=5\r\nver=24\r\nsvid=A\r\nsvid=B\r\n", true,
     [](const CIni& r) { EXPECT_EQ(r.svid, "B"); }},
    {"OnlyTheMisspeltSecondDeviceKeyIsKnown", "ver=24\r\n2nd devcie=1\r\n3RD DEVICE=1\r\n", true,
     [](const CIni& r) {
         // Index 1 is set only by the misspelt "2nd devcie". Key matching ignores case, so "3RD
         // DEVICE" sets index 2.
         EXPECT_EQ(r.device_select[1], 1);
         EXPECT_EQ(r.device_select[2], 1);
     }},
    {"TheCorrectlySpeltSecondDeviceKeyIsAnInvalidLine", "ver=24\r\n2nd device=1\r\n", false,
     [](const CIni& r) { EXPECT_EQ(r.device_select[1], 0); }},
    {"ALineOfSpacesIsAnInvalidLine", "ver=24\r\n   \r\n", false, [](const CIni&) {}},
    {"AnUnknownKeyWithVersion24LoadsEverythingElseSilently",
     "ver=24\r\nsvid=1D42\r\nbogus=1\r\nssid=2A05\r\n", false,
     [](const CIni& r) {
         // The unknown key alone makes ok false. With a matching version no box is shown, and
         // every known key still loads.
         EXPECT_EQ(r.svid, "1D42");
         EXPECT_EQ(r.ssid, "2A05");
     }},
    {"LineFeedsAloneEndLinesAndEmptyLinesAreSkipped", "\n\r\nver=24\n\nsvid=AB\r\n\r\n", true,
     [](const CIni& r) { EXPECT_EQ(r.svid, "AB"); }},
    {"TheLastLineNeedsNoLineEnd", "ver=24\r\nssid=2A05", true,
     [](const CIni& r) { EXPECT_EQ(r.ssid, "2A05"); }},
    // Only LF ends a line: the CR of a CR LF pair is part of the line end, any
    // other CR belongs to the line.
    {"ACrInsideATextStaysInIt", "ver=24\r\nATA_Serial=AB\rCD\r\n", true,
     [](const CIni& r) { EXPECT_EQ(r.ATA_Serial, "AB\rCD"); }},
    {"ALoneCrAfterTheLastLineFeedIsAnInvalidLine", "ver=24\r\nssid=2A05\r\n\r", false,
     [](const CIni& r) { EXPECT_EQ(r.ssid, "2A05"); }},
    {"ACrEndingTheLastLineIsTrimmedFromItsValue", "ver=24\r\nssid=2A05\r", true,
     [](const CIni& r) { EXPECT_EQ(r.ssid, "2A05"); }},
};

// Each instance is named after its case name, so a failure names the file rule it broke.
INSTANTIATE_TEST_SUITE_P(Cases, IniParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class IniLoadTest : public ::testing::Test, protected test::IniFileTest {};

// The entry keeps 16 digits at most: a larger SN_Numbers can never be met, and one
// below 0 takes any non-empty entry. Both are told as the file loads; the value stays.
TEST_F(IniLoadTest, ASerialNumberLengthOutOfRangeIsToldAndKept) {
    // kept is SN_Numbers after the load; told is the one box expected, or none when it is nullptr.
    struct Case {
        const char* value;
        int32_t kept;
        const char* told;  // nullptr: nothing
    };
    // 99999999999 is first clamped to INT32_MAX, so that box names 2147483647. Values from 0 to 16
    // load without a box.
    const Case cases[] = {
        {"0", 0, nullptr},
        {"16", 16, nullptr},
        {"17", 17, "SN_Numbers=17 is above 16: no serial number can ever be accepted\r\n"},
        {"99999999999", INT32_MAX,
         "SN_Numbers=2147483647 is above 16: no serial number can ever be accepted\r\n"},
        {"-1", -1, "SN_Numbers=-1 is below 0: any non-empty serial number is accepted\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const test::IniLoadResult result =
            LoadText(std::string("ver=24\r\nSN_Numbers=") + c.value + "\r\n");
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(record.SN_Numbers, c.kept);
        // Out-of-range values still load with ok true; the only difference is the single box.
        EXPECT_EQ(result.message_boxes,
                  c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    }
}

TEST_F(IniLoadTest, AVersionLineWithoutEqualsSignGivesVersionZeroAndAMismatch) {
    // The bare "ver" line comes last, so it wins over ver=24 and sets the version to 0. The
    // mismatch therefore names 0, while svid still loads.
    test::IniLoadResult result = LoadText("ver=24\r\nver\r\nsvid=AB\r\n");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(record.ver, 0);
    EXPECT_EQ(record.svid, "AB");
    ASSERT_EQ(result.message_boxes.size(), 1u);
    EXPECT_EQ(result.message_boxes[0], Mismatch(0));
}

TEST_F(IniLoadTest, AnInvalidLineIsToldOnceInFrontOfAVersionMismatch) {
    test::IniLoadResult result = LoadText("ver=22\r\nbogus=1\r\nsvid=AB\r\nalso bogus\r\n");
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.message_boxes.size(), 1u);
    // Two invalid lines give one box, the invalid-line text joined directly to the mismatch text
    // with no separator.
    EXPECT_EQ(result.message_boxes[0], kInvalidLine + Mismatch(22));
    EXPECT_EQ(record.svid, "AB");
    EXPECT_EQ(record.ver, 22);
}

TEST_F(IniLoadTest, AFileSavedFromANeverLoadedRecordNamesVersionZero) {
    // A default CIni has version 0, so the saved file says ver=0 and cannot match when loaded
    // back.
    ASSERT_TRUE(CIni{}.SaveIni(dir.file("zero.ini")));
    test::IniLoadResult result = LoadFile(dir.file("zero.ini"));
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.message_boxes.size(), 1u);
    EXPECT_EQ(result.message_boxes[0], Mismatch(0));
}

TEST_F(IniLoadTest, AMismatchSkipsTheFirmwareFileCheck) {
    WriteFileBytes(dir.file("fw.rom"), "image");
    test::IniLoadResult result = LoadText("ver=25\r\nfw_update_enable=1\r\nload_fw=fw.rom\r\n");
    EXPECT_FALSE(result.ok);
    // fw.rom is present, but with ver=25 the only box is the mismatch, and the load fails whatever
    // the firmware check would say.
    EXPECT_EQ(result.message_boxes.size(), 1u);
}

struct FirmwareCase {
    const char* name;
    // with_invalid_line appends a "bogus" line; ok is the expected result of the whole load.
    std::string load_fw;  // "$DIR" stands for the program directory
    bool with_invalid_line;
    bool ok;
    friend void PrintTo(const FirmwareCase& c, std::ostream* os) { *os << c.name; }
};

class IniFirmwareCheckTest : public ::testing::TestWithParam<FirmwareCase>,
                             protected test::IniFileTest {};

TEST_P(IniFirmwareCheckTest, DecidesTheResultWhenUpdatesAreEnabled) {
    const FirmwareCase& c = GetParam();
    WriteFileBytes(dir.file("fw.rom"), "image");
    WriteFileBytes(dir.file("ro.rom"), "image");
    // Mode 0444 gives a firmware image that exists but is read-only, for the ReadOnlyFile case.
    ASSERT_EQ(::chmod(dir.file("ro.rom").c_str(), 0444), 0);
    std::string load_fw = c.load_fw;
    // Replaces the four characters "$DIR" with the absolute temporary directory, so "$DIR/fw.rom"
    // becomes that directory's fw.rom.
    if (load_fw.starts_with("$DIR")) load_fw.replace(0, 4, dir.path());

    // A relative load_fw is found in the program directory passed to LoadIni, since "fw.rom" alone
    // passes.
    test::IniLoadResult result = LoadText("ver=24\r\nfw_update_enable=1\r\nload_fw=" + load_fw +
                                          "\r\n" + (c.with_invalid_line ? "bogus\r\n" : ""));
    EXPECT_EQ(result.ok, c.ok);
    // The firmware check decides ok silently: no case shows a box.
    EXPECT_TRUE(result.message_boxes.empty());
    EXPECT_EQ(record.load_fw, load_fw);  // kept as read, never resolved
}

// With updates enabled, a present image gives ok even when an invalid line is present. An empty
// name resolves to the directory itself, which fails.
const FirmwareCase kFirmwareCases[] = {
    {"RelativeNamePresent", "fw.rom", false, true},
    {"AbsolutePathPresent", "$DIR/fw.rom", false, true},
    {"PresentFileOutweighsAnInvalidLine", "fw.rom", true, true},
    {"RelativeNameMissing", "other.rom", false, false},
    {"EmptyNameNamesTheDirectory", "", false, false},
    {"ReadOnlyFile", "ro.rom", false, false},
    {"AbsolutePathMissing", "$DIR/other.rom", false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniFirmwareCheckTest, ::testing::ValuesIn(kFirmwareCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(IniLoadTest, MoreThan37CountedLinesFailTheLoad) {
    // Headers and key lines count; empty lines do not.
    auto file_with = [](int counted_lines) {
        std::string text = "[version]\r\nver=24\r\n\r\n";
        // The header and ver line count 2, and each pass adds one counted svid line plus an
        // uncounted empty line. So file_with(37) has 2 + 35 = 37 counted lines, and file_with(38)
        // has 38.
        for (int i = 2; i < counted_lines; ++i) text += "svid=AB\r\n\r\n";
        return text;
    };
    EXPECT_TRUE(LoadText(file_with(37)).ok);
    EXPECT_FALSE(LoadText(file_with(38)).ok);
    // The 38-line load fails but has still filled svid.
    EXPECT_EQ(record.svid, "AB");
}

TEST_F(IniLoadTest, AMissingFileLeavesTheRecordClearedAndSaysNothing) {
    // Filling the record first shows that a missing file clears it back to CIni{}, ini_auto_mode
    // included.
    record = PopulatedRecord();
    record.ini_auto_mode = 1;
    test::IniLoadResult result = LoadFile(dir.file("missing.ini"));
    EXPECT_FALSE(result.ok);
    // Nothing was there to refuse, so refused stays false, unlike the cases in the next test.
    EXPECT_FALSE(result.refused);
    EXPECT_TRUE(result.message_boxes.empty());
    EXPECT_EQ(record, CIni{});
}

// A file that is there but is not used must not pass for the defaults unnoticed:
// one box names it and says why, and the record stays cleared.
TEST_F(IniLoadTest, AFileThatIsThereButCannotBeUsedIsNamedWithTheReason) {
    const std::string good = "ver=24\r\nsvid=AB\r\n";
    WriteFileBytes(dir.file("ro.ini"), good);
    ASSERT_EQ(::chmod(dir.file("ro.ini").c_str(), 0444), 0);
    // "svid=" plus kIniMaxLineBytes letters exceeds the limit by five bytes.
    WriteFileBytes(dir.file("long-line.ini"),
                   good + "svid=" + std::string(kIniMaxLineBytes, 'A') + "\r\n");
    // Sparse: the size is refused before a byte of it is read.
    WriteFileBytes(dir.file("huge.ini"), good);
    // 512 * 1024 * 1024 = 536870912 bytes, above the 1048576 the reason names.
    ASSERT_EQ(::truncate(dir.file("huge.ini").c_str(), 512L * 1024 * 1024), 0);
    WriteFileBytes(dir.file("target.ini"), good);
    // A link to a name that does not exist is reported as "does not exist".
    ASSERT_EQ(::symlink("nowhere.ini", dir.file("dangling.ini").c_str()), 0);

    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir.file("ro.ini"), "is read-only"},
        {dir.path(), "is a directory"},
        {dir.file("long-line.ini"), "it has a line of more than 65536 bytes"},
        {dir.file("huge.ini"), "is 536870912 bytes, more than 1048576"},
        {dir.file("dangling.ini"), "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        record = PopulatedRecord();
        // Set so that the test can show these fields are cleared by a refused load as well.
        record.ini_file_path = "/x.ini";
        record.ini_auto_mode = 1;
        test::IniLoadResult result = LoadFile(c.path);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(result.message_boxes, std::vector<std::string>{"The settings file " + c.path +
                                                                 " was not read: " + c.reason});
        EXPECT_EQ(record, CIni{});
    }
}

// The tests run as root, and root passes every permission check. The load runs in a
// child that has given up root for "nobody" (uid and gid 65534), on a file of mode
// 0600 that belongs to root: the child is refused by the kernel as an operator
// would be.
TEST_F(IniLoadTest, AFileWithoutReadPermissionIsNamedNotReplacedByTheDefaults) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to change to another user";
    // Lets the unprivileged child search the directory, so the refusal comes from the file's own
    // 0600 mode.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    WriteFileBytes(dir.file("private.ini"), "ver=24\r\nsvid=AB\r\n");
    ASSERT_EQ(::chmod(dir.file("private.ini").c_str(), 0600), 0);
    const std::string path = dir.file("private.ini");
    // The result has no value if the child does not report back within the given bound, and the
    // assertion below requires one.
    const std::optional<std::string> seen = test::RunInChildWithin(10000, [&] {
        // Groups and gid are dropped before the uid, because once setuid leaves root the process
        // can no longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            return std::string("setuid");
        CIni loaded;
        // Set beforehand so that "cleared" proves the refused load reset the record.
        loaded.svid = "kept?";
        std::string boxes;
        const bool ok = loaded.LoadIni(path, "/nonexistent",
                                       [&](const std::string& text) { boxes += text + "|"; });
        // Packs the result, whether the record was cleared, and each box followed by "|" into one
        // string the parent can compare.
        return std::string(ok ? "ok " : "failed ") +
               (loaded == CIni{} ? "cleared " : "not cleared ") + boxes;
    });
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(*seen,
              "failed cleared The settings file " + path + " was not read: Permission denied|");
}

// The loader is fed in whatever pieces the file is read in; a CR LF split between
// two pieces must read as one line end.
TEST(IniLoaderTest, GivesTheSameRecordWhateverThePiecesItIsFed) {
    // An invalid last line with no line end is appended, so Finish must deal with a partial line
    // still pending.
    const std::string text = FormatIniText(PopulatedRecord()) + "bogus";
    CIni whole;
    IniLoader whole_loader(whole);
    whole_loader.Feed(text);
    const bool whole_ok = whole_loader.Finish("/nonexistent", nullptr);

    CIni bytewise;
    IniLoader bytewise_loader(bytewise);
    // One byte per Feed, so every CR LF pair is split between two pieces.
    for (char c : text) bytewise_loader.Feed(std::string_view(&c, 1));
    EXPECT_EQ(bytewise_loader.Finish("/nonexistent", nullptr), whole_ok);
    EXPECT_EQ(bytewise, whole);
    // Shows the loads really read the fields, rather than both records being left empty and equal.
    EXPECT_EQ(whole.ATA_Serial, "SN0123456789");
}

}  // namespace
}  // namespace zeq
