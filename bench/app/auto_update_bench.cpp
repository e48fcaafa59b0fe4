// An automatic update (/A) of four controllers with 512 KB flashes on a simulated
// machine (instant flash timing), run as a process: its CPU time and peak memory,
// beside the fixed pacing the run waits out on purpose.
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "image/image_builder.h"
#include "settings/ini.h"
#include "tests/process/tool_run.h"

int main() {
    std::string machine = R"({ "controllers": [)";
    const char* parts[] = {"MX25L4006E", "W25X40CL", "EN25F40", "GD25Q40B"};
    for (int i = 0; i < 4; ++i) {
        machine += std::string(i ? "," : "") + R"({ "bus": )" + std::to_string(i + 1) +
                   R"(, "device": 0, "function": 0, "device_id": "0x0742", "flash": { "part": ")" +
                   parts[i] + R"(", "contents": "flash)" + std::to_string(i) +
                   R"(.bin", "timing": "instant" } })";
    }
    machine += "] }";
    zeq::test::ToolFolder folder(machine);

    zeq::image::ImageParts image_parts;
    image_parts.option_rom = zeq::image::MakeOptionRom(1, 0x07, 0x10000);
    image_parts.firmware = zeq::image::Bytes(0x6D000, 0xA5);  // the image fills most of the chip
    image_parts.firmware_version =
        zeq::image::FirmwareVersionBytes{0x13, 0x01, 0x15, 0x00, 0x02, 0x07};
    const auto image = zeq::image::BuildImage(image_parts);
    folder.Write("firmware.rom", std::string(image.begin(), image.end()));
    zeq::CIni ini;
    ini.ver = 24;
    ini.fw_update_enable = 1;
    ini.update_rom = 1;
    ini.savelog_enable = 1;
    if (!ini.SaveIni(folder.file("742XRTORVELIN.ini"))) return 1;

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = folder.Start({"/A", "/S"}, "");
    int status = 0;
    rusage usage{};
    if (pid <= 0 || ::wait4(pid, &status, 0, &usage) != pid) return 1;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;

    // Waits the run makes on purpose: four worker starts 100 ms apart and 500 ms after
    // each controller (inside the lock); the 300 ms polls of the job overlap these. The
    // closing pause (3.5 s) belongs to a window, and /S shows none.
    const double pacing = 4 * 0.1 + 4 * 0.5;
    std::printf("/A on 4 controllers x 512 KB (image %zu bytes), exit status %d\n", image.size(),
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::printf("  CPU time      %6.3f s   (goal: under 2 s for the four updates)\n", cpu);
    std::printf("  peak memory   %6.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("  wall time     %6.3f s   of which fixed pacing %.1f s\n", wall, pacing);
    return 0;
}
