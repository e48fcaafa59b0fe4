// The toolkit's runtime directory (XDG_RUNTIME_DIR). A tool started with sudo has
// none, or the user's, which root does not own: the toolkit then warns on standard
// error and makes /tmp/runtime-root, which stays behind. So before the toolkit starts
// the tool names one that the toolkit accepts: the environment's when usable, else
// /run/user/<uid> when usable, else a private one made under $TMPDIR (or /tmp) and
// removed when the program ends.
#pragma once

#include <sys/types.h>

#include <string>

namespace zeq {

// A directory the toolkit takes without a word: owned by `uid`, mode 0700.
bool UsableRuntimeDir(const std::string& path, uid_t uid);

class ToolkitRuntimeDir {
public:
    ToolkitRuntimeDir() = default;
    ~ToolkitRuntimeDir() { Remove(); }
    ToolkitRuntimeDir(const ToolkitRuntimeDir&) = delete;
    ToolkitRuntimeDir& operator=(const ToolkitRuntimeDir&) = delete;

    // Sets XDG_RUNTIME_DIR when it is unset or unusable. Before any thread starts.
    void Prepare();
    // Removes the private directory, if Prepare made one, with what the toolkit put in
    // it. Called as the program ends, from whichever thread ends it.
    void Remove();
    const std::string& made() const { return made_; }

private:
    std::string made_;
};

}  // namespace zeq
