// The shared program folder as the README sets it up for a group of operators: owned
// by root, group-writable and sticky (3775), root's programs in it, the settings file
// group-writable. A member of the group ("nobody" in "nogroup" here) tries to have
// root's next run start their program or write the log copy where only root may;
// then root runs /A.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/process/tool_fixtures.h"
#include "tests/process/tool_run.h"

extern char** environ;

namespace {

using zeq::test::ReadFileBytes;
using zeq::test::ToolFolder;

constexpr unsigned kMember = 65534;  // nobody
constexpr unsigned kGroup = 65534;   // nogroup

// Runs `sh -c script` as the member, with only the group as its group: "$1" is the
// program folder, "$2" the root-only folder, "$3" the group's log folder.
int RunAsMember(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"setpriv",
                                  "--reuid=" + std::to_string(kMember),
                                  "--regid=" + std::to_string(kGroup),
                                  "--clear-groups",
                                  "sh",
                                  "-c",
                                  script,
                                  "sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> c_argv;
    for (std::string& a : argv) c_argv.push_back(a.data());
    c_argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "setpriv", nullptr, nullptr, c_argv.data(), environ) != 0) return -1;
    return zeq::test::WaitBounded(pid);
}

struct MemberCase {
    const char* name;
    const char* action;  // after the member placed an image whose name is shell text
    bool member_succeeds;
    const char* copy_folder;  // where the copy was sent: "root-only", "line-logs" or nullptr
    bool refused;             // root's run names the copy's folder and does not write it
};

class AGroupMember : public testing::TestWithParam<MemberCase> {
  protected:
    AGroupMember() : folder_(zeq::test::MachineJson({.controllers = 2})) {}
    ToolFolder folder_;
};

TEST_P(AGroupMember, CannotHaveRootRunTheirProgramOrWriteWhereOnlyRootMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a member of the group";
    const MemberCase& c = GetParam();
    const std::string dir = folder_.dir();
    const std::string ini = folder_.file("742XRTORVELIN.ini");
    const std::string root_only = folder_.file("root-only");
    const std::string line_logs = folder_.file("line-logs");
    ASSERT_TRUE(zeq::test::SaveUpdateSettings(ini));
    for (const char* to : {"root-only", "line-logs"}) {
        ASSERT_TRUE(zeq::test::SaveUpdateSettings(
            folder_.file(std::string(".member-") + to),
            [&](zeq::CIni& s) { s.savelog_path = folder_.file(to) + "/copy.log"; }));
        ASSERT_EQ(::chmod(folder_.file(std::string(".member-") + to).c_str(), 0644), 0);
    }
    const std::string image = zeq::test::ImageBytes();
    folder_.Write(".member-image", image);
    ASSERT_EQ(::chmod(folder_.file(".member-image").c_str(), 0644), 0);
    ASSERT_TRUE(std::filesystem::create_directory(root_only));
    ASSERT_EQ(::chmod(root_only.c_str(), 0755), 0);
    ASSERT_TRUE(std::filesystem::create_directory(line_logs));
    ASSERT_EQ(::chown(line_logs.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(line_logs.c_str(), 02775), 0);
    ASSERT_EQ(::chown(ini.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(ini.c_str(), 0664), 0);
    ASSERT_EQ(::chmod(folder_.exe().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder_.file("libzeqio.so").c_str(), 0755), 0);
    ASSERT_EQ(::chown(dir.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 03775), 0);

    const std::string script =
        std::string(R"(cd "$1" && cp .member-image '$(touch pwned).rom' && )") + c.action;
    EXPECT_EQ(RunAsMember(script, {dir, root_only, line_logs}) == 0, c.member_succeeds);

    const zeq::test::ToolResult r = folder_.Run({"/A"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    for (int i = 0; i < 2; ++i) {
        const std::string flash =
            ReadFileBytes(folder_.machine_file("flash" + std::to_string(i) + ".bin"));
        EXPECT_TRUE(flash.substr(0, image.size()) == image) << i;
    }
    const std::string refusal =
        c.copy_folder == nullptr
            ? std::string("-")
            : "742xRTORVELIN: the copy of the result log " + folder_.file(c.copy_folder) +
                  "/copy.log was not written: its folder " + folder_.file(c.copy_folder) +
                  " is not writable by the group nogroup, who may change the settings file " + ini +
                  "\n";
    EXPECT_EQ(r.err.find(refusal) != std::string::npos, c.refused) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(root_only));
    EXPECT_FALSE(std::filesystem::exists(folder_.file("pwned")));
    if (c.copy_folder != nullptr && !c.refused) {
        EXPECT_NE(ReadFileBytes(folder_.file(c.copy_folder) + "/copy.log").find("$(touch"),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AGroupMember,
    testing::Values(
        // The sticky folder lets members add files but not rename over or remove root's.
        MemberCase{
            "ReplacesTheExecutable",
            R"(printf '#!/bin/sh\nexit 42\n' > mine && chmod +x mine && mv -f mine 742XRTORVELIN-under-test)",
            false, nullptr, false},
        MemberCase{"ReplacesTheLibrary", ": > mine && mv -f mine libzeqio.so", false, nullptr,
                   false},
        MemberCase{"RemovesTheExecutable", "rm -f 742XRTORVELIN-under-test", false, nullptr, false},
        MemberCase{"ReplacesTheSettingsFile",
                   "cp .member-root-only mine && mv -f mine 742XRTORVELIN.ini", false, nullptr,
                   false},
        // The settings file is the group's to edit, so the copy goes only where the group
        // could write it themselves.
        MemberCase{"SendsTheCopyIntoARootOnlyFolder", "cat .member-root-only > 742XRTORVELIN.ini",
                   true, "root-only", true},
        MemberCase{"SendsTheCopyIntoTheGroupsLogFolder",
                   "cat .member-line-logs > 742XRTORVELIN.ini", true, "line-logs", false}),
    [](const testing::TestParamInfo<MemberCase>& p) { return std::string(p.param.name); });

}  // namespace
