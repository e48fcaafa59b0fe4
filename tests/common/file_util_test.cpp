#include "common/file_util.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "tests/support/bounded_call.h"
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

// Sets a file's modification time `seconds` into the past.
void Age(const std::string& path, long seconds) {
    const timespec when{::time(nullptr) - seconds, 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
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

// The readers run in a child process: one that blocked on the FIFO would otherwise
// hang the suite instead of failing.
TEST(FileReadersTest, RefuseWhatIsNotARegularFileWithoutBlockingAndSayWhatItIs) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("dir").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("/dev/null", dir.file("device").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("link-to-fifo").c_str()), 0);
    struct Case {
        const char* name;
        const char* why;
    };
    for (const Case& c : {Case{"fifo", "is a FIFO"}, Case{"link-to-fifo", "is a FIFO"},
                          Case{"dir", "is a directory"}, Case{"device", "is a character device"},
                          Case{"missing", "No such file or directory"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        const auto result = test::RunInChildWithin(5000, [&] {
            std::string whole, chunked, opened, bytes;
            const bool read_whole = ReadWholeFile(path, bytes, &whole);
            const bool read_chunks = ReadFileChunks(path, [](std::string_view) {}, &chunked);
            const int fd = OpenRegularFileForReading(path, &opened);
            return std::string(read_whole || read_chunks || fd >= 0 ? "accepted" : "refused") + "|" +
                   whole + "|" + chunked + "|" + opened;
        });
        ASSERT_TRUE(result.has_value()) << "a reader blocked or crashed";
        EXPECT_EQ(*result, std::string("refused|") + c.why + "|" + c.why + "|" + c.why);
    }
}

TEST(FileReadersTest, ReadARegularFileWholeAndLeaveTheDescriptorBlocking) {
    TempDir dir;
    const std::string text(10000, 'z');
    WriteFileBytes(dir.file("f"), text);
    std::string bytes, why;
    EXPECT_TRUE(ReadWholeFile(dir.file("f"), bytes, &why)) << why;
    EXPECT_EQ(bytes, text);
    const int fd = OpenRegularFileForReading(dir.file("f"));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
}

TEST(StaleTempFilesTest, OnlyOldUnlockedTemporaryFilesOfOurOwnAreRemoved) {
    TempDir dir;
    const long old = kStaleTempAgeSeconds + 60;
    struct Entry {
        const char* name;
        long age;
        bool removed;
    };
    const Entry entries[] = {
        {".zeq-tmp-0000abcd", old, true},
        {".zeq-tmp-0000abce", kStaleTempAgeSeconds - 60, false},  // a writer may still be at it
        {".zeq-tmp-0000abcf", old, false},                        // locked below: its writer is alive
        {".zeq-tmp-NOTHEX00", old, false},                        // not a name we make
        {".zeq-tmp-0000abc", old, false},
        {"20240101.log", old, false},
    };
    for (const Entry& e : entries) {
        WriteFileBytes(dir.file(e.name), "partial");
        Age(dir.file(e.name), e.age);
    }
    ASSERT_EQ(::mkdir(dir.file(".zeq-tmp-0000abc0").c_str(), 0755), 0);
    Age(dir.file(".zeq-tmp-0000abc0"), old);
    ASSERT_EQ(::symlink(dir.file("20240101.log").c_str(), dir.file(".zeq-tmp-0000abc1").c_str()), 0);
    Age(dir.file(".zeq-tmp-0000abc1"), old);

    const int writer = ::open(dir.file(".zeq-tmp-0000abcf").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    EXPECT_EQ(RemoveStaleTempFiles(dir.path()), 1u);
    ::close(writer);
    for (const Entry& e : entries) EXPECT_EQ(PathExists(dir.file(e.name)), !e.removed) << e.name;
    EXPECT_TRUE(PathExists(dir.file(".zeq-tmp-0000abc0")));
    EXPECT_TRUE(PathExists(dir.file(".zeq-tmp-0000abc1")));
}

TEST(StaleTempFilesTest, AWholeFileWriteClearsWhatAKilledWriteLeftInItsDirectory) {
    TempDir dir;
    WriteFileBytes(dir.file(".zeq-tmp-12345678"), "half a log cop");
    Age(dir.file(".zeq-tmp-12345678"), kStaleTempAgeSeconds + 1);
    ASSERT_TRUE(WriteWholeFile(dir.file("copy.log"), "whole"));
    EXPECT_FALSE(PathExists(dir.file(".zeq-tmp-12345678")));
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

}  // namespace
}  // namespace zeq
