// Opening a file the program keeps beside itself, or was named by an operator.
//
// The program folder may be writable for a whole group of operators while the tool
// runs as root, so another user could plant something at one of the tool's file
// names: a symbolic link or a second hard link to a file only root may change, or a
// FIFO or a device that would hang the program in open() or read(). Every open of
// such a file goes through here: it never blocks, it refuses anything but a regular
// file (checked on the open descriptor, so a swap after a check cannot slip by), and
// what is written to is never reached through a link. A refusal comes with a short
// reason for the caller to narrate: "is a symbolic link", "is a FIFO", "is a
// directory", "is read-only", "has more than one link" or the system's error text.
#pragma once

#include <string>

#include "common/unique_fd.h"

namespace zeq {

enum class OpenFor {
    // Read only. A symbolic link is followed (an operator may name an image through
    // one); what it leads to must still be a regular file.
    kReading,
    // Read and write, every write at the end; created (mode 0666 less the umask)
    // when missing. Neither a symbolic link nor a file with a second hard link is
    // written through, and an existing file without a write bit is refused: root
    // may write it, but its owner said no.
    kAppending,
    // Read and write, created (mode 0600) when missing, never through a symbolic
    // link: a lock file, whose owner and mode the caller checks.
    kLocking,
};

// The open descriptor (blocking from now on, close-on-exec), or an empty one with
// the reason in `why` (when given).
unique_fd OpenRegularFile(const std::string& path, OpenFor purpose, std::string* why = nullptr);

}  // namespace zeq
