/*
 * Checks the helpers used to test, read, write, append to and create files, and to sweep away old
 * temporary files. Readers and writers must take only regular files: links (for writers), FIFOs,
 * directories and devices are refused with a reason and without blocking, and no temporary file is
 * left behind. Cases that could block on a FIFO run the helpers in a child process through
 * RunInChildWithin, whose result is empty if the child hangs or crashes. Creation at the same
 * moment is checked with forked processes that two pipes release together. The sweep is checked
 * against the age, name, kind, lock and owner of each file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "common/file_checks.h"
#include "common/safe_open.h"
#include "common/temp_files.h"
#include "common/whole_file_read.h"
#include "common/whole_file_write.h"
#include "tests/support/bounded_call.h"
#include "tests/support/temp_dir.h"

namespace zeq {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Keeps only the permission and special bits (07777), so comparisons ignore the file-type bits.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// Sets a file's modification time `seconds` into the past.
void Age(const std::string& path, long seconds) {
    // Sets access and modification times to the same moment; AT_SYMLINK_NOFOLLOW ages a link
    // itself rather than its target, which the sweep test needs for .zeq-tmp-0000abc1.
    const timespec when{::time(nullptr) - seconds, 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Counts direct entries, dot-files included, so a leftover .zeq-tmp- file raises the count.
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
    // A link to a writable regular file passes, so FileAccessible follows links, unlike the
    // writers tested further down.
    EXPECT_TRUE(FileAccessible(dir.file("link")));
    // Root passes access(W_OK) on this file; the missing write bit still fails it.
    EXPECT_FALSE(FileAccessible(dir.file("ro")));
    EXPECT_FALSE(FileAccessible(dir.file("missing")));
    // A directory, a path under a missing folder and an empty path all fail.
    EXPECT_FALSE(FileAccessible(dir.path()));
    EXPECT_FALSE(FileAccessible(dir.file("missing/below")));
    EXPECT_FALSE(FileAccessible(""));
}

TEST(WriteWholeFileTest, CreatesOrReplacesAndLeavesNoTemporaryFile) {
    TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.file("f"), "first"));
    EXPECT_EQ(ReadFileBytes(dir.file("f")), "first");
    // The mode is changed before the second write so the test can show that replacing the file
    // keeps 0640.
    ASSERT_EQ(::chmod(dir.file("f").c_str(), 0640), 0);

    ASSERT_TRUE(WriteWholeFile(dir.file("f"), "second"));
    EXPECT_EQ(ReadFileBytes(dir.file("f")), "second");
    EXPECT_EQ(ModeOf(dir.file("f")), 0640u);
    // Only "f" is left, so the second write left no temporary file behind.
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(WriteWholeFileTest, RefusesAReadOnlyFileOrADirectoryAndLeavesThemAlone) {
    TempDir dir;
    WriteFileBytes(dir.file("ro"), "keep");
    ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0444), 0);
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);

    EXPECT_FALSE(WriteWholeFile(dir.file("ro"), "new"));
    EXPECT_FALSE(WriteWholeFile(dir.file("sub"), "new"));
    // A missing parent folder fails too, and nothing is created for it.
    EXPECT_FALSE(WriteWholeFile(dir.file("no-such-dir/f"), "new"));

    EXPECT_EQ(ReadFileBytes(dir.file("ro")), "keep");
    EXPECT_EQ(ModeOf(dir.file("ro")), 0444u);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("sub")));
    // Only "ro" and "sub" exist, so the refused writes left no temporary file.
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

// In a folder a whole group may write to, a name of the tool's files can be made a
// link to a file only root may change, or a FIFO. Neither is written through or
// into: each writer refuses at once, says why, and leaves everything as it was.
TEST(FileWritersTest, NeverWriteThroughALinkOrIntoAFifoAndSayWhy) {
    TempDir dir;
    WriteFileBytes(dir.file("target"), "root's");
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);
    // A dangling link: writing through it would create created-through-link, which is checked
    // further down.
    ASSERT_EQ(::symlink(dir.file("created-through-link").c_str(), dir.file("dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("dir").c_str(), 0755), 0);
    WriteFileBytes(dir.file("ro"), "keep");
    ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0444), 0);
    // `why` is the reason both WriteWholeFile and OpenRegularFile must give for the case.
    struct Case {
        const char* name;
        const char* why;
    };
    for (const Case& c :
         {Case{"link", "is a symbolic link"}, Case{"dangling", "is a symbolic link"},
          Case{"fifo", "is a FIFO"}, Case{"dir", "is a directory"}, Case{"ro", "is read-only"},
          Case{"no-such-dir/f", "No such file or directory"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        // In a child: a writer that opened the FIFO would block there.
        const auto result = test::RunInChildWithin(5000, [&] {
            std::string whole, append;
            const bool wrote = WriteWholeFile(path, "operator's", &whole);
            const bool opened =
                static_cast<bool>(OpenRegularFile(path, OpenFor::kAppending, &append));
            // The verdict and both reasons are joined into one string, so a single comparison
            // checks all three.
            return std::string(wrote || opened ? "accepted" : "refused") + "|" + whole + "|" +
                   append;
        });
        ASSERT_TRUE(result.has_value()) << "a writer blocked or crashed";
        EXPECT_EQ(*result, std::string("refused|") + c.why + "|" + c.why);
    }
    EXPECT_EQ(ReadFileBytes(dir.file("target")), "root's");
    EXPECT_FALSE(PathExists(dir.file("created-through-link")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
    EXPECT_EQ(ReadFileBytes(dir.file("ro")), "keep");
    // Six entries: target, link, dangling, fifo, dir and ro.
    EXPECT_EQ(EntriesIn(dir.path()), 6u);  // no temporary file left
}

TEST(FileWritersTest, AppendingCreatesAMissingFileAndAddsToAnExistingOne) {
    TempDir dir;
    for (const char* text : {"first ", "second"}) {
        std::string why;
        // The first pass creates "log" and the second adds to it; the text shows that nothing was
        // truncated.
        const unique_fd fd = OpenRegularFile(dir.file("log"), OpenFor::kAppending, &why);
        ASSERT_TRUE(fd) << why;
        // The returned descriptor is in blocking mode.
        EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
        ASSERT_EQ(::write(fd.get(), text, std::strlen(text)),
                  static_cast<ssize_t>(std::strlen(text)));
    }
    EXPECT_EQ(ReadFileBytes(dir.file("log")), "first second");
}

// Several processes loading one fresh simulated machine create its flash files at
// the same moment: each finds the file whole, and none fails.
TEST(CreateFileIfMissingTest, OfSeveralCreatorsAtOnceOneCreatesAndTheOthersFindItWhole) {
    TempDir dir;
    const std::string path = dir.file("flash0.bin");
    // 512 KB of 0xFF, the contents each creator writes if the file is missing.
    const std::string blank(512 * 1024, '\xFF');
    constexpr int kCreators = 6;
    // Each child writes a byte to `ready` when it has started; all of them then block reading `go`
    // until the last write end is closed, and that read returns at once in every child.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kCreators; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);  // the parent's close must be the last, to release everyone
            char c = 0;
            (void)::write(ready[1], &c, 1);
            (void)::read(go[0], &c, 1);  // all start together
            // Exit codes: 3 when creation failed, 4 when the file read back is not the whole
            // blank, 0 when this child created it, 1 when it found the file already there.
            const CreateOutcome outcome = CreateFileIfMissing(path, blank);
            std::string bytes;
            const bool whole = ReadWholeFile(path, bytes) && bytes == blank;
            ::_exit(outcome == CreateOutcome::kFailed    ? 3
                    : !whole                             ? 4
                    : outcome == CreateOutcome::kCreated ? 0
                                                         : 1);
        }
        children.push_back(pid);
    }
    // The parent collects all six ready bytes first, so no child starts creating before the others
    // are waiting.
    for (int i = 0; i < kCreators; ++i) {
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
    }
    ::close(go[1]);  // releases every child at once
    int created = 0;
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_LE(WEXITSTATUS(status), 1) << "3: failed, 4: found a partial file";
        // Only exit status 0 counts as a creator.
        created += WEXITSTATUS(status) == 0;
    }
    for (int fd : {ready[0], ready[1], go[0]}) ::close(fd);
    // Exactly one child created the file, and no temporary file was left by the others.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(EntriesIn(dir.path()), 1u);

    // One that is there is left as it is.
    WriteFileBytes(path, "changed");
    // A file that exists is reported as already there and not replaced, even though it is shorter
    // than the blank.
    EXPECT_EQ(CreateFileIfMissing(path, blank), CreateOutcome::kAlreadyThere);
    EXPECT_EQ(ReadFileBytes(path), "changed");
}

TEST(FileReadersTest, AFilePastTheLimitIsRefusedBeforeAnyOfItIsRead) {
    TempDir dir;
    WriteFileBytes(dir.file("big"), "");
    // truncate makes a sparse file of 40 × 1024³ = 42949672960 bytes without using disk, and that
    // size shows up in the reason.
    ASSERT_EQ(::truncate(dir.file("big").c_str(), 40LL * 1024 * 1024 * 1024), 0);  // sparse: 40 GB
    WriteFileBytes(dir.file("fits"), "0123456789");
    std::string why, bytes;
    size_t pieces = 0;
    // With a limit of 1024 the callback never runs, so the size is refused before any bytes are
    // read.
    EXPECT_FALSE(ReadFileChunks(
        dir.file("big"), [&](std::string_view) { ++pieces; }, &why, 1024));
    EXPECT_EQ(pieces, 0u);
    EXPECT_EQ(why, "is 42949672960 bytes, more than 1024");
    // A limit of 9 refuses the 10-byte file and a limit of 10 accepts it: a file exactly at the
    // limit is read.
    EXPECT_FALSE(ReadWholeFile(dir.file("fits"), bytes, &why, 9));
    EXPECT_TRUE(ReadWholeFile(dir.file("fits"), bytes, &why, 10));
    EXPECT_EQ(bytes, "0123456789");
}

// The readers run in a child process: one that blocked on the FIFO would otherwise
// hang the suite instead of failing.
TEST(FileReadersTest, RefuseWhatIsNotARegularFileWithoutBlockingAndSayWhatItIs) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("dir").c_str(), 0755), 0);
    // Readers follow links and name the kind of the target, so the link to /dev/null reports a
    // character device and the link to the FIFO reports a FIFO.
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
            const bool read_chunks = ReadFileChunks(
                path, [](std::string_view) {}, &chunked);
            const bool open = static_cast<bool>(OpenRegularFile(path, OpenFor::kReading, &opened));
            return std::string(read_whole || read_chunks || open ? "accepted" : "refused") + "|" +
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
    // The default opening for reading is checked for blocking mode, just as the whole-file read
    // above succeeds.
    const unique_fd fd = OpenRegularFile(dir.file("f"), OpenFor::kReading);
    ASSERT_TRUE(fd);
    EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(StaleTempFilesTest, OnlyOldUnlockedTemporaryFilesOfOurOwnAreRemoved) {
    TempDir dir;
    // Sixty seconds past the threshold counts as old, and sixty seconds short of it counts as new.
    const long old = kStaleTempAgeSeconds + 60;
    struct Entry {
        const char* name;
        long age;
        bool removed;
    };
    // `removed` is the expected outcome for each file: only the first is old, unlocked, regular
    // and named with eight hex digits.
    const Entry entries[] = {
        {".zeq-tmp-0000abcd", old, true},
        {".zeq-tmp-0000abce", kStaleTempAgeSeconds - 60, false},  // a writer may still be at it
        {".zeq-tmp-0000abcf", old, false},  // locked below: its writer is alive
        {".zeq-tmp-NOTHEX00", old, false},  // not a name we make
        {".zeq-tmp-0000abc", old, false},
        {"20240101.log", old, false},
    };
    for (const Entry& e : entries) {
        WriteFileBytes(dir.file(e.name), "partial");
        Age(dir.file(e.name), e.age);
    }
    // A directory and a link that carry a matching name and an old time are both kept by the
    // sweep.
    ASSERT_EQ(::mkdir(dir.file(".zeq-tmp-0000abc0").c_str(), 0755), 0);
    Age(dir.file(".zeq-tmp-0000abc0"), old);
    ASSERT_EQ(::symlink(dir.file("20240101.log").c_str(), dir.file(".zeq-tmp-0000abc1").c_str()),
              0);
    Age(dir.file(".zeq-tmp-0000abc1"), old);

    // Another user's file of that name, in a folder a group shares, is not ours to remove.
    WriteFileBytes(dir.file(".zeq-tmp-0000abc2"), "theirs");
    Age(dir.file(".zeq-tmp-0000abc2"), old);
    // Giving the file away works only as root; when it works the file belongs to someone else and
    // stays, and otherwise it is ours and is removed as well, which makes 2.
    const bool chowned = ::chown(dir.file(".zeq-tmp-0000abc2").c_str(), ::geteuid() + 1,
                                 static_cast<gid_t>(-1)) == 0;

    // An exclusive flock held on abcf stands for a writer that is still alive; a read-only
    // descriptor is enough to take it.
    const int writer = ::open(dir.file(".zeq-tmp-0000abcf").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    // The lock is still held during the sweep and released only afterwards.
    EXPECT_EQ(RemoveStaleTempFiles(dir.path()), chowned ? 1u : 2u);
    ::close(writer);
    for (const Entry& e : entries) EXPECT_EQ(PathExists(dir.file(e.name)), !e.removed) << e.name;
    EXPECT_TRUE(PathExists(dir.file(".zeq-tmp-0000abc0")));
    EXPECT_TRUE(PathExists(dir.file(".zeq-tmp-0000abc1")));
    EXPECT_EQ(PathExists(dir.file(".zeq-tmp-0000abc2")),
              chowned);  // without root it is ours, and goes
}

// Only the program folder is swept: another folder written to (a log copy's, a
// chosen settings file's) may be shared with other programs and users.
TEST(StaleTempFilesTest, AWholeFileWriteOutsideTheProgramFolderSweepsNothing) {
    TempDir dir;
    WriteFileBytes(dir.file(".zeq-tmp-12345678"), "half a log cop");
    Age(dir.file(".zeq-tmp-12345678"), kStaleTempAgeSeconds + 1);
    ASSERT_TRUE(WriteWholeFile(dir.file("copy.log"), "whole"));
    EXPECT_TRUE(PathExists(dir.file(".zeq-tmp-12345678")));
    // Two entries: the old temporary file and copy.log.
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

}  // namespace
}  // namespace zeq
