// Physical memory on Linux: the memory BARs of the supported controllers, found in
// sysfs, and windows mapped from their resourceN files. No other physical address
// is reachable (never /dev/mem).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zeqio/backend.h"

namespace zeqio::linuxhw {

struct BarRange {
    uint64_t start = 0;
    uint64_t end = 0;           // inclusive, as sysfs writes it
    std::string resource_file;  // .../resourceN
};

// Memory BARs listed in a device's sysfs "resource" file (one line per resource:
// start, end and flags in hex; lines 0-5 are the BARs).
std::vector<BarRange> ParseResourceFile(const std::string& text, const std::string& device_dir);

class BarMap {
  public:
    void Add(BarRange bar) { bars_.push_back(std::move(bar)); }
    const std::vector<BarRange>& bars() const { return bars_; }
    // The BAR that contains the address, or nullptr.
    const BarRange* Find(uint64_t physical) const;
    // A window over [physical, physical + length) clipped to its BAR, mapped from the
    // BAR's resource file; nullptr when the address is in no BAR or the map fails.
    std::unique_ptr<MemWindow> Map(uint64_t physical, uint32_t length) const;

  private:
    std::vector<BarRange> bars_;
};

}  // namespace zeqio::linuxhw
