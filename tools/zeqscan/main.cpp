// zeqscan: lists the ZEQ742X/R controllers the tool would serve, with their bus
// address, identity and link status. Reads configuration space only.
#include <cstdio>

#include "hw/utility.h"

int main() {
    zeq::CUtility utility;
    zeq::IoLibrary& io = utility.io();
    io.UnloadZeqIODriver();
    if (io.LoadZeqIODriver() == 0) {
        std::fprintf(stderr, "zeqscan: the I/O driver did not load\n");
        return 1;
    }
    utility.ScanPciBus();
    const int count = utility.controller_count();
    std::printf("%d ZEQ742X/R controller(s) found\n", count);
    for (int slot = 0; slot < count; ++slot) {
        const zeq::ControllerRecord& r = utility.record(slot);
        const uint32_t id = io.PCI_Read_DWORD(r.bus, r.device, r.function, zeq::kCfgVendorDevice);
        std::printf("  [%d] Bus %02d Device %02d Function %d  ID %04X:%04X  SVID/SSID %s/%s  link status 0x%02X\n",
                    slot, r.bus, r.device, r.function, id & 0xFFFF, id >> 16, r.svid.c_str(),
                    r.ssid.c_str(), r.link_status);
    }
    io.UnloadZeqIODriver();
    return count > 0 ? 0 : 4;
}
