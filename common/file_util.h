// File helpers shared by everything that keeps files beside the program: the
// "exists and may be read and written" check, whole-file replacement that never
// loses the old file, and appending.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zeq {

// True for a regular file that this process may read and write and whose mode has
// a write bit. The program runs as root, and root passes access(W_OK) even on a
// read-only file; the mode bit keeps such a file protected. Reports nothing.
bool FileAccessible(const std::string& path);

// True when anything (file, directory, dangling link, ...) exists at `path`.
bool PathExists(const std::string& path);

// Replaces the whole file with `bytes`: a temporary file in the same directory is
// written, synced and renamed over `path`, so a failed write leaves the old file as
// it was. An existing path that fails FileAccessible (read-only file, directory) is
// refused and left untouched. A replaced file keeps its permission bits; a symbolic
// link keeps pointing where it did and its target is replaced.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

// Appends `bytes` to `path` and syncs. A missing file is created first, and then
// `prefix_if_created` is written in front of the bytes. An existing path that fails
// FileAccessible is refused and left untouched.
bool AppendToFile(const std::string& path, std::string_view bytes,
                  std::string_view prefix_if_created = {});

// The whole content of a readable file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Hands the file to `chunk` piece by piece (a large file need not fit in memory);
// false when it cannot be opened or read.
bool ReadFileChunks(const std::string& path, const std::function<void(std::string_view)>& chunk);

}  // namespace zeq
