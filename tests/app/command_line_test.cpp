#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zeq::CommandOptions;
using zeq::ParseCommandText;

TEST(CommandLine, HelpWinsWhereverItStands) {
    for (const char* text : {"/?", "/A /?", "/T x/?y", "/D/?"}) {
        const CommandOptions o = ParseCommandText(text);
        EXPECT_TRUE(o.help) << text;
        EXPECT_FALSE(o.auto_mode || o.show_version_job || o.compare_job) << text;
        EXPECT_TRUE(o.error_text.empty());
    }
}

TEST(CommandLine, EmptyTextIsTheProductionDialog) {
    const CommandOptions o = ParseCommandText("");
    EXPECT_FALSE(o.console_mode || o.auto_mode || o.help);
}

TEST(CommandLine, AutoModeTurnsTheConsoleOff) {
    const CommandOptions o = ParseCommandText("/s /a");
    EXPECT_TRUE(o.auto_mode);
    EXPECT_FALSE(o.console_mode);
}

// Of the jobs /A, /D and /T the first given runs alone; the others are named.
TEST(CommandLine, OfSeveralJobsTheFirstRunsAndTheOthersAreDropped) {
    struct Case {
        const char* text;
        bool auto_mode, show_version, compare;
        std::vector<std::string> dropped;
    };
    const Case cases[] = {
        {"/d /a", false, true, false, {"/A"}},
        {"/A /D", true, false, false, {"/D"}},
        {"/T 1 /D /A", false, false, true, {"/A", "/D"}},
        {"/D/T x", false, true, false, {"/T"}},
        {"/A /S", true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CommandOptions o = ParseCommandText(c.text);
        EXPECT_EQ(o.auto_mode, c.auto_mode);
        EXPECT_EQ(o.console_mode, !c.auto_mode);
        EXPECT_EQ(o.show_version_job, c.show_version);
        EXPECT_EQ(o.compare_job, c.compare);
        EXPECT_EQ(o.dropped, c.dropped);
    }
}

// "--json" counts as a whole word anywhere, never as part of a value.
TEST(CommandLine, JsonIsAWholeWordAnywhere) {
    struct Case {
        const char* text;
        bool json;
        const char* compare_version;
        std::vector<std::string> ignored;
    };
    const Case cases[] = {
        {"/D --json", true, "", {}},
        {"--json /T 1.0", true, "1.0", {}},
        {"/T --json 1.0", true, "1.0", {}},
        {"/D --jsonx", false, "", {"--jsonx"}},
        {"/D x--json", false, "", {"x--json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CommandOptions o = ParseCommandText(c.text);
        EXPECT_EQ(o.json, c.json);
        EXPECT_EQ(o.compare_version, c.compare_version);
        EXPECT_EQ(o.ignored, c.ignored);
    }
}

TEST(CommandLine, OtherOptionsAloneAttachTheConsole) {
    const CommandOptions o = ParseCommandText("/S /f");
    EXPECT_TRUE(o.console_mode);
    EXPECT_TRUE(o.silent_mode);
    EXPECT_TRUE(o.restart_after_update);
}

TEST(CommandLine, ValueOptionsTakeTheRestOfTheText) {
    CommandOptions o = ParseCommandText("/t 1209xx_00_00_00");
    EXPECT_TRUE(o.compare_job);
    EXPECT_EQ(o.compare_version, "1209XX_00_00_00");

    // /T takes its value while /L is still in the text; then /L takes what is left.
    o = ParseCommandText("/T 1.0 /L 2.0");
    EXPECT_EQ(o.compare_version, "1.0 /L 2.0");
    EXPECT_EQ(o.version_filter, "1.0  2.0");

    o = ParseCommandText("/i abcd/1234");
    EXPECT_EQ(o.subsys_filter, "abcd/1234");  // keeps its case
}

// Where an option may stand: at the start, after white space, or right after another
// slash-letter pair. A slash inside a word belongs to the word, so a subsystem filter
// may hold any SSID; what is no option is named and otherwise ignored.
TEST(CommandLine, OptionsStandAtTheStartOfAWordOrRightAfterAnotherOption) {
    struct Case {
        const char* text;
        bool auto_mode, silent, show_version, restart, compare, subsys;
        const char* value;  // of the one value option given ("" for none)
        std::vector<std::string> ignored;
    };
    const Case cases[] = {
        {"/A/S", true, true, false, false, false, false, "", {}},
        {"/a/s/f", true, true, false, true, false, false, "", {}},
        {"/x/D", false, false, true, false, false, false, "", {"/x"}},
        {"/I 1D42/D0A0", false, false, false, false, false, true, "1D42/D0A0", {}},
        {"/A /I 1D42/F00D", true, false, false, false, false, true, "1D42/F00D", {}},
        {"/A /I 1d42/a005", true, false, false, false, false, true, "1d42/a005", {}},
        {"/I 1D42/2A00 /D", false, false, true, false, false, true, "1D42/2A00", {}},
        {"/T 1.0/D", false, false, false, false, true, false, "1.0/D", {}},
        {"--foo", false, false, false, false, false, false, "", {"--foo"}},
        {"/D --foo bar/F", false, false, true, false, false, false, "", {"--foo", "bar/F"}},
        {"x/D", false, false, false, false, false, false, "", {"x/D"}},
        {"-h/D", false, false, false, false, false, false, "", {"-h/D"}},
        {"/Dfoo", false, false, true, false, false, false, "", {"foo"}},
        {"/d/A", false, false, true, false, false, false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CommandOptions o = ParseCommandText(c.text);
        EXPECT_FALSE(o.help);
        EXPECT_EQ(o.auto_mode, c.auto_mode);
        EXPECT_EQ(o.console_mode, !c.auto_mode);
        EXPECT_EQ(o.silent_mode, c.silent);
        EXPECT_EQ(o.show_version_job, c.show_version);
        EXPECT_EQ(o.restart_after_update, c.restart);
        EXPECT_EQ(o.compare_job, c.compare);
        EXPECT_EQ(o.restrict_subsys, c.subsys);
        EXPECT_FALSE(o.restrict_version);
        EXPECT_EQ(c.compare ? o.compare_version : o.subsys_filter, c.value);
        EXPECT_EQ(o.ignored, c.ignored);
        EXPECT_TRUE(o.error_text.empty());
    }
}

TEST(CommandLine, OnlyRecognisedOptionsAreDeletedFromTheText) {
    // The /L of the rest of the text goes with /T's value until /L is handled in turn.
    const CommandOptions o = ParseCommandText("/T 1.0/x /L 2.0/D");
    EXPECT_EQ(o.compare_version, "1.0/X /L 2.0/D");
    EXPECT_EQ(o.version_filter, "1.0/X  2.0/D");
    EXPECT_FALSE(o.show_version_job);
    EXPECT_EQ(o.command_text, " 1.0/x  2.0/D");
    EXPECT_TRUE(o.ignored.empty());

    // "/?" still counts anywhere, even after an unknown pair or inside a value.
    for (const char* text : {"/x/?", "/I 1D42/?"}) EXPECT_TRUE(ParseCommandText(text).help) << text;
}

TEST(CommandLine, AValueOptionWithoutAValueIsAnError) {
    const std::pair<const char*, const char*> cases[] = {
        {"/T", "Please Input Version!!\r\n"},
        {"/A /i   ", "Please Input SVID/SVSID!!\r\n"},
        {"/L", "Please Input FW Version!!\r\n"},
    };
    for (const auto& [text, error] : cases)
        EXPECT_EQ(ParseCommandText(text).error_text, error) << text;
}

TEST(CommandLine, TabsAndLineFeedsInArgumentsAreDropped) {
    const char* with_tab[] = {"742XRTORVELIN", "/T\t1.0"};
    const char* with_blank[] = {"742XRTORVELIN", "/T", "1.0"};
    EXPECT_EQ(zeq::CommandTextFromArguments(2, with_tab), "/T1.0");
    EXPECT_EQ(ParseCommandText(zeq::CommandTextFromArguments(2, with_tab)).compare_version, "1.0");
    EXPECT_EQ(ParseCommandText(zeq::CommandTextFromArguments(3, with_blank)).compare_version,
              "1.0");
    const char* none[] = {"742XRTORVELIN"};
    EXPECT_EQ(zeq::CommandTextFromArguments(1, none), "");
}

// -h and --help are asked for wherever they stand as a whole argument: asking for help
// never runs anything, and neither does --version; help wins over the version.
TEST(CommandLine, HelpAndVersionAnywhereAreRequests) {
    using zeq::InfoRequest;
    struct Case {
        std::vector<const char*> args;
        InfoRequest request;
    };
    const Case cases[] = {
        {{"--help"}, InfoRequest::kHelp},
        {{"-h"}, InfoRequest::kHelp},
        {{"--version"}, InfoRequest::kVersion},
        {{"--help", "/A"}, InfoRequest::kHelp},
        {{"/A", "--help"}, InfoRequest::kHelp},  // the update does not run
        {{"/A", "/S", "-h"}, InfoRequest::kHelp},
        {{"/T", "--help"}, InfoRequest::kHelp},  // never a value
        {{"/A", "--raw-image", "--help"}, InfoRequest::kHelp},
        {{"--version", "--help"}, InfoRequest::kHelp},
        {{"/D", "--version"}, InfoRequest::kVersion},  // the listing does not run
        {{"/A", "--version"}, InfoRequest::kVersion},  // nor the update
        {{"/A", "--versions"}, InfoRequest::kNone},
        {{"--HELP"}, InfoRequest::kNone},
        {{"-help"}, InfoRequest::kNone},
        {{"/A", "--helper"}, InfoRequest::kNone},
        {{"-h/D"}, InfoRequest::kNone},
        {{"/I", "1D42/-h"}, InfoRequest::kNone},
        {{"--version=1"}, InfoRequest::kNone},
        {{}, InfoRequest::kNone},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"742XRTORVELIN"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* arg : c.args) shown += std::string(" ") + arg;
        EXPECT_EQ(zeq::FindInfoRequest(static_cast<int>(argv.size()), argv.data()), c.request)
            << shown;
    }
}

// --raw-image is a word of its own wherever it stands, never part of a value.
TEST(CommandLine, RawImageIsAWordOfItsOwnWhereverItStands) {
    struct Case {
        const char* text;
        bool raw_image;
        bool auto_mode;
        std::string version_filter;
        std::vector<std::string> ignored;
    };
    const Case cases[] = {
        {"/A --raw-image", true, true, "", {}},
        {"--raw-image /A", true, true, "", {}},
        {"/A /L 1209XX_00_00_00 --raw-image", true, true, "1209XX_00_00_00", {}},
        {"/A --raw-image /L 1209XX_00_00_00", true, true, "1209XX_00_00_00", {}},
        {"/A", false, true, "", {}},
        {"/A --raw-images", false, true, "", {"--raw-images"}},
        {"/A x--raw-image", false, true, "", {"x--raw-image"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CommandOptions o = ParseCommandText(c.text);
        EXPECT_EQ(o.raw_image, c.raw_image);
        EXPECT_EQ(o.auto_mode, c.auto_mode);
        EXPECT_EQ(o.version_filter, c.version_filter);
        EXPECT_EQ(o.ignored, c.ignored);
    }
}

TEST(CommandLine, HelpPrintsTheUsageTextAndVersionTheNameWithLinuxLineEnds) {
    const std::string help = zeq::InfoRequestText(zeq::InfoRequest::kHelp);
    EXPECT_EQ(help.rfind("742xRTORVELIN.exe Ver 2.5.3.2\nUsage: 742xRTORVELIN  [/? |  /A | /D | /F "
                         "| /I | /L | /T ] \n",
                         0),
              0u)
        << help;
    for (const char* line :
         {" /S\t\t\tSilent Install \n", " -h, --help\t\tShow this text\n", " --version\t",
          " --raw-image\t\tWith /A: take an image file without an image header"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(help.find('\r'), std::string::npos);
    EXPECT_EQ(zeq::InfoRequestText(zeq::InfoRequest::kVersion), "742xRTORVELIN Ver 2.5.3.2\n");
    EXPECT_EQ(zeq::InfoRequestText(zeq::InfoRequest::kNone), "");
}

}  // namespace
