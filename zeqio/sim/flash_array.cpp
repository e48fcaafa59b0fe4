/*
 * Opens an existing contents file and maps all of it shared, for reading and writing, so that
 * Program and Erase change the file directly. It accepts only a file that already exists and is
 * exactly the chip's size, and the destructor unmaps it.
 */
#include "zeqio/sim/flash_array.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zeqio::sim {

std::unique_ptr<FlashArray> FlashArray::Open(const std::string& path, uint32_t size,
                                             std::string& error) {
    // O_RDWR needs write access to the file, so a read-only contents file fails here. Nothing in
    // this method creates the file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot open for writing: " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // The size is compared in 64 bits, so a file larger than 4 GB cannot be accepted by having its
    // size cut down to 32 bits.
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != size) {
        error = path + ": holds " + std::to_string(st.st_size) + " bytes, the chip has " +
                std::to_string(size);
        ::close(fd);
        return nullptr;
    }
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // errno is saved before close() because close() may overwrite it.
    const int map_errno = errno;
    ::close(fd);  // the mapping keeps the file
    if (p == MAP_FAILED) {
        error = path + ": cannot map: " + std::strerror(map_errno);
        return nullptr;
    }
    return std::unique_ptr<FlashArray>(new FlashArray(static_cast<uint8_t*>(p), size));
}

FlashArray::~FlashArray() {
    ::munmap(bytes_, size_);
}

void FlashArray::Erase(uint32_t first, uint32_t length) {
    // Resets the range to 0xFF, the only way to turn bits back to 1 after Program has cleared
    // them. The caller must keep first + length within size().
    std::memset(bytes_ + first, 0xFF, length);
}

}  // namespace zeqio::sim
