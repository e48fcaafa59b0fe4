// Time of a full PCI scan (7 table entries x 255 buses x 32 devices x 8 functions =
// 456,960 configuration reads): on a simulated machine through libzeqio.so, and on
// the Linux backend's absent-function path over a fake sysfs tree; wall and CPU time.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hw/utility.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/sim_machine_dir.h"
#include "zeqio/linux/linux_backend.h"

namespace {

constexpr int kRounds = 20;

// The nine functions over one backend object, without the library's globals.
class BackendIo final : public zeq::IoLibrary {
  public:
    explicit BackendIo(zeqio::Backend& b) : b_(b) {}
    uint32_t PCI_Read_DWORD(uint32_t bus, uint32_t dev, uint32_t fn, uint32_t off) override {
        return b_.ConfigRead32(static_cast<uint8_t>(bus), static_cast<uint8_t>(dev),
                               static_cast<uint8_t>(fn), static_cast<uint8_t>(off & 0xFC));
    }
    uint32_t PCI_Read_BYTE(uint32_t bus, uint32_t dev, uint32_t fn, uint32_t off) override {
        return (PCI_Read_DWORD(bus, dev, fn, off) >> 8 * (off & 3)) & 0xFF;
    }
    uint32_t PCI_Write_DWORD(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {
        return 0;
    }
    uint32_t LoadZeqIODriver() override { return 1; }
    uint32_t UnloadZeqIODriver() override { return 1; }
    uint32_t MapZeqIO(uint32_t, uint32_t) override { return 0; }
    uint32_t UnmapZeqIO(uint32_t, uint32_t) override { return 0; }
    uint32_t ReadMEM(uint32_t, uint32_t, void*) override { return 1; }
    uint32_t WriteMEM(uint32_t, uint32_t, const void*) override { return 1; }

  private:
    zeqio::Backend& b_;
};

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void Measure(const char* name, zeq::CUtility& utility) {
    utility.ScanPciBus();  // warm up
    const double cpu_start = CpuMs();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) utility.ScanPciBus();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        kRounds;
    const double cpu_ms = (CpuMs() - cpu_start) / kRounds;
    const double probes = 7.0 * 255 * 32 * 8;
    std::printf(
        "%-34s %d controllers  wall %7.2f ms  cpu %7.2f ms per scan  %6.1f M probes/s"
        "  (goal: < 25 ms)\n",
        name, utility.controller_count(), ms, cpu_ms, probes / ms / 1000.0);
}

}  // namespace

int main() {
    std::string json = R"({ "controllers": [)";
    for (int i = 0; i < 4; ++i) {
        json += std::string(i ? "," : "") + "{ \"bus\": " + std::to_string(3 + i) +
                R"(, "device": 0, "function": 0, "device_id": "0x0742" })";
    }
    json += R"(], "devices": [)";
    for (int i = 0; i < 20; ++i) {
        json += std::string(i ? "," : "") + "{ \"bus\": 0, \"device\": " + std::to_string(i) +
                R"(, "function": 0, "vendor_id": "0x8086", "device_id": "0x1237" })";
    }
    json += "] }";
    {
        zeq::test::SimMachineDir machine(json);
        zeq::IoLibrary& io = zeq::DriverIo();
        if (io.LoadZeqIODriver() == 0) return 1;
        zeq::CUtility utility(io, "/tmp");
        Measure("simulated machine (libzeqio.so)", utility);
        io.UnloadZeqIODriver();
    }
    {
        std::vector<zeq::test::FakePciFunction> functions;
        for (int i = 0; i < 4; ++i) {
            functions.push_back({static_cast<uint8_t>(3 + i), 0, 0, 0x1D42, 0x0742, 0, 0});
        }
        for (int i = 0; i < 20; ++i)
            functions.push_back({0, static_cast<uint8_t>(i), 0, 0x8086, 0x1237, 0, 0});
        zeq::test::FakeSysfs sysfs(functions);
        std::string error;
        auto backend = zeqio::linuxhw::LinuxBackend::Open(sysfs.root(), error, false);
        if (!backend) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        BackendIo io(*backend);
        zeq::CUtility utility(io, "/tmp");
        Measure("Linux backend (fake sysfs tree)", utility);
    }
    return 0;
}
