// Reading a file whole, or piece by piece, with a size limit checked before any of it
// is read. The file is opened as common/safe_open.h opens it for reading.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace zeq {

inline constexpr uint64_t kNoSizeLimit = std::numeric_limits<uint64_t>::max();

// "is 41943040000 bytes, more than 1048576": the reason a file past a size limit is
// refused.
std::string TooLargeReason(uint64_t size, uint64_t limit);

// The whole content of a readable regular file; false when it cannot be opened or
// read, or holds more than `max_bytes` (`why` as for OpenRegularFile, the read
// error, or TooLargeReason). A file past the limit is refused before any of it is
// read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* why = nullptr,
                   uint64_t max_bytes = kNoSizeLimit);

// Hands the file to `chunk` piece by piece (a large file need not fit in memory);
// false when it is not a regular file, cannot be opened or read, or holds more than
// `max_bytes` (refused before the first piece, or when it grows past the limit).
bool ReadFileChunks(const std::string& path, const std::function<void(std::string_view)>& chunk,
                    std::string* why = nullptr, uint64_t max_bytes = kNoSizeLimit);

}  // namespace zeq
