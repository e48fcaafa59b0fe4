// Cost of whole-chip flash work on the simulated machine (instant chip timing),
// through the real libzeqio.so: configuration accesses per flash byte and the wall
// and CPU time of a 512 KB read and a 512 KB update, with the update's phases.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "common/clock.h"
#include "hw/io_library.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_flash.h"
#include "tests/support/sim_machine_dir.h"
#include "zeqio/sim/sim_inspector.h"

namespace {

using zeq::Status;

constexpr char kMachine[] = R"({ "controllers": [{
    "bus": 3, "device": 0, "function": 0, "device_id": "0x0742", "bar": "0xF7000000",
    "flash": { "part": "MX25L4006E", "contents": "flash0.bin", "timing": "instant" } }] })";
constexpr size_t kBytes = 512 * 1024;

uint64_t ConfigAccesses() {
    const auto counters = zeqio::sim::inspect::ConfigAccesses(0);
    return counters ? counters->config_reads + counters->config_writes : 0;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs `work` once and prints its accesses per flash byte, wall and CPU time.
Status Measure(const char* name, const std::function<Status()>& work, const char* goal) {
    const uint64_t accesses = ConfigAccesses();
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const Status rc = work();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu_used = CpuSeconds() - cpu;
    const double per_byte = static_cast<double>(ConfigAccesses() - accesses) / kBytes;
    std::printf("%-22s status %3d  %6.2f accesses/byte  wall %6.3f s  cpu %6.3f s  %s\n", name, rc,
                per_byte, wall, cpu_used, goal);
    return rc;
}

}  // namespace

int main() {
    zeq::test::SimMachineDir machine(kMachine);
    zeq::IoLibrary& io = zeq::DriverIo();
    if (io.LoadZeqIODriver() == 0) {
        std::fprintf(stderr, "the simulated machine did not load\n");
        return 1;
    }
    zeq::SpiContext context;
    context.io = &io;
    context.clock = &zeq::SystemClock();
    zeq::ControllerRecord controller{};
    controller.bus = 3;
    zeq::SpiControllerRecord spi;
    zeq::CSPICtrl ctrl;
    zeq::CSPIFlash flash_ops(ctrl);
    zeq::FlashPartRecord flash;
    flash.spi = &spi;
    if (ctrl.SpiControllerInit(spi, 0, controller, context) != 0 || ctrl.SpiGetGrant(spi) != 0 ||
        flash_ops.IdentifyFlash(flash) != 0 || flash.part.capacity_kb * 1024u != kBytes) {
        std::fprintf(stderr, "the simulated flash was not found\n");
        return 1;
    }

    std::vector<uint8_t> image(kBytes);
    std::mt19937 random(742);
    for (uint8_t& byte : image) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> buffer(kBytes);

    std::printf("%s, %zu KB, accesses are PCI configuration reads and writes\n",
                std::string(zeq::PartName(flash.part)).c_str(), kBytes / 1024);
    Measure("read", [&] { return flash_ops.ReadFlash(flash, 0, buffer); },
            "(goal: 2.50 accesses/byte)");
    Measure("update", [&] { return flash_ops.UpdateFlash(flash, image); },
            "(goal: cpu < 0.5 s)");

    std::printf("update phases:\n");
    Measure("  chip erase", [&] { return flash_ops.ChipErase(flash); }, "");
    Measure("  blank check", [&] { return flash_ops.BlankCheck(flash, kBytes); }, "");
    Measure("  program", [&] { return flash_ops.ProgramFlash(flash, image); }, "");
    Measure("  read back", [&] { return flash_ops.ReadFlash(flash, 0, buffer); }, "");
    Measure("  compare", [&] { return buffer == image ? zeq::kStatusOk : zeq::kStatusDifferent; }, "");

    ctrl.SpiReleaseGrant(spi);
    io.UnloadZeqIODriver();
    return 0;
}
