// Cost of whole-chip flash work on the simulated machine (instant chip timing),
// through the real libzeqio.so, for one part of each chip family at its largest
// size: configuration accesses per flash byte and in all for an update of the whole
// chip and for its program step alone, the time those accesses take at 1 us and at
// 25 us each (bare metal, and a VM's configuration-space access), and the wall and
// CPU time here. The parts with a one-byte page also show their program step with
// the byte program alone, the way a chip that fails its AAI verify is written.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/clock.h"
#include "hw/io_library.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_flash.h"
#include "tests/support/sim_machine_dir.h"
#include "zeqio/sim/sim_inspector.h"

namespace {

using zeq::Status;

struct Family {
    const char* family;
    const char* part;
};
// One part per family of the simulated chip catalogue, each the largest of its family.
constexpr Family kFamilies[] = {
    {"macronix", "MX25L4006E"},  {"macronix-32", "MX25L1021E"}, {"eon", "EN25F40"},
    {"plain-c7", "A25L040"},     {"winbond-x", "W25X40CL"},     {"gigadevice", "GD25Q40B"},
    {"pmc-lv", "Pm25LV040"},     {"st-m25p", "M25P40"},         {"st-m25pe", "M25PE40"},
    {"atmel-df", "AT25DF021A"},  {"sst-b", "25VF040B"},         {"sst-a", "25VF010A"},
    {"sst-original", "25VF020"},
};
constexpr char kGoalPart[] = "25VF040B";
constexpr double kGoalAccessesPerByte = 30.0;

std::string Machine(const char* part) {
    return std::string(R"({ "controllers": [{ "bus": 3, "device": 0, "function": 0,
        "device_id": "0x0742", "bar": "0xF7000000", "flash": { "part": ")") +
           part + R"(", "contents": ")" + part + R"(.bin", "timing": "instant" } }] })";
}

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

struct Figures {
    Status rc;
    uint64_t accesses;
    double wall;
    double cpu;
};

Figures Measure(const std::function<Status()>& work) {
    const uint64_t accesses = ConfigAccesses();
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const Status rc = work();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {rc, ConfigAccesses() - accesses, wall, CpuSeconds() - cpu};
}

void Print(const char* what, const Figures& f, size_t bytes, const char* note = "") {
    const auto n = static_cast<double>(f.accesses);
    std::printf(
        "  %-22s status %3d  %6.2f acc/byte  %10llu acc  at 1 us %7.2f s  at 25 us %8.1f s"
        "  wall %6.3f s  cpu %6.3f s%s\n",
        what, f.rc, n / static_cast<double>(bytes), static_cast<unsigned long long>(f.accesses),
        n * 1e-6, n * 25e-6, f.wall, f.cpu, note);
}

// One chip: a whole-chip update, then its program step alone after an erase.
bool RunPart(zeq::test::SimMachineDir& machine, const Family& family) {
    machine.WriteMachine(Machine(family.part));
    zeq::IoLibrary& io = zeq::DriverIo();
    io.UnloadZeqIODriver();
    if (io.LoadZeqIODriver() == 0) {
        std::fprintf(stderr, "%s: the simulated machine did not load\n", family.part);
        return false;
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
    if (ctrl.SpiControllerInit(context, spi, 0, controller) != 0 ||
        ctrl.SpiGetGrant(context, spi) != 0 || flash_ops.IdentifyFlash(context, flash) != 0 ||
        zeq::PartName(flash.part) != family.part) {
        std::fprintf(stderr, "%s: the simulated flash was not found\n", family.part);
        return false;
    }
    const size_t bytes = size_t{flash.part.capacity_kb} * 1024;
    std::vector<uint8_t> image(bytes);
    std::mt19937 random(742);
    for (uint8_t& byte : image) byte = static_cast<uint8_t>(random());

    const uint8_t aai = zeq::kOpcodeSets[flash.part.opcode_set].aai_program;
    std::printf("%s (%s), %zu KB, page %u, AAI %02X\n", family.part, family.family, bytes / 1024,
                unsigned{flash.part.page_size}, unsigned{aai});
    const Figures update = Measure([&] { return flash_ops.UpdateFlash(context, flash, image); });
    const bool goal = std::string_view(family.part) == kGoalPart;
    char note[64] = "";
    if (goal) {
        std::snprintf(note, sizeof note, "  (goal: < %.0f acc/byte)", kGoalAccessesPerByte);
    }
    Print("update", update, bytes, note);
    flash_ops.ChipErase(context, flash);
    Print("program step", Measure([&] { return flash_ops.ProgramFlash(context, flash, image); }),
          bytes);
    if (flash.part.page_size < 4) {
        flash_ops.ChipErase(context, flash);
        Print("program, byte program", Measure([&] {
                  return flash_ops.ProgramFlash(context, flash, image, nullptr,
                                                zeq::ProgramMethod::kPageCommands);
              }),
              bytes);
    }
    if (std::string_view(family.part) == "MX25L4006E") {
        std::vector<uint8_t> buffer(bytes);
        Print("read", Measure([&] { return flash_ops.ReadFlash(context, flash, 0, buffer); }),
              bytes, "  (goal: 2.50 acc/byte)");
    }
    ctrl.SpiReleaseGrant(context, spi);
    return true;
}

}  // namespace

int main() {
    std::printf(
        "Accesses are PCI configuration reads and writes; the time columns project them "
        "at 1 us (bare metal) and 25 us (a VM) per access.\n");
    zeq::test::SimMachineDir machine("{}");
    int failed = 0;
    for (const Family& family : kFamilies) {
        if (!RunPart(machine, family)) ++failed;
    }
    zeq::DriverIo().UnloadZeqIODriver();
    return failed == 0 ? 0 : 1;
}
