// Questions asked of a path before the program uses it: what it is, whether it may be
// read and written, and where the program folder is.
#pragma once

#include <sys/stat.h>

#include <string>

namespace zeq {

// A write bit for anybody: the program runs as root, so its owner's intent is in the mode.
inline constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// "is a directory", "is a FIFO", ...: what a path is when it is not a regular file.
const char* FileKindText(mode_t mode);

// What is wrong with an existing path (from lstat) that a write must not go to or
// through ("is a symbolic link", its kind); empty for a regular file.
std::string RefusedKindText(const struct stat& st);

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

}  // namespace zeq
