// zeqscan: lists the ZEQ742X/R controllers the tool would serve, with their bus
// address, identity and link status. Reads configuration space only.
#include <cstdio>
#include <string_view>

#include "hw/utility.h"

namespace {

constexpr char kUsage[] =
    "usage: zeqscan\n"
    "       zeqscan --help | --version\n"
    "Lists the ZEQ742X/R controllers on the PCI buses (the simulated machine named by\n"
    "ZEQIO_SIM, if set): slot, bus address, device ID, SVID/SSID and link status.\n"
    "Reads PCI configuration space only (root on real hardware).\n"
    "Exit 0 controllers found, 4 none found, 1 the I/O driver did not load, 2 usage.\n";

}  // namespace

int main(int argc, char** argv) {
    // Any argument besides a lone --help, -h or --version is a usage error with exit 2.
    if (argc > 1) {
        const std::string_view arg = argv[1];
        // Asked for, the usage is the answer: standard output, success.
        if (argc == 2 && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argc == 2 && arg == "--version") {
            std::printf("zeqscan %s\n", ZEQ_VERSION);
            return 0;
        }
        std::fprintf(stderr, "zeqscan: unknown argument %s\n%s", argv[1], kUsage);
        return 2;
    }
    zeq::CUtility utility;
    zeq::IoLibrary& io = utility.io();
    // The driver is unloaded before it is loaded and again before the final return; a load result
    // of 0 means failure, exit 1.
    io.UnloadZeqIODriver();
    if (io.LoadZeqIODriver() == 0) {
        std::fprintf(stderr, "zeqscan: the I/O driver did not load\n");
        return 1;
    }
    utility.ScanPciBus();
    // Slots run from 0 to count-1 in the order the scan recorded them; each record supplies the
    // bus address, SVID/SSID and link status, while the ID dword is read live from configuration
    // space.
    const int count = utility.controller_count();
    std::printf("%d ZEQ742X/R controller(s) found\n", count);
    for (int slot = 0; slot < count; ++slot) {
        const zeq::ControllerRecord& r = utility.record(slot);
        // The low 16 bits print before the high 16, giving vendor:device order for the standard
        // first configuration dword.
        const uint32_t id = io.PCI_Read_DWORD(r.bus, r.device, r.function, zeq::kCfgVendorDevice);
        std::printf(
            "  [%d] Bus %02d Device %02d Function %d  ID %04X:%04X  SVID/SSID %s/%s  link status "
            "0x%02X\n",
            slot, r.bus, r.device, r.function, id & 0xFFFF, id >> 16, r.svid.c_str(),
            r.ssid.c_str(), r.link_status);
    }
    io.UnloadZeqIODriver();
    // Exit 4 keeps an empty scan apart from a driver failure (1).
    return count > 0 ? 0 : 4;
}
