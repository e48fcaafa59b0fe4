// The toolkit's runtime directory (XDG_RUNTIME_DIR). A tool started with sudo has
// none, or the user's, which root does not own: the toolkit then warns on standard
// error and makes /tmp/runtime-root, which stays behind. So before the toolkit starts
// the tool names one that the toolkit accepts: the environment's when usable, else
// /run/user/<uid> when usable, else a private one made under $TMPDIR (or /tmp) and
// removed, with everything in it, when the program ends.
//
// The toolkit also reaches for a session bus. Without a session (sudo, pkexec, a
// plain X login) libdbus would "autolaunch" one through dbus-launch (package
// dbus-x11): a bus daemon that outlives the tool and writes into the runtime
// directory. The tool needs no bus, so when no session bus is named
// (DBUS_SESSION_BUS_ADDRESS) and none listens at the runtime directory's "bus" socket
// (where libdbus looks next), it names the address "disabled:" for its own process:
// libdbus refuses it at once and launches nothing, and the toolkit runs without a bus.
#pragma once

#include <sys/types.h>

#include <string>

namespace zeq {

// A directory the toolkit takes without a word: owned by `uid`, mode 0700.
bool UsableRuntimeDir(const std::string& path, uid_t uid);

// The session bus address that lets nothing be launched.
inline constexpr const char* kNoSessionBusAddress = "disabled:";

class ToolkitRuntimeDir {
  public:
    ToolkitRuntimeDir() = default;
    ~ToolkitRuntimeDir() { Remove(); }
    ToolkitRuntimeDir(const ToolkitRuntimeDir&) = delete;
    ToolkitRuntimeDir& operator=(const ToolkitRuntimeDir&) = delete;

    // Sets XDG_RUNTIME_DIR when it is unset or unusable, and DBUS_SESSION_BUS_ADDRESS
    // when no session bus can be reached without launching one. Before any thread
    // starts, and before the toolkit.
    void Prepare();
    // Removes the private directory, if Prepare made one, with everything in it at any
    // depth (links are removed, never followed). Called as the program ends, from
    // whichever thread ends it.
    void Remove();
    const std::string& made() const { return made_; }

  private:
    void PrepareRuntimeDir();

    std::string made_;
};

}  // namespace zeq
