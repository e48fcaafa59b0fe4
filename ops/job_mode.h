// The command-line modes a run obeys.
#pragma once

#include <string>

namespace zeq {

struct JobMode {
    bool auto_mode = false;
    bool silent_mode = false;
    bool restart_after_update = false;  // /F
    bool restrict_subsys = false;       // /I
    std::string subsys_filter;
    bool restrict_version = false;  // /L
    std::string version_filter;

    // A run in this mode ends the program when it ends.
    bool ends_program() const { return auto_mode || silent_mode; }
};

}  // namespace zeq
