#include "common/whole_file_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/safe_open.h"

namespace zeq {

std::string TooLargeReason(uint64_t size, uint64_t limit) {
    return "is " + std::to_string(size) + " bytes, more than " + std::to_string(limit);
}

bool ReadFileChunks(const std::string& path, const std::function<void(std::string_view)>& chunk,
                    std::string* why, uint64_t max_bytes) {
    const unique_fd fd = OpenRegularFile(path, OpenFor::kReading, why);
    if (!fd) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || static_cast<uint64_t>(st.st_size) > max_bytes) {
        if (why != nullptr) *why = TooLargeReason(static_cast<uint64_t>(st.st_size), max_bytes);
        return false;
    }
    char buffer[4096];
    uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return true;
        if (n < 0) {
            if (why != nullptr) *why = std::strerror(errno);
            return false;
        }
        total += static_cast<uint64_t>(n);
        if (total > max_bytes) {  // grew while being read
            if (why != nullptr) *why = TooLargeReason(total, max_bytes);
            return false;
        }
        chunk(std::string_view(buffer, static_cast<size_t>(n)));
    }
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* why,
                   uint64_t max_bytes) {
    bytes.clear();
    return ReadFileChunks(
        path, [&](std::string_view piece) { bytes.append(piece); }, why, max_bytes);
}

}  // namespace zeq
