// An image path that names a FIFO, a directory or a device is refused at once, by
// the reader the update uses and by the image tool, instead of blocking in open().
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "image/image_file.h"
#include "tests/support/bounded_call.h"
#include "tests/support/temp_dir.h"

namespace zeq {
namespace {

class ImageFileKindTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::mkfifo(dir.file("fifo.rom").c_str(), 0600), 0);
        ASSERT_EQ(::mkdir(dir.file("dir.rom").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("/dev/zero", dir.file("zero.rom").c_str()), 0);
    }
    test::TempDir dir;
    const std::vector<std::string> names{"fifo.rom", "dir.rom", "zero.rom"};
};

// In a child process: a reader blocked on the FIFO fails the test instead of hanging it.
TEST_F(ImageFileKindTest, ReadImageFileRefusesAnythingButARegularFileAtOnce) {
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        const auto status = test::RunInChildWithin(5000, [&] {
            std::vector<uint8_t> bytes;
            return std::to_string(image::ReadImageFile(path, bytes));
        });
        ASSERT_TRUE(status.has_value()) << "the read blocked or crashed";
        EXPECT_EQ(*status, std::to_string(kStatusFileError));
    }
}

TEST_F(ImageFileKindTest, ImageToolInfoSaysItCannotReadInsteadOfWaiting) {
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // `timeout` ends a tool that blocks; its status 124 then fails the test.
        const std::string command =
            "timeout 10 " + std::string(ZEQIMAGE_PATH) + " info " + dir.file(name) + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        std::array<char, 512> buf{};
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
        const int status = ::pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << output;
        EXPECT_EQ(output, "zeqimage: cannot read " + dir.file(name) + "\n");
    }
}

}  // namespace
}  // namespace zeq
