/*
 * Builds, under a temporary root, one bus/pci/devices entry per given function, with text ID
 * files, a 256-byte config file and a six-line resource table. Only BAR 5 can be nonzero in that
 * table, and only when a size is given does it also get a resource5 file of that many zero bytes.
 */
#include "tests/support/fake_sysfs.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace zeq::test {
namespace {

// Formats v as 0x followed by at least width lowercase hex digits, zero-padded; for example
// Hex(0x2a, 4) gives "0x002a".
std::string Hex(uint64_t v, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llx", width, static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

std::string FakeSysfs::device_dir(const FakePciFunction& f) const {
    char name[32];
    std::snprintf(name, sizeof name, "0000:%02x:%02x.%d", f.bus, f.device, f.function);
    return dir_.path() + "/bus/pci/devices/" + name;
}

FakeSysfs::FakeSysfs(const std::vector<FakePciFunction>& functions) {
    std::filesystem::create_directories(dir_.path() + "/bus/pci/devices");
    for (const FakePciFunction& f : functions) {
        const std::string d = device_dir(f);
        std::filesystem::create_directories(d);
        if (f.vendor_file) WriteFileBytes(d + "/vendor", Hex(f.vendor_id, 4) + "\n");
        WriteFileBytes(d + "/device", Hex(f.device_id, 4) + "\n");
        WriteFileBytes(d + "/class", "0x010601\n");
        WriteFileBytes(d + "/irq", "0\n");
        // 256 bytes of configuration space: IDs at 0, BAR 5 at 0x24.
        std::string config(256, '\0');
        // Both values are stored little-endian, byte k holding bits 8k to 8k+7, so device 0x1234
        // with vendor 0xabcd gives bytes cd ab 34 12 at offset 0.
        const uint32_t id = (uint32_t{f.device_id} << 16) | f.vendor_id;
        for (int k = 0; k < 4; ++k) {
            config[static_cast<size_t>(k)] = static_cast<char>(id >> 8 * k);
            config[0x24 + static_cast<size_t>(k)] = static_cast<char>(f.bar5 >> 8 * k);
        }
        WriteFileBytes(d + "/config", config);
        std::string resource;
        for (int bar = 0; bar < 6; ++bar) {
            if (bar == 5 && f.bar5_size != 0) {
                // Each line is start, inclusive end and flags.
                resource += Hex(f.bar5, 16) + " " + Hex(uint64_t{f.bar5} + f.bar5_size - 1, 16) +
                            " " + Hex(0x40200, 16) + "\n";
                WriteFileBytes(d + "/resource5", std::string(f.bar5_size, '\0'));
            } else {
                resource += Hex(0, 16) + " " + Hex(0, 16) + " " + Hex(0, 16) + "\n";
            }
        }
        WriteFileBytes(d + "/resource", resource);
    }
}

}  // namespace zeq::test
