// The hardware backend: configuration space through libpci (sysfs method), and
// physical memory through the resource files of the supported controllers' BARs.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zeqio/backend.h"
#include "zeqio/linux/sysfs_bars.h"

struct pci_access;
struct pci_dev;

namespace zeqio::linuxhw {

class LinuxBackend final : public Backend {
  public:
    // `sysfs_root` is normally "/sys"; tests pass a fake tree. `require_root` is off
    // only in tests: reading configuration space past 64 bytes needs root.
    static std::unique_ptr<LinuxBackend> Open(const std::string& sysfs_root, std::string& error,
                                              bool require_root = true);
    ~LinuxBackend() override;

    uint32_t ConfigRead32(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) override;
    void ConfigWrite32(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset,
                       uint32_t value) override;
    std::unique_ptr<MemWindow> Map(uint32_t physical, uint32_t length) override;

    const BarMap& bars() const { return bars_; }
    size_t function_count() const { return present_; }

  private:
    static constexpr uint8_t kMaxBus = 254;
    static constexpr uint8_t kMaxDevice = 31;
    static constexpr uint8_t kMaxFunction = 7;

    LinuxBackend() = default;
    // nullptr for an absent function or an address outside bus 0-254, device 0-31,
    // function 0-7.
    pci_dev* Lookup(uint8_t bus, uint8_t device, uint8_t function) const;

    pci_access* pacc_ = nullptr;
    std::vector<pci_dev*> by_address_;  // domain 0, bus 0-254; nullptr = absent
    size_t present_ = 0;
    BarMap bars_;
    std::mutex mu_;  // libpci keeps one open config file per access object
};

}  // namespace zeqio::linuxhw
