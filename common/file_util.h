// File helpers shared by everything that keeps files beside the program: the
// "exists and may be read and written" check, whole-file replacement that never
// loses the old file, appending, and reading with a size limit.
//
// The program folder may be writable for a whole group of operators while the tool
// runs as root, so nothing here writes through a symbolic link or into a FIFO or a
// device: another user could otherwise point one of the tool's file names at a file
// only root may change. Failures come with a short reason for the caller to narrate:
// "is a symbolic link", "is a directory", "is a FIFO", "is read-only", a size, or the
// system's error text ("Permission denied", "No space left on device", ...).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace zeq {

// True for a regular file that this process may read and write and whose mode has
// a write bit. The program runs as root, and root passes access(W_OK) even on a
// read-only file; the mode bit keeps such a file protected. Reports nothing.
bool FileAccessible(const std::string& path);

// Why `path` fails FileAccessible: "does not exist", its kind, "is read-only" or
// the system's error text. Empty when it passes.
std::string WhyNotAccessible(const std::string& path);

// True when anything (file, directory, dangling link, ...) exists at `path`.
bool PathExists(const std::string& path);

// The directory of the running executable (the program folder), without a trailing
// '/'; links on the way to the executable are resolved.
std::string ExecutableDirectory();

// Replaces the whole file with `bytes`: a temporary file in the same directory is
// written, synced and renamed over `path`, so a failed write leaves the old file as
// it was. An existing path that is a symbolic link, or fails FileAccessible
// (read-only file, directory, FIFO), is refused and left untouched. A replaced file
// keeps its owner and permission bits.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* why = nullptr);

// Creates `path` holding `bytes` when nothing is there yet, in one step: the bytes go
// to a temporary file that is then linked in under the name only if the name is
// still free. So a process that finds the file finds it whole, and of several
// processes creating it at once one succeeds and the others find it there.
enum class CreateOutcome { kCreated, kAlreadyThere, kFailed };
CreateOutcome CreateFileIfMissing(const std::string& path, std::string_view bytes, std::string* why = nullptr);

// Opens a file to append to, created (mode 0666 less the umask) when missing. The
// last path component is never followed when it is a symbolic link, and anything
// but a regular file is refused without blocking; so is an existing file without a
// write bit (see FileAccessible). Returns the descriptor (read and write, appending,
// blocking, close-on-exec) or -1 with `why`.
int OpenRegularFileForAppending(const std::string& path, std::string* why = nullptr);

// Opens a file for reading, refusing anything but a regular file. The open itself
// never blocks: a FIFO with no writer, or a device, would otherwise hang the caller
// in open() or read(). Returns the descriptor (in blocking mode, close-on-exec), or
// -1 with `why` (when given) saying what is wrong: "is a directory", "is a FIFO",
// or the system's error text.
int OpenRegularFileForReading(const std::string& path, std::string* why = nullptr);

inline constexpr uint64_t kNoSizeLimit = std::numeric_limits<uint64_t>::max();

// "is 41943040000 bytes, more than 1048576": the reason a file past a size limit is
// refused.
std::string TooLargeReason(uint64_t size, uint64_t limit);

// The whole content of a readable regular file; false when it cannot be opened or
// read, or holds more than `max_bytes` (`why` as for OpenRegularFileForReading, the
// read error, or TooLargeReason). A file past the limit is refused before any of
// it is read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* why = nullptr,
                   uint64_t max_bytes = kNoSizeLimit);

// Hands the file to `chunk` piece by piece (a large file need not fit in memory);
// false when it is not a regular file, cannot be opened or read, or holds more than
// `max_bytes` (refused before the first piece, or when it grows past the limit).
bool ReadFileChunks(const std::string& path, const std::function<void(std::string_view)>& chunk,
                    std::string* why = nullptr, uint64_t max_bytes = kNoSizeLimit);

// Temporary files of WriteWholeFile are named ".zeq-tmp-" and eight hex digits. One
// left behind by a writer that was killed is stale once it has not been modified for
// kStaleTempAgeSeconds and no process holds its lock (a writer holds an exclusive
// flock on its temporary file until it is renamed into place). Removes the stale ones
// in `dir` that are regular files owned by this process's user, and returns how
// many; anything else in the directory is left alone. WriteWholeFile calls it when
// it writes into the program folder (ExecutableDirectory), and only then: another
// directory (a log copy's, a chosen settings file's) may be shared with others.
inline constexpr long kStaleTempAgeSeconds = 10 * 60;
size_t RemoveStaleTempFiles(const std::string& dir);

}  // namespace zeq
