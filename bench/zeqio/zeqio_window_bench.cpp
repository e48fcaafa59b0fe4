// Configuration accesses per second through libzeqio.so's exported functions on a
// simulated machine.
#include <cstdio>
#include <cstdlib>

#include "bench/zeqio/window_read_pattern.h"
#include "zeqio.h"

int main() {
    zeq::test::TempDir dir;
    const std::string want = zeq::bench::MakeBenchMachine(dir);
    ::setenv("ZEQIO_SIM", dir.path().c_str(), 1);
    if (LoadZeqIODriver() == 0) return 1;
    const int rc = zeq::bench::RunRounds(
        "libzeqio.so", want, 15,
        [](uint8_t off) { return PCI_Read_DWORD(zeq::bench::kBus, 0, 0, off); },
        [](uint8_t off, uint32_t v) { PCI_Write_DWORD(zeq::bench::kBus, 0, 0, off, v); });
    UnloadZeqIODriver();
    return rc;
}
