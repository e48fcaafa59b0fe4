// The nine exported functions. They hold the loaded backend and the table of
// mapped windows; nothing here knows whether the machine is real or simulated.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "zeqio.h"
#include "zeqio/backend.h"
#include "zeqio/linux/linux_backend.h"
#include "zeqio/loaded_machine.h"

namespace zeqio {
namespace {

// A linear address encodes the window's slot and keeps the physical address's low
// twelve bits, so its alignment matches the physical address as it does on real
// mappings: linear = kLinearBase + slot * kSlotSpan + (physical & 0xFFF) + offset.
constexpr uint32_t kLinearBase = 0x40000000u;
constexpr uint32_t kSlotSpan = 0x10000u;
constexpr uint32_t kMaxWindows = 4096;
constexpr uint32_t kMaxLength = kSlotSpan - 0x1000u;

struct Window {
    std::unique_ptr<MemWindow> mem;
    uint32_t start = 0;  // linear address of offset 0
    uint32_t length = 0;
};

class Library {
  public:
    Backend* backend() const { return current_.load(std::memory_order_acquire); }

    uint32_t Load() {
        Unload();
        std::string error;
        std::unique_ptr<Backend> fresh;
        try {
            fresh = Open(error);
        } catch (const std::exception& e) {
            error = std::string("cannot load: ") + e.what();
            fresh.reset();
        }
        if (!fresh) {
            std::fprintf(stderr, "zeqio: %s\n", error.c_str());
            return 0;
        }
        std::lock_guard lock(mu_);
        owned_.push_back(std::move(fresh));
        current_.store(owned_.back().get(), std::memory_order_release);
        return 1;
    }

    // The backend object is kept until the process ends: a worker thread may still be
    // inside a call on it while the main thread unloads the driver.
    void Unload() {
        current_.store(nullptr, std::memory_order_release);
        std::lock_guard lock(mu_);
        windows_.clear();
    }

    uint32_t Map(uint32_t physical, uint32_t length) {
        Backend* b = backend();
        if (b == nullptr || length == 0 || length > kMaxLength) return 0;
        std::unique_ptr<MemWindow> mem = b->Map(physical, length);
        if (!mem) return 0;
        std::lock_guard lock(mu_);
        for (uint32_t slot = 0; slot < kMaxWindows; ++slot) {
            if (slot >= windows_.size()) windows_.resize(slot + 1);
            if (!windows_[slot].mem) {
                const uint32_t start = kLinearBase + slot * kSlotSpan + (physical & 0xFFFu);
                windows_[slot] = Window{std::move(mem), start, length};
                return start;
            }
        }
        return 0;
    }

    void Unmap(uint32_t linear) {
        std::lock_guard lock(mu_);
        Window* w = Find(linear);
        if (w != nullptr && w->start == linear) *w = Window{};
    }

    uint32_t Access(uint32_t linear, uint32_t size, uint8_t* out, const uint8_t* in) {
        if (size != 1 && size != 2 && size != 4) return kMemBadSize;
        std::lock_guard lock(mu_);
        Window* w = Find(linear);
        if (w == nullptr) return kMemNotMapped;
        const uint32_t offset = linear - w->start;
        if (offset + size > w->length) return kMemNotMapped;
        return out != nullptr ? w->mem->Read(offset, size, out) : w->mem->Write(offset, size, in);
    }

  private:
    // The hardware is reached only when ZEQIO_SIM is not set at all: a variable that
    // is set but empty (a script's unset path variable, say) is a mistake, not a
    // request for the real machine. ZEQIO_SYSFS puts another tree in the place of
    // /sys for the hardware backend (a test file system answering as sysfs does);
    // the root check belongs to the kernel's own files and is not made there.
    static std::unique_ptr<Backend> Open(std::string& error) {
        const char* sim_dir = std::getenv("ZEQIO_SIM");
        if (sim_dir == nullptr) {
            const char* sysfs = std::getenv("ZEQIO_SYSFS");
            if (sysfs == nullptr) return linuxhw::LinuxBackend::Open("/sys", error);
            if (*sysfs == '\0') {
                error = "ZEQIO_SYSFS is set but empty: name a sysfs tree, or unset it to use /sys";
                return nullptr;
            }
            return linuxhw::LinuxBackend::Open(sysfs, error, /*require_root=*/false);
        }
        if (*sim_dir == '\0') {
            error =
                "ZEQIO_SIM is set but empty: name a machine directory, or unset it to use the "
                "hardware";
            return nullptr;
        }
        return sim::SimMachine::Load(sim_dir, error);
    }

    Window* Find(uint32_t linear) {
        if (linear < kLinearBase) return nullptr;
        const uint32_t slot = (linear - kLinearBase) / kSlotSpan;
        if (slot >= windows_.size() || !windows_[slot].mem) return nullptr;
        Window& w = windows_[slot];
        if (linear < w.start || linear - w.start >= w.length) return nullptr;
        return &w;
    }

    std::atomic<Backend*> current_{nullptr};
    std::mutex mu_;
    std::vector<std::unique_ptr<Backend>> owned_;
    std::vector<Window> windows_;
};

Library& Lib() {
    static Library lib;
    return lib;
}

}  // namespace

sim::SimMachine* sim::LoadedSimMachine() {
    return dynamic_cast<sim::SimMachine*>(Lib().backend());
}

}  // namespace zeqio

using zeqio::Lib;

extern "C" {

uint32_t LoadZeqIODriver(void) {
    return Lib().Load();
}

uint32_t UnloadZeqIODriver(void) {
    Lib().Unload();
    return 1;
}

uint32_t PCI_Read_DWORD(uint32_t bus, uint32_t device, uint32_t function, uint32_t offset) {
    zeqio::Backend* b = Lib().backend();
    if (b == nullptr) return zeqio::kAbsentFunction;
    return b->ConfigRead32(static_cast<uint8_t>(bus), static_cast<uint8_t>(device),
                           static_cast<uint8_t>(function), static_cast<uint8_t>(offset & 0xFC));
}

uint32_t PCI_Write_DWORD(uint32_t bus, uint32_t device, uint32_t function, uint32_t offset,
                         uint32_t value) {
    zeqio::Backend* b = Lib().backend();
    if (b == nullptr) return 0;
    b->ConfigWrite32(static_cast<uint8_t>(bus), static_cast<uint8_t>(device),
                     static_cast<uint8_t>(function), static_cast<uint8_t>(offset & 0xFC), value);
    return 1;
}

uint32_t PCI_Read_BYTE(uint32_t bus, uint32_t device, uint32_t function, uint32_t offset) {
    const uint32_t dword = PCI_Read_DWORD(bus, device, function, offset);
    return (dword >> (8 * (offset & 3u))) & 0xFFu;
}

uint32_t MapZeqIO(uint32_t physical_address, uint32_t length) {
    return Lib().Map(physical_address, length);
}

uint32_t UnmapZeqIO(uint32_t linear_address, uint32_t /*length*/) {
    Lib().Unmap(linear_address);
    return 1;
}

uint32_t ReadMEM(uint32_t linear_address, uint32_t access_size, void* buffer) {
    if (buffer == nullptr) return zeqio::kMemBadSize;
    return Lib().Access(linear_address, access_size, static_cast<uint8_t*>(buffer), nullptr);
}

uint32_t WriteMEM(uint32_t linear_address, uint32_t access_size, const void* value) {
    if (value == nullptr) return zeqio::kMemBadSize;
    return Lib().Access(linear_address, access_size, nullptr, static_cast<const uint8_t*>(value));
}

}  // extern "C"
