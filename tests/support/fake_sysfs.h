// A fake sysfs tree for the Linux backend: bus/pci/devices/<addr>/ with the files
// libpci's sysfs method reads, and regular files standing in for the BARs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zeq::test {

struct FakePciFunction {
    uint8_t bus = 0, device = 0, function = 0;
    uint16_t vendor_id = 0, device_id = 0;
    uint32_t bar5 = 0;        // memory BAR 5 start (0: none)
    uint32_t bar5_size = 0;   // bytes; a regular file of this size stands for resource5
    bool vendor_file = true;  // false: the entry has no vendor file (unreadable identity)
};

class FakeSysfs {
  public:
    explicit FakeSysfs(const std::vector<FakePciFunction>& functions);
    const std::string& root() const { return dir_.path(); }
    std::string device_dir(const FakePciFunction& f) const;

  private:
    TempDir dir_;
};

}  // namespace zeq::test
