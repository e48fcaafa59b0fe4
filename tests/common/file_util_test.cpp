#include "common/file_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace zeq {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

size_t EntriesIn(const std::string& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(FileAccessibleTest, PassesOnlyAWritableRegularFile) {
    TempDir dir;
    WriteFileBytes(dir.file("rw"), "x");
    WriteFileBytes(dir.file("ro"), "x");
    ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0444), 0);
    ASSERT_EQ(::symlink(dir.file("rw").c_str(), dir.file("link").c_str()), 0);

    EXPECT_TRUE(FileAccessible(dir.file("rw")));
    EXPECT_TRUE(FileAccessible(dir.file("link")));
    // Root passes access(W_OK) on this file; the missing write bit still fails it.
    EXPECT_FALSE(FileAccessible(dir.file("ro")));
    EXPECT_FALSE(FileAccessible(dir.file("missing")));
    EXPECT_FALSE(FileAccessible(dir.path()));
    EXPECT_FALSE(FileAccessible(dir.file("missing/below")));
    EXPECT_FALSE(FileAccessible(""));
}

TEST(WriteWholeFileTest, CreatesOrReplacesAndLeavesNoTemporaryFile) {
    TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.file("f"), "first"));
    EXPECT_EQ(ReadFileBytes(dir.file("f")), "first");
    ASSERT_EQ(::chmod(dir.file("f").c_str(), 0640), 0);

    ASSERT_TRUE(WriteWholeFile(dir.file("f"), "second"));
    EXPECT_EQ(ReadFileBytes(dir.file("f")), "second");
    EXPECT_EQ(ModeOf(dir.file("f")), 0640u);
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(WriteWholeFileTest, RefusesAReadOnlyFileOrADirectoryAndLeavesThemAlone) {
    TempDir dir;
    WriteFileBytes(dir.file("ro"), "keep");
    ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0444), 0);
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);

    EXPECT_FALSE(WriteWholeFile(dir.file("ro"), "new"));
    EXPECT_FALSE(WriteWholeFile(dir.file("sub"), "new"));
    EXPECT_FALSE(WriteWholeFile(dir.file("no-such-dir/f"), "new"));

    EXPECT_EQ(ReadFileBytes(dir.file("ro")), "keep");
    EXPECT_EQ(ModeOf(dir.file("ro")), 0444u);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("sub")));
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

TEST(WriteWholeFileTest, ReplacesTheTargetOfALinkAndKeepsTheLink) {
    TempDir dir;
    WriteFileBytes(dir.file("target"), "old");
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);

    ASSERT_TRUE(WriteWholeFile(dir.file("link"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
    EXPECT_EQ(ReadFileBytes(dir.file("target")), "new");
}

TEST(AppendToFileTest, WritesThePrefixOnlyWhenItCreatesTheFile) {
    TempDir dir;
    ASSERT_TRUE(AppendToFile(dir.file("log"), "a\r\n", "head\r\n"));
    ASSERT_TRUE(AppendToFile(dir.file("log"), "b\r\n", "head\r\n"));
    EXPECT_EQ(ReadFileBytes(dir.file("log")), "head\r\na\r\nb\r\n");
}

TEST(AppendToFileTest, LeavesAReadOnlyFileUnwritten) {
    TempDir dir;
    WriteFileBytes(dir.file("log"), "keep");
    ASSERT_EQ(::chmod(dir.file("log").c_str(), 0444), 0);
    EXPECT_FALSE(AppendToFile(dir.file("log"), "more", "head"));
    EXPECT_EQ(ReadFileBytes(dir.file("log")), "keep");
}

}  // namespace
}  // namespace zeq
