#include "image/image_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "common/flash_limits.h"
#include "common/safe_open.h"
#include "common/whole_file_read.h"

namespace zeq::image {

Status ReadImageFile(const std::string& path, std::vector<uint8_t>& out, std::string* too_large) {
    out.clear();
    // Never blocks on a FIFO or a device named as the image.
    const unique_fd fd = OpenRegularFile(path, OpenFor::kReading);
    if (!fd) return kStatusFileError;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return kStatusFileError;
    // No chip could take more; a file of gigabytes is not read into memory to find out.
    if (static_cast<uint64_t>(st.st_size) > kLargestFlashPartBytes) {
        if (too_large != nullptr)
            *too_large = TooLargeReason(static_cast<uint64_t>(st.st_size), kLargestFlashPartBytes);
        return kStatusInvalid;
    }
    try {
        out.assign(static_cast<size_t>(st.st_size), 0);
    } catch (const std::bad_alloc&) {
        out.clear();
        return kStatusNoMemory;
    } catch (const std::length_error&) {
        out.clear();
        return kStatusNoMemory;
    }
    // A short read would leave zeros where the file has bytes; treat it as unreadable.
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd.get(), out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out.clear();
            return kStatusFileError;
        }
        done += static_cast<size_t>(n);
    }
    return kStatusOk;
}

}  // namespace zeq::image
