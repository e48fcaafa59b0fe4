// The temporary files of whole-file writes, and sweeping up those a killed writer
// left behind.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "common/unique_fd.h"

namespace zeq {

// Creates a fresh, exclusively opened file named ".zeq-tmp-" and eight hex digits in
// `dir`, write-only, and holds an exclusive flock on it until it is closed, which
// tells RemoveStaleTempFiles in another process that it is still being written.
// Empty on failure (errno says why); `temp_path` names the file.
unique_fd CreateTempFile(const std::string& dir, mode_t mode, std::string& temp_path);

// A temporary file left behind is stale once it has not been modified for
// kStaleTempAgeSeconds and no process holds its lock. Removes the stale ones in
// `dir` that are regular files owned by this process's user, and returns how many;
// anything else in the directory is left alone. WriteWholeFile calls it when it
// writes into the program folder (ExecutableDirectory), and only then: another
// directory (a log copy's, a chosen settings file's) may be shared with others.
inline constexpr long kStaleTempAgeSeconds = 10 * 60;
size_t RemoveStaleTempFiles(const std::string& dir);

}  // namespace zeq
