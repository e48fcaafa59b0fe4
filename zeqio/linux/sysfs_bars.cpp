#include "zeqio/linux/sysfs_bars.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace zeqio::linuxhw {
namespace {

constexpr uint64_t kIoResourceMem = 0x200;  // IORESOURCE_MEM in the flags column
constexpr int kBarCount = 6;

class ResourceWindow final : public MemWindow {
  public:
    ResourceWindow(void* map, size_t map_length, volatile uint8_t* first, uint32_t length)
        : map_(map), map_length_(map_length), first_(first), length_(length) {}
    ~ResourceWindow() override { ::munmap(map_, map_length_); }

    uint32_t Read(uint32_t offset, uint32_t size, uint8_t* out) override {
        if (uint64_t{offset} + size > length_) return kMemNotMapped;
        volatile uint8_t* p = first_ + offset;
        if (size == 4 && (reinterpret_cast<uintptr_t>(p) & 3) == 0) {
            const uint32_t v = *reinterpret_cast<volatile uint32_t*>(p);
            for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(v >> 8 * k);
        } else {
            for (uint32_t k = 0; k < size; ++k) out[k] = p[k];
        }
        return 0;
    }

    uint32_t Write(uint32_t offset, uint32_t size, const uint8_t* in) override {
        if (uint64_t{offset} + size > length_) return kMemNotMapped;
        volatile uint8_t* p = first_ + offset;
        if (size == 4 && (reinterpret_cast<uintptr_t>(p) & 3) == 0) {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k) v |= uint32_t{in[k]} << 8 * k;
            *reinterpret_cast<volatile uint32_t*>(p) = v;
        } else {
            for (uint32_t k = 0; k < size; ++k) p[k] = in[k];
        }
        return 0;
    }

  private:
    void* map_;
    size_t map_length_;
    volatile uint8_t* first_;
    uint32_t length_;  // bytes reachable from first_, clipped to the BAR
};

}  // namespace

std::vector<BarRange> ParseResourceFile(const std::string& text, const std::string& device_dir) {
    std::vector<BarRange> bars;
    std::istringstream in(text);
    std::string line;
    for (int index = 0; index < kBarCount && std::getline(in, line); ++index) {
        uint64_t start = 0, end = 0, flags = 0;
        if (std::sscanf(line.c_str(), "%" SCNx64 " %" SCNx64 " %" SCNx64, &start, &end, &flags) !=
            3) {
            continue;
        }
        if ((flags & kIoResourceMem) == 0 || end <= start) continue;
        bars.push_back(BarRange{start, end, device_dir + "/resource" + std::to_string(index)});
    }
    return bars;
}

const BarRange* BarMap::Find(uint64_t physical) const {
    for (const BarRange& bar : bars_) {
        if (physical >= bar.start && physical <= bar.end) return &bar;
    }
    return nullptr;
}

std::unique_ptr<MemWindow> BarMap::Map(uint64_t physical, uint32_t length) const {
    const BarRange* bar = Find(physical);
    if (bar == nullptr || length == 0) return nullptr;
    const uint64_t offset = physical - bar->start;
    const uint64_t reachable = std::min<uint64_t>(length, bar->end - physical + 1);
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    const uint64_t map_offset = offset & ~(page - 1);
    const size_t map_length = static_cast<size_t>(offset - map_offset + reachable);

    const int fd = ::open(bar->resource_file.c_str(), O_RDWR | O_SYNC | O_CLOEXEC);
    if (fd < 0) return nullptr;
    void* map = ::mmap(nullptr, map_length, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                       static_cast<off_t>(map_offset));
    ::close(fd);
    if (map == MAP_FAILED) return nullptr;
    auto* first = static_cast<volatile uint8_t*>(map) + (offset - map_offset);
    return std::make_unique<ResourceWindow>(map, map_length, first,
                                            static_cast<uint32_t>(reachable));
}

}  // namespace zeqio::linuxhw
