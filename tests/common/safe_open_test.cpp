#include "common/safe_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/support/bounded_call.h"
#include "tests/support/temp_dir.h"

namespace zeq {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// What can be found at one of the tool's file names, and what each kind of open
// makes of it: "opened", or the reason it was refused. Each open runs in a child, so
// one that blocked on the FIFO would fail the case instead of hanging the suite.
struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> plant;  // the path to open
    const char* reading;
    const char* appending;
    const char* locking;
};

TEST(OpenRegularFileTest, OpensOnlyARegularFileAndNeverWritesThroughALink) {
    const Case cases[] = {
        {"regular file",
         [](const TempDir& d) {
             WriteFileBytes(d.file("f"), "x");
             return d.file("f");
         },
         "opened", "opened", "opened"},
        {"missing file", [](const TempDir& d) { return d.file("new"); },
         "No such file or directory", "opened", "opened"},
        {"symbolic link to a regular file",
         [](const TempDir& d) {
             WriteFileBytes(d.file("target"), "x");
             EXPECT_EQ(::symlink(d.file("target").c_str(), d.file("link").c_str()), 0);
             return d.file("link");
         },
         "opened", "is a symbolic link", "is a symbolic link"},
        {"dangling symbolic link",
         [](const TempDir& d) {
             EXPECT_EQ(::symlink(d.file("nowhere").c_str(), d.file("link").c_str()), 0);
             return d.file("link");
         },
         "No such file or directory", "is a symbolic link", "is a symbolic link"},
        {"FIFO",
         [](const TempDir& d) {
             EXPECT_EQ(::mkfifo(d.file("fifo").c_str(), 0666), 0);
             return d.file("fifo");
         },
         "is a FIFO", "is a FIFO", "is a FIFO"},
        {"directory",
         [](const TempDir& d) {
             EXPECT_EQ(::mkdir(d.file("dir").c_str(), 0777), 0);
             return d.file("dir");
         },
         "is a directory", "is a directory", "Is a directory"},
        // A second name for a file: to append through it could change a file
        // elsewhere that nobody meant to give to this program.
        {"file with a second hard link",
         [](const TempDir& d) {
             WriteFileBytes(d.file("elsewhere"), "x");
             EXPECT_EQ(::link(d.file("elsewhere").c_str(), d.file("linked").c_str()), 0);
             return d.file("linked");
         },
         "opened", "has more than one link", "opened"},
        {"device", [](const TempDir&) { return std::string("/dev/null"); }, "is a character device",
         "is a character device", "is a character device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [purpose, want] :
             {std::pair{OpenFor::kReading, c.reading}, std::pair{OpenFor::kAppending, c.appending},
              std::pair{OpenFor::kLocking, c.locking}}) {
            SCOPED_TRACE(static_cast<int>(purpose));
            TempDir dir;
            const std::string path = c.plant(dir);
            const OpenFor how = purpose;  // clang 14 cannot capture a structured binding
            const auto result = test::RunInChildWithin(5000, [&] {
                std::string why;
                const unique_fd fd = OpenRegularFile(path, how, &why);
                if (!fd) return why;
                // Blocking again once known to be a regular file.
                return std::string((::fcntl(fd.get(), F_GETFL) & O_NONBLOCK) == 0 ? "opened"
                                                                                  : "non-blocking");
            });
            ASSERT_TRUE(result.has_value()) << "the open blocked or crashed";
            EXPECT_EQ(*result, want);
        }
    }
}

}  // namespace
}  // namespace zeq
