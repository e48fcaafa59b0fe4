// The controller listing's cost. A register access costs about 30 ns on the simulated
// machine but is a configuration-space system call on a real one (about 1 µs on bare
// metal, 20-55 µs in a VM), so the listing is measured in accesses and projected:
// - in-process, the listing of four controllers (scan, then the version report of
//   each) on machines whose flashes are blank, hold an image like the demo's, or hold
//   one small image on 512 KB and on 64 KB parts: register accesses in all and per
//   controller, the time they would take at 1 µs and at 25 µs each, CPU and wall time;
// - /D as a process on a copy of the demo machine, blank and after an update: its
//   wall and CPU time from start to exit (goal: under 0.03 s of CPU).
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/clock.h"
#include "hw/io_library.h"
#include "hw/utility.h"
#include "image/image_builder.h"
#include "ops/flash_operations.h"
#include "spi/flash_part_record.h"
#include "spi/spi_controller_record.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_flash.h"
#include "tests/process/tool_run.h"
#include "tests/support/sim_machine_dir.h"
#include "tests/support/temp_dir.h"
#include "zeqio/sim/sim_inspector.h"

namespace {

using namespace zeq;

constexpr size_t kControllers = 4;

// The dialog's faces, keeping only the device box (the versions found).
class DeviceLines final : public MessageArea,
                          public DeviceBox,
                          public VersionLabels,
                          public MessageBoxes,
                          public SerialNumberDialog {
  public:
    std::vector<std::string> lines;
    void AddMessage(std::string_view) override {}
    void ScrollMessagesToEnd() override {}
    void AddDeviceLine(std::string_view t) override { lines.emplace_back(t); }
    void SetFirmwareVersionLabel(std::string_view) override {}
    void SetOptionRomVersionLabel(std::string_view) override {}
    void ShowOk(std::string_view) override {}
    bool AskYesNo(std::string_view) override { return false; }
    bool EnterSerialNumber(int, int32_t, std::string&, std::stop_token) override { return false; }
    void ShowSerialNumber(std::string_view) override {}
};

double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

uint64_t AllAccesses() {
    uint64_t sum = 0;
    for (size_t i = 0; i < kControllers; ++i) {
        if (const auto c = zeqio::sim::inspect::ConfigAccesses(i))
            sum += c->config_reads + c->config_writes;
    }
    return sum;
}

std::string Machine(const std::vector<std::string>& parts) {
    std::string json = R"({ "controllers": [)";
    for (size_t i = 0; i < parts.size(); ++i) {
        json += std::string(i ? "," : "") + R"({ "bus": )" + std::to_string(i + 1) +
                R"(, "device": 0, "function": 0, "device_id": "0x0742", "flash": { "part": ")" +
                parts[i] + R"(", "contents": "flash)" + std::to_string(i) +
                R"(.bin", "timing": "instant" } })";
    }
    return json + "] }";
}

std::string Flash(const image::Bytes& image, size_t kb) {
    std::string bytes(image.begin(), image.end());
    bytes.resize(kb * 1024, '\xFF');
    return bytes;
}

// An image as the demo makes it: option ROM 1.07, 128 KB of firmware.
image::Bytes DemoImage() {
    image::ImageParts parts;
    parts.registers = {{0x1D42, 0x2C}};
    parts.option_rom = image::MakeOptionRom(1, 0x07);
    parts.firmware = image::Bytes(0x20000, 0x3C);
    parts.firmware_version = image::FirmwareVersionBytes{0x13, 0x01, 0x15, 0x00, 0x02, 0x07};
    return image::BuildImage(parts);
}

// One that fits a 64 KB part.
image::Bytes SmallImage() {
    image::ImageParts parts;
    parts.option_rom = image::MakeOptionRom(1, 0x07);
    parts.firmware = image::Bytes(0x8000, 0x3C);
    parts.firmware_version = image::FirmwareVersionBytes{0x12, 0x09, 0x21, 0x00, 0x00, 0x01};
    return image::BuildImage(parts);
}

// The listing of the machine's controllers in this process, as the tool lists them.
void ListInProcess(const char* name, const std::string& machine_json,
                   const std::vector<std::string>& flashes) {
    test::SimMachineDir machine(machine_json);
    for (size_t i = 0; i < flashes.size(); ++i) {
        test::WriteFileBytes(machine.file("flash" + std::to_string(i) + ".bin"), flashes[i]);
    }
    DriverIo().UnloadZeqIODriver();
    if (DriverIo().LoadZeqIODriver() == 0) {
        std::printf("%s: the machine did not load\n", name);
        return;
    }
    test::TempDir program_dir;
    CUtility utility(DriverIo(), program_dir.path());
    CSPICtrl spi;
    CSPIFlash flash(spi);
    SpiControllerRecords spi_records{};
    FlashPartRecords flash_records{};
    DeviceLines dialog;
    const ControllerAccess access{spi,           flash,      utility,       spi_records,
                                  flash_records, DriverIo(), SystemClock(), nullptr};
    FlashOperations ops(FlashOperationsDeps{access, dialog, dialog, dialog, dialog, dialog});

    const uint64_t accesses_before = AllAccesses();
    const double cpu_before = CpuSeconds();
    const auto wall_before = std::chrono::steady_clock::now();
    utility.ScanPciBus();
    const int count = std::min<int>(utility.controller_count(), static_cast<int>(kControllers));
    for (int slot = 0; slot < count; ++slot) ops.ReportSpiRomVersion(slot, {});
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    const double cpu = CpuSeconds() - cpu_before;
    const uint64_t accesses = AllAccesses() - accesses_before;
    DriverIo().UnloadZeqIODriver();

    const double per_controller = count ? static_cast<double>(accesses) / count : 0.0;
    std::printf("%s: %d controllers, %s\n", name, count,
                dialog.lines.size() >= 2 ? dialog.lines[1].c_str() : "(none shown)");
    std::printf("  register accesses %10llu  (%.0f per controller)\n",
                static_cast<unsigned long long>(accesses), per_controller);
    std::printf("  projected         %10.3f s at 1 us   %8.2f s at 25 us per access\n",
                static_cast<double>(accesses) * 1e-6, static_cast<double>(accesses) * 25e-6);
    std::printf("  here              %10.3f s CPU   %10.3f s wall\n", cpu, wall);
}

// /D as a process on a copy of the demo machine: median of the runs after the first.
bool ListAsProcess(const char* name, const std::vector<std::string>& flashes) {
    const std::string demo = ZEQ_DEMO_DIR;
    test::ToolFolder folder(test::ReadFileBytes(demo + "/machine/machine.json"));
    folder.Write("742XRTORVELIN.ini", test::ReadFileBytes(demo + "/742XRTORVELIN.ini"));
    for (size_t i = 0; i < flashes.size(); ++i) {
        test::WriteFileBytes(folder.machine_file("flash" + std::to_string(i) + ".bin"), flashes[i]);
    }
    constexpr int kRuns = 7;
    std::vector<double> walls, cpus;
    int exit_status = -1;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = folder.Start({"/D"}, "");
        int status = 0;
        rusage usage{};
        if (pid <= 0 || ::wait4(pid, &status, 0, &usage) != pid) return false;
        walls.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpus.push_back(static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
        exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string listing = test::ReadFileBytes(folder.file(".stdout"));
    size_t controllers = 0;
    for (size_t at = listing.find("Target Host["); at != std::string::npos;
         at = listing.find("Target Host[", at + 1)) {
        ++controllers;
    }
    // The first run creates missing flash files; the others are sorted by wall time.
    std::vector<size_t> order(kRuns - 1);
    for (size_t k = 0; k < order.size(); ++k) order[k] = k + 1;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return walls[a] < walls[b]; });
    const size_t median = order[order.size() / 2];
    std::printf("/D, %s (%zu controllers listed), exit status %d\n", name, controllers,
                exit_status);
    std::printf("  median of %d runs %6.3f s CPU   %6.3f s wall   (goal: under 0.03 s of CPU)\n",
                kRuns - 1, cpus[median], walls[median]);
    return exit_status == 0;
}

}  // namespace

int main() {
    const std::vector<std::string> demo_parts = {"MX25L4006E", "W25X40CL", "EN25F40", "25VF040B"};
    const image::Bytes demo_image = DemoImage();
    const image::Bytes small_image = SmallImage();
    const std::vector<std::string> demo_updated(kControllers, Flash(demo_image, 512));

    std::printf("The listing of four controllers, in-process\n");
    ListInProcess("demo machine, blank flashes", Machine(demo_parts), {});
    ListInProcess("demo machine, demo image (128 KB firmware)", Machine(demo_parts), demo_updated);
    ListInProcess("4 x 512 KB (MX25L4006E), a 42 KB image",
                  Machine(std::vector<std::string>(kControllers, "MX25L4006E")),
                  std::vector<std::string>(kControllers, Flash(small_image, 512)));
    ListInProcess("4 x 64 KB (MX25L512E), the same image",
                  Machine(std::vector<std::string>(kControllers, "MX25L512E")),
                  std::vector<std::string>(kControllers, Flash(small_image, 64)));

    std::printf("\n");
    bool ok = ListAsProcess("demo machine, blank flashes", {});
    ok = ListAsProcess("demo machine, demo image", demo_updated) && ok;
    return ok ? 0 : 1;
}
