#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/runtime_dir.h"
#include "tests/support/temp_dir.h"

namespace {

// Restores an environment variable when the test ends.
struct SavedEnv {
    explicit SavedEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) value_ = v, was_set_ = true;
    }
    ~SavedEnv() {
        if (was_set_) ::setenv(name_, value_.c_str(), 1); else ::unsetenv(name_);
    }
    const char* name_;
    std::string value_;
    bool was_set_ = false;
};

TEST(ToolkitRuntimeDir, OnlyAPrivateDirectoryOfThisUserIsUsable) {
    const zeq::test::TempDir dir;
    const std::string ok = dir.file("ok"), open = dir.file("open"), file = dir.file("file");
    ::mkdir(ok.c_str(), 0700);
    ::mkdir(open.c_str(), 0700);
    ::chmod(open.c_str(), 0755);
    std::ofstream(file) << "x";
    const uid_t me = ::geteuid();
    EXPECT_TRUE(zeq::UsableRuntimeDir(ok, me));
    EXPECT_FALSE(zeq::UsableRuntimeDir(ok, me + 1));  // someone else's (sudo -E keeps the user's)
    EXPECT_FALSE(zeq::UsableRuntimeDir(open, me));
    EXPECT_FALSE(zeq::UsableRuntimeDir(file, me));
    EXPECT_FALSE(zeq::UsableRuntimeDir(dir.file("missing"), me));
    EXPECT_FALSE(zeq::UsableRuntimeDir("", me));
    EXPECT_FALSE(zeq::UsableRuntimeDir("relative", me));
}

TEST(ToolkitRuntimeDir, AUsableOneIsKeptAnUnusableOneIsReplacedAndWhatWasMadeIsRemoved) {
    const SavedEnv runtime("XDG_RUNTIME_DIR"), tmpdir("TMPDIR");
    const zeq::test::TempDir dir;
    const std::string usable = dir.file("usable"), tmp = dir.file("tmp");
    ::mkdir(usable.c_str(), 0700);
    ::mkdir(tmp.c_str(), 0700);
    ::setenv("TMPDIR", tmp.c_str(), 1);

    ::setenv("XDG_RUNTIME_DIR", usable.c_str(), 1);
    {
        zeq::ToolkitRuntimeDir kept;
        kept.Prepare();
        EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), usable);
        EXPECT_EQ(kept.made(), "");
    }
    // /run/user/<uid> would be taken where this user has a session; otherwise a
    // private directory under TMPDIR.
    const std::string session = "/run/user/" + std::to_string(::geteuid());
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "/nonexistent/runtime"}) {
        if (unusable) ::setenv("XDG_RUNTIME_DIR", unusable, 1); else ::unsetenv("XDG_RUNTIME_DIR");
        zeq::ToolkitRuntimeDir made;
        made.Prepare();
        const std::string now = std::getenv("XDG_RUNTIME_DIR");
        if (zeq::UsableRuntimeDir(session, ::geteuid())) {
            EXPECT_EQ(now, session);
            continue;
        }
        EXPECT_EQ(now, made.made());
        EXPECT_EQ(now.rfind(tmp + "/742XRTORVELIN-runtime-", 0), 0u) << now;
        EXPECT_TRUE(zeq::UsableRuntimeDir(now, ::geteuid()));
        std::ofstream(now + "/socket-stand-in") << "x";  // what the toolkit may leave
        made.Remove();
        EXPECT_FALSE(std::filesystem::exists(now));
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

}  // namespace
