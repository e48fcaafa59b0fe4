// What a Linux user expects of the tool beyond its slash options: -h, --help and
// --version on standard output, and a manual page that renders cleanly and covers
// every option and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/exit_statuses.h"
#include "app/program_texts.h"
#include "common/status.h"
#include "settings/ini_layout.h"
#include "tests/process/tool_run.h"

namespace {

using zeq::test::ToolFolder;
using zeq::test::ToolResult;

const char* const kMachine =
    R"({ "controllers": [{ "bus": 1, "device": 0, "function": 0, "device_id": "0x0742" }] })";

TEST(LinuxConventions, HelpAndVersionPrintOnStandardOutputAndExitAtOnce) {
    const ToolFolder folder(kMachine);
    struct Case {
        const char* arg;
        const char* starts_with;
    };
    for (const Case& c :
         {Case{"--help", "742xRTORVELIN.exe Ver 2.5.3.2\nUsage: 742xRTORVELIN  [/? |"},
          Case{"-h", "742xRTORVELIN.exe Ver 2.5.3.2\n"},
          Case{"--version", "742xRTORVELIN Ver 2.5.3.2\n"}}) {
        SCOPED_TRACE(c.arg);
        // Help is answered before start-up: the "/D" after it is never run, no
        // controller is touched and no file written.
        const ToolResult r = folder.Run({c.arg, "/D"});
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.out.rfind(c.starts_with, 0), 0u) << r.out;
        EXPECT_EQ(r.out.find('\r'), std::string::npos);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.find("Target Host"), std::string::npos);
    }
}

// Asked for anywhere, help is all that happens: never a value, never a job.
TEST(LinuxConventions, AHelpRequestAfterASlashOptionIsStillOnlyHelp) {
    const ToolFolder folder(kMachine);
    const ToolResult r = folder.Run({"/T", "--help"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out.rfind("742xRTORVELIN.exe Ver 2.5.3.2\nUsage: ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("Input Version"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

// The two small tools beside the program answer --help (and -h) like it: the usage
// on standard output, exit 0; --version names the tool and the project's version;
// an argument they do not know gives the usage on standard error and exit 2. No
// hardware is touched.
struct SmallToolCase {
    const char* tool;
    const char* args;
    int status;
    std::string out_starts;  // standard output begins with this
    std::string err_starts;  // standard error begins with this
};

TEST(LinuxConventions, TheSmallToolsAnswerHelpVersionAndAWrongArgument) {
    const std::string version = std::string(" ") + ZEQ_VERSION + "\n";
    const SmallToolCase cases[] = {
        {"zeqscan", "--help", 0, "usage: zeqscan\n", ""},
        {"zeqscan", "-h", 0, "usage: zeqscan\n", ""},
        {"zeqscan", "--version", 0, "zeqscan" + version, ""},
        {"zeqscan", "--frobnicate", 2, "",
         "zeqscan: unknown argument --frobnicate\nusage: zeqscan\n"},
        {"zeqscan", "--version extra", 2, "",
         "zeqscan: unknown argument --version\nusage: zeqscan\n"},
        {"zeqimage", "--help", 0, "usage: zeqimage info FILE\n", ""},
        {"zeqimage", "-h", 0, "usage: zeqimage info FILE\n", ""},
        {"zeqimage", "--version", 0, "zeqimage" + version, ""},
        {"zeqimage", "--frobnicate", 2, "", "usage: zeqimage info FILE\n"},
    };
    const zeq::test::TempDir dir;
    for (const SmallToolCase& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.args);
        const std::string err_file = dir.file("err");
        const std::string command = std::string("env -u ZEQIO_SIM '") + ZEQ_BIN_DIR + "/" + c.tool +
                                    "' " + c.args + " 2>'" + err_file + "'";
        std::string out;
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::array<char, 512> buffer;
        for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            out.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
        const std::string err = zeq::test::ReadFileBytes(err_file);
        EXPECT_EQ(out.rfind(c.out_starts, 0), 0u) << out;
        EXPECT_EQ(err.rfind(c.err_starts, 0), 0u) << err;
        if (c.out_starts.empty()) {
            EXPECT_EQ(out, "");
        }
        if (c.err_starts.empty()) {
            EXPECT_EQ(err, "");
        }
    }
}

// The output of a shell command and its exit status.
struct Shell {
    std::string out;
    int status = -1;
};
Shell RunShell(const std::string& command) {
    Shell result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        result.out.append(buffer.data(), n);
    result.status = ::pclose(pipe);
    return result;
}

// `word` stands in `text` on its own: between blanks, line ends or commas.
bool HasWord(const std::string& text, const std::string& word) {
    const auto apart = [](char c) { return c == ' ' || c == '\n' || c == ','; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || apart(text[at - 1])) && (end == text.size() || apart(text[end])))
            return true;
    }
    return false;
}

TEST(LinuxConventions, TheManualPageRendersWithoutWarningsAndCoversEveryOptionAndExitStatus) {
    const std::string page = ZEQ_MAN_PAGE;
    // -ww: every warning groff knows; the page itself goes nowhere, only warnings are kept.
    const Shell warnings = RunShell("groff -man -Tutf8 -ww '" + page + "' 2>&1 >/dev/null");
    ASSERT_EQ(warnings.status, 0) << warnings.out;
    EXPECT_EQ(warnings.out, "");
    // man -l: as a user reads it (its own checks, the width of a terminal).
    const Shell man_warnings =
        RunShell("MANWIDTH=80 man --warnings -l '" + page + "' 2>&1 >/dev/null");
    EXPECT_EQ(man_warnings.out, "");

    const Shell text = RunShell("groff -man -Tutf8 -P -cbou '" + page + "' 2>/dev/null");
    ASSERT_EQ(text.status, 0);
    const size_t options_at = text.out.find("\nOPTIONS\n"),
                 statuses_at = text.out.find("\nEXIT STATUS\n");
    ASSERT_LT(options_at, statuses_at);
    const std::string described = text.out.substr(options_at, statuses_at - options_at);
    const std::string statuses = text.out.substr(statuses_at);
    const std::string usage = std::string(zeq::kUsageText) + zeq::kHelpMoreText;
    for (const std::string option : {"/?", "/A", "/D", "/F", "/I", "/L", "/S", "/T", "-h", "--help",
                                     "--version", "--raw-image"}) {
        ASSERT_NE(usage.find(option), std::string::npos)
            << option << " is no longer an option of the tool";
        EXPECT_TRUE(HasWord(described, option)) << option << " is not described";
    }
    for (const zeq::ExitStatusRow& row : zeq::kExitStatusRows) {
        EXPECT_NE(statuses.find("       " + std::to_string(zeq::ExitStatusOf(row.code)) + " "),
                  std::string::npos)
            << "exit status " << zeq::ExitStatusOf(row.code);
    }
    // The page carries the program's version ("Ver 2.5.3.2": 2.5.3.2) in its footer.
    const std::string version =
        std::string(zeq::kVersionText).substr(std::string(zeq::kVersionText).find(' ') + 1);
    const std::string named[] = {"ZEQIO_SIM",
                                 "ZEQ_HEADLESS",
                                 "ZEQ_TRACE",
                                 zeq::kSettingsFileName,
                                 "Dev_",
                                 ".log",
                                 "742XRTORVELIN " + version};
    for (const std::string& name : named) {
        EXPECT_NE(text.out.find(name), std::string::npos) << name;
    }
}

// Every page renders cleanly and shows examples; the small tools' pages describe
// --help and --version and their usage error, 2.
TEST(LinuxConventions, EachManualPageHasExamplesAndTheSmallToolsPagesTheirOptions) {
    const std::string folder = std::filesystem::path(ZEQ_MAN_PAGE).parent_path().string();
    for (const char* name : {"742XRTORVELIN", "zeqscan", "zeqimage"}) {
        SCOPED_TRACE(name);
        const std::string page = folder + "/" + name + ".1";
        const Shell warnings = RunShell("groff -man -Tutf8 -ww '" + page + "' 2>&1 >/dev/null");
        EXPECT_EQ(warnings.out, "");
        const Shell text = RunShell("groff -man -Tutf8 -P -cbou '" + page + "' 2>/dev/null");
        ASSERT_EQ(text.status, 0);
        EXPECT_NE(text.out.find("\nEXAMPLES\n"), std::string::npos);
        if (std::string(name) == "742XRTORVELIN") continue;
        const size_t options_at = text.out.find("\nOPTIONS\n"),
                     statuses_at = text.out.find("\nEXIT STATUS\n");
        ASSERT_LT(options_at, statuses_at);
        const std::string described = text.out.substr(options_at, statuses_at - options_at);
        for (const char* option : {"-h", "--help", "--version"})
            EXPECT_TRUE(HasWord(described, option)) << option;
        EXPECT_NE(text.out.find("\n       2      ", statuses_at), std::string::npos)
            << text.out.substr(statuses_at);
    }
}

}  // namespace
