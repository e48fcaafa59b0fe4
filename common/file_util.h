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

// Opens a file for reading, refusing anything but a regular file. The open itself
// never blocks: a FIFO with no writer, or a device, would otherwise hang the caller
// in open() or read(). Returns the descriptor (in blocking mode, close-on-exec), or
// -1 with `why` (when given) saying what is wrong: "is a directory", "is a FIFO",
// or the system's error text.
int OpenRegularFileForReading(const std::string& path, std::string* why = nullptr);

// The whole content of a readable regular file; false when it cannot be opened or
// read (`why` as for OpenRegularFileForReading, or the read error).
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* why = nullptr);

// Hands the file to `chunk` piece by piece (a large file need not fit in memory);
// false when it is not a regular file or cannot be opened or read.
bool ReadFileChunks(const std::string& path, const std::function<void(std::string_view)>& chunk,
                    std::string* why = nullptr);

// Temporary files of WriteWholeFile are named ".zeq-tmp-" and eight hex digits. One
// left behind by a writer that was killed is stale once it has not been modified for
// kStaleTempAgeSeconds and no process holds its lock (a writer holds an exclusive
// flock on its temporary file until it is renamed into place). Removes the stale ones
// in `dir` and returns how many; anything else in the directory is left alone.
// WriteWholeFile calls it for the directory it writes into.
inline constexpr long kStaleTempAgeSeconds = 10 * 60;
size_t RemoveStaleTempFiles(const std::string& dir);

}  // namespace zeq
