// Writing a file whole, so that a reader never finds half of it and a failed write
// never loses the old file. Nothing is written through a symbolic link, or into a
// FIFO, a device or a file whose owner made it read-only (see common/safe_open.h
// for why).
#pragma once

#include <string>
#include <string_view>

namespace zeq {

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
CreateOutcome CreateFileIfMissing(const std::string& path, std::string_view bytes,
                                  std::string* why = nullptr);

}  // namespace zeq
