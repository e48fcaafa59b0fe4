// "--json": /D, /T and /A give one JSON object on standard output, and their usual
// lines go to standard error; the exit status is the job's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/process/tool_fixtures.h"
#include "tests/process/tool_run.h"

namespace {

using nlohmann::json;
using zeq::test::ToolFolder;
using zeq::test::ToolResult;

// The whole of standard output must parse as one object.
json Parsed(const ToolResult& r) {
    // Parsing with exceptions turned off gives a discarded value instead of throwing, so any stray
    // or trailing text on standard output fails this one check and shows both streams.
    json document = json::parse(r.out, nullptr, /*allow_exceptions=*/false);
    EXPECT_FALSE(document.is_discarded())
        << "standard output: " << r.out << "\nstandard error: " << r.err;
    return document;
}

// One listing run: the arguments given to the tool, how many simulated controllers the machine
// has, and the exit status the run must end with.
struct ListCase {
    const char* name;
    std::vector<std::string> args;
    int controllers;
    int exit_status;
    std::vector<bool> match;  // /T: one per controller compared; empty for /D
};

class JsonListing : public testing::TestWithParam<ListCase> {};

TEST_P(JsonListing, GivesEveryControllerComparedAndKeepsTheTextsOnStandardError) {
    const ListCase& c = GetParam();
    // The machine is built so that controller 1 has no flash behind it; the loop below expects
    // that controller's version to be NA and its part and size to be null.
    const ToolFolder folder(
        zeq::test::MachineJson({.controllers = c.controllers, .without_flash = 1}));
    const ToolResult r = folder.Run(c.args);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
    const json document = Parsed(r);
    ASSERT_TRUE(document.contains("controllers")) << r.out;
    const json& list = document["controllers"];
    // /D lists every controller, but /T lists only those it compared. For example,
    // CompareStopsAtTheFirstMismatch has 2 controllers, yet only one entry is listed, because the
    // comparison ends at the first mismatch.
    const bool show = std::find(c.args.begin(), c.args.end(), "/D") != c.args.end();
    const size_t expected = show ? static_cast<size_t>(c.controllers) : c.match.size();
    ASSERT_EQ(list.size(), expected) << r.out;
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        const json& e = list[i];
        // Entries follow the simulated machine's order: slot i sits on bus i+1, so slot 2 is bus 3
        // with ssid "2A02".
        EXPECT_EQ(e["slot"], i);
        EXPECT_EQ(e["bus"], i + 1);
        EXPECT_EQ(e["device"], 0);
        EXPECT_EQ(e["function"], 0);
        EXPECT_EQ(e["svid"], "1D42");
        EXPECT_EQ(e["ssid"], "2A0" + std::to_string(i));
        // The version as /D shows it, now on standard error.
        const std::string fw = e["firmware_version"];
        EXPECT_NE(r.err.find("Version-->" + fw + "\n"), std::string::npos) << r.err;
        EXPECT_TRUE(e["oprom_version"].is_string());
        if (i == 1) {  // no flash behind this controller
            EXPECT_EQ(fw, "NA");
            EXPECT_TRUE(e["flash_part"].is_null());
            EXPECT_TRUE(e["flash_size_kb"].is_null());
        } else {
            EXPECT_EQ(e["flash_part"], "MX25L4006E");
            EXPECT_EQ(e["flash_size_kb"], 512);
        }
        // The match field appears only in /T output. A /D listing must not carry it at all, not
        // even as false.
        if (c.match.empty()) {
            EXPECT_FALSE(e.contains("match"));
        } else {
            EXPECT_EQ(e["match"], c.match[i]);
        }
    }
    // The usual listing still reaches standard error. It is checked only when a controller exists,
    // since the runs with no controller end 252 and list nothing.
    if (!list.empty()) {
        EXPECT_NE(r.err.find("Target Host[0] > Bus:0x01"), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonListing,
    testing::Values(ListCase{"ShowVersions", {"/D", "--json"}, 3, 0, {}},
                    ListCase{"JsonFirst", {"--json", "/D"}, 2, 0, {}},
                    ListCase{"NoController", {"/D", "--json"}, 0, 252, {}},
                    // A blank flash and a missing one both give the version NA.
                    ListCase{"CompareAllMatch", {"/T", "NA", "--json"}, 2, 0, {true, true}},
                    ListCase{
                        "CompareStopsAtTheFirstMismatch", {"/T", "--json", "1"}, 2, 254, {false}},
                    ListCase{"CompareNoController", {"/T", "1", "--json"}, 0, 252, {}}),
    [](const testing::TestParamInfo<ListCase>& p) { return std::string(p.param.name); });

struct RunCase {
    const char* name;
    std::vector<std::string> args;
    bool image;          // an image file beside the tool
    const char* subsys;  // /I value, or nullptr
    int exit_status;
    std::vector<const char*> results;  // per controller
};

class JsonRun : public testing::TestWithParam<RunCase> {};

// The settings file is saved first so that /A has settings to run with; only the image's presence
// changes between cases.
TEST_P(JsonRun, EndsWithEachControllersResultAndTheExitStatus) {
    const RunCase& c = GetParam();
    ToolFolder folder(zeq::test::MachineJson({.controllers = 2}));
    ASSERT_TRUE(zeq::test::SaveUpdateSettings(folder.file("742XRTORVELIN.ini")));
    if (c.image) folder.Write("firmware.rom", zeq::test::ImageBytes());
    const ToolResult r = folder.Run(c.args);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
    const json document = Parsed(r);
    EXPECT_EQ(document["exit_status"], c.exit_status) << r.out;
    const json& list = document["controllers"];
    ASSERT_EQ(list.size(), c.results.size()) << r.out;
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        const json& e = list[i];
        EXPECT_EQ(e["slot"], i);
        EXPECT_EQ(e["bus"], i + 1);
        EXPECT_EQ(e["device"], 0);
        EXPECT_EQ(e["function"], 0);
        EXPECT_EQ(e["result"], c.results[i]);
        // A reason is given exactly when a controller did not pass. The serial stays null in all
        // of these runs.
        EXPECT_EQ(e["reason"].is_null(), std::string(c.results[i]) == "PASS") << e;
        EXPECT_TRUE(e["serial"].is_null()) << e;
        // A skipped controller names no image. Any other result names the full path of
        // firmware.rom beside the tool.
        if (std::string(c.results[i]) == "SKIPPED") {
            EXPECT_TRUE(e["image"].is_null()) << e;
        } else {
            EXPECT_EQ(e["image"], folder.file("firmware.rom")) << e;
        }
    }
}

// With /I 1D42/2A01, only controller 1 (ssid 2A01) passes the filter. Controller 0 is SKIPPED, and
// the run ends 255 even though controller 1 passes. Without an image, both controllers are skipped
// and the run ends 251.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRun,
    testing::Values(RunCase{"BothPass", {"/A", "--json"}, true, nullptr, 0, {"PASS", "PASS"}},
                    RunCase{"RefusedByTheSubsystemFilter",
                            {"/A", "--json", "/I", "1D42/2A01"},
                            true,
                            nullptr,
                            255,
                            {"SKIPPED", "PASS"}},
                    RunCase{
                        "NoImage", {"/A", "--json"}, false, nullptr, 251, {"SKIPPED", "SKIPPED"}}),
    [](const testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

}  // namespace
