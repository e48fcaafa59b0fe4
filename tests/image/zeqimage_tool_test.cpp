// The image tool as engineers and scripts run it: build an image, then read it back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "image/image_layout.h"
#include "image/serial_stamp.h"
#include "tests/support/temp_dir.h"

namespace zeq {
namespace {

struct ToolRun {
    int exit_status = -1;
    std::string output;
};

ToolRun RunTool(const std::string& args) {
    ToolRun run;
    const std::string command = std::string(ZEQIMAGE_PATH) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) run.output.append(buf.data(), n);
    const int status = ::pclose(pipe);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ZeqImageToolTest : public testing::Test {
  protected:
    test::TempDir dir;
    const std::string rom = dir.file("fw.rom");
};

TEST_F(ZeqImageToolTest, BuildsAnImageThatInfoReportsValidWithAllItsParts) {
    ASSERT_EQ(
        RunTool("build -o " + rom +
                " --reg 0001:07F0 --reg 1d42:072c --oprom-version 1.07 --fw-version 120921_00_00_01"
                " --extra-size 0x40")
            .exit_status,
        0);
    const ToolRun info = RunTool("info " + rom);
    EXPECT_EQ(info.exit_status, 0) << info.output;
    for (const char* line :
         {"valid: yes", "header: present", "FW version: 120921_00_00_01", "OPROM version: 1.07",
          "register table: 2 entries, end marker at entry 2", "[ 1] register 0x072C value 0x1D42",
          "serial number stamp: none"}) {
        EXPECT_NE(info.output.find(line), std::string::npos) << line << "\n" << info.output;
    }
    EXPECT_EQ(info.output.find("MISMATCH"), std::string::npos);
}

TEST_F(ZeqImageToolTest, InfoShowsASerialNumberStamp) {
    ASSERT_EQ(RunTool("build -o " + rom).exit_status, 0);
    std::string bytes = test::ReadFileBytes(rom);
    std::vector<uint8_t> img(bytes.begin(), bytes.end());
    ASSERT_EQ(image::StampSerialNumber(img,
                                       "ABC\x01"
                                       "123"),
              kStatusOk);
    test::WriteFileBytes(rom, std::string(img.begin(), img.end()));
    const ToolRun info = RunTool("info " + rom);
    EXPECT_EQ(info.exit_status, 0);
    EXPECT_NE(info.output.find("serial number stamp: \"ABC\\x01123\""), std::string::npos)
        << info.output;
}

TEST_F(ZeqImageToolTest, InfoNamesTheBrokenRuleOfAnInvalidImage) {
    ASSERT_EQ(RunTool("build -o " + rom + " --oprom-version 1.07 --fw-version 010203_04_05_06")
                  .exit_status,
              0);
    std::string bytes = test::ReadFileBytes(rom);
    bytes[image::kOptionRomOffset + 0x100] ^= 0x01;
    test::WriteFileBytes(rom, bytes);
    const ToolRun info = RunTool("info " + rom);
    EXPECT_EQ(info.exit_status, 1);
    EXPECT_NE(info.output.find("valid: no: oprom_crc does not match the option ROM section"),
              std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("MISMATCH"), std::string::npos);
}

// A file without the header signature is no image; the report says why, and says when
// it is a whole chip's contents that the firmware tool writes only when asked to.
TEST_F(ZeqImageToolTest, InfoSaysWhyAFileWithoutHeaderIsNoImage) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string valid_line;
    };
    const Case cases[] = {
        {"empty", "", "valid: no: no image header signature at 0x200: the file is empty"},
        {"one byte", "x",
         "valid: no: no image header signature at 0x200, and 1 byte is no flash part's size"},
        {"1000 bytes", std::string(1000, '\x5A'),
         "valid: no: no image header signature at 0x200, and 1000 bytes is no flash part's size"},
        {"whole chip", std::string(128 * 1024, '\xFF'),
         "valid: no: no image header signature at 0x200; as a whole chip's contents (128 KB) "
         "742XRTORVELIN writes "
         "it only with --raw-image, or after Yes to its question at Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(rom, c.bytes);
        const ToolRun info = RunTool("info " + rom);
        EXPECT_EQ(info.exit_status, 1);
        EXPECT_NE(info.output.find("\n" + c.valid_line + "\n"), std::string::npos) << info.output;
    }
}

TEST_F(ZeqImageToolTest, RefusesBadOptionsAndUnreadableFiles) {
    for (const std::string& args : std::vector<std::string>{
             "build", "build -o " + rom + " --reg 12345:0100",
             "build -o " + rom + " --fw-version 1209", "build -o " + rom + " --extra-size 0x40",
             "build -o " + rom + " --bogus 1", "info " + dir.file("none.rom"), "frobnicate"}) {
        EXPECT_EQ(RunTool(args).exit_status, 2) << args;
    }
}

}  // namespace
}  // namespace zeq
