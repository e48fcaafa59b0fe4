/*
 * Tests how the toolkit's runtime directory is chosen and cleaned up. UsableRuntimeDir accepts
 * only an absolute path to an existing directory of the given user that the test made with mode
 * 0700. Prepare keeps a usable XDG_RUNTIME_DIR. Otherwise it points the variable at the session
 * directory, or at a private one it makes under TMPDIR. Remove deletes what Prepare made, with its
 * contents. Prepare also sets DBUS_SESSION_BUS_ADDRESS to kNoSessionBusAddress when no bus is
 * named or found. Each test that changes the environment restores it through SavedEnv.
 */
#include "app/runtime_dir.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// Restores an environment variable when the test ends.
struct SavedEnv {
    // Keeps whether the variable was set, apart from its value, so that an empty value and an
    // unset one are restored differently.
    explicit SavedEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) value_ = v, was_set_ = true;
    }
    // Runs when the test ends, however often the test changed or cleared the variable in between.
    ~SavedEnv() {
        if (was_set_)
            ::setenv(name_, value_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive this object; every caller here passes a
    // string literal.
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
    // me + 1 is another user id while the directory still belongs to me, so only the owner check
    // can reject it.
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
    // TMPDIR points at a private folder, so any directory Prepare makes can be found and, at the
    // end, shown to be gone.
    const SavedEnv runtime("XDG_RUNTIME_DIR"), tmpdir("TMPDIR");
    const zeq::test::TempDir dir;
    const std::string usable = dir.file("usable"), tmp = dir.file("tmp");
    ::mkdir(usable.c_str(), 0700);
    ::mkdir(tmp.c_str(), 0700);
    ::setenv("TMPDIR", tmp.c_str(), 1);

    ::setenv("XDG_RUNTIME_DIR", usable.c_str(), 1);
    {
        // Scoped so that this object ends before the loop; made() is empty, so nothing of the
        // usable directory is removed.
        zeq::ToolkitRuntimeDir kept;
        kept.Prepare();
        EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), usable);
        EXPECT_EQ(kept.made(), "");
    }
    // /run/user/<uid> would be taken where this user has a session; otherwise a
    // private directory under TMPDIR.
    const std::string session = "/run/user/" + std::to_string(::geteuid());
    // Three unusable starts: unset, empty and a path that does not exist, each given a fresh
    // object.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "/nonexistent/runtime"}) {
        if (unusable)
            ::setenv("XDG_RUNTIME_DIR", unusable, 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        zeq::ToolkitRuntimeDir made;
        made.Prepare();
        const std::string now = std::getenv("XDG_RUNTIME_DIR");
        // Where this user has a session runtime directory, Prepare takes it and makes nothing, so
        // the remaining checks do not apply.
        if (zeq::UsableRuntimeDir(session, ::geteuid())) {
            EXPECT_EQ(now, session);
            continue;
        }
        EXPECT_EQ(now, made.made());
        EXPECT_EQ(now.rfind(tmp + "/742XRTORVELIN-runtime-", 0), 0u) << now;
        EXPECT_TRUE(zeq::UsableRuntimeDir(now, ::geteuid()));
        // The file inside makes Remove delete a directory that is not empty.
        std::ofstream(now + "/socket-stand-in") << "x";  // what the toolkit may leave
        made.Remove();
        EXPECT_FALSE(std::filesystem::exists(now));
    }
    // Every directory made in the loop has been removed.
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// What an autolaunched session bus leaves (dbus-1/services/...), at any depth, goes
// with the folder; a link inside is removed as a link and what it names stays.
TEST(ToolkitRuntimeDir, RemovesWhatIsInsideAtAnyDepthAndNeverFollowsALink) {
    const SavedEnv runtime("XDG_RUNTIME_DIR"), tmpdir("TMPDIR"), bus("DBUS_SESSION_BUS_ADDRESS");
    const zeq::test::TempDir dir;
    const std::string tmp = dir.file("tmp"), outside = dir.file("outside");
    ::mkdir(tmp.c_str(), 0700);
    ::mkdir(outside.c_str(), 0700);
    std::ofstream(outside + "/kept") << "x";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", "/nonexistent/runtime", 1);
    zeq::ToolkitRuntimeDir made;
    made.Prepare();
    // Nothing is made when a session directory exists, so there is nothing to remove.
    if (made.made().empty()) GTEST_SKIP() << "this user has a session runtime directory";
    std::string deep = made.made();
    // Builds eight nested levels below the made directory, each holding a file.
    for (const char* level : {"dbus-1", "services", "a", "b", "c", "d", "e", "f"}) {
        deep += std::string("/") + level;
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0) << deep;
        std::ofstream(deep + "/file") << "x";
    }
    // The link names a folder outside; kept must survive, which shows the link was removed without
    // being followed.
    ASSERT_EQ(::symlink(outside.c_str(), (made.made() + "/dbus-1/link").c_str()), 0);
    made.Remove();
    EXPECT_FALSE(std::filesystem::exists(made.made()));
    EXPECT_TRUE(std::filesystem::exists(outside + "/kept"));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// The tool needs no session bus: one that is named or listening is left as it is;
// otherwise none may be launched for it.
TEST(ToolkitRuntimeDir, NoSessionBusIsLaunchedWhereNoneIsReachable) {
    const SavedEnv runtime("XDG_RUNTIME_DIR"), tmpdir("TMPDIR"), bus("DBUS_SESSION_BUS_ADDRESS");
    const zeq::test::TempDir dir;
    const std::string with_bus = dir.file("with-bus"), without_bus = dir.file("without-bus");
    ::mkdir(with_bus.c_str(), 0700);
    ::mkdir(without_bus.c_str(), 0700);
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    // A listening socket named "bus", as a session's runtime directory has.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = with_bus + "/bus";
    // The address is zero-initialized and the path is strictly shorter than sun_path, so a
    // terminating zero byte stays after the copy.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* address;  // nullptr: unset
        std::string runtime;
        std::string expected;
    };
    // A named address is kept even without a socket. An unset one stays unset beside a "bus"
    // socket. An unset or empty one without the socket gets kNoSessionBusAddress.
    const Case cases[] = {
        {"unix:path=/run/user/1000/bus", without_bus, "unix:path=/run/user/1000/bus"},
        {nullptr, with_bus, ""},
        {nullptr, without_bus, zeq::kNoSessionBusAddress},
        {"", without_bus, zeq::kNoSessionBusAddress},
    };
    for (const Case& c : cases) {
        if (c.address)
            ::setenv("DBUS_SESSION_BUS_ADDRESS", c.address, 1);
        else
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        zeq::ToolkitRuntimeDir kept;
        kept.Prepare();
        const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // An unset variable reads as "", matching the expected value of the second case.
        EXPECT_EQ(now ? std::string(now) : "", c.expected)
            << (c.address ? c.address : "(unset)") << " " << c.runtime;
    }
    ::close(sock);
}

}  // namespace
