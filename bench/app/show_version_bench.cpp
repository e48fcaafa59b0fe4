// /D on a copy of the demo machine (four controllers, four flash parts, the demo's
// settings), run as a process: the wall time from start to exit of each run. The
// goal is under 0.3 s: the listing reads each flash once, and a console run ends as
// soon as it has printed.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/process/tool_run.h"
#include "tests/support/temp_dir.h"

int main() {
    const std::string demo = ZEQ_DEMO_DIR;
    zeq::test::ToolFolder folder(zeq::test::ReadFileBytes(demo + "/machine/machine.json"));
    folder.Write("742XRTORVELIN.ini", zeq::test::ReadFileBytes(demo + "/742XRTORVELIN.ini"));

    constexpr int kRuns = 7;
    std::vector<double> walls, cpus;
    int exit_status = -1;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = folder.Start({"/D"}, "");
        int status = 0;
        rusage usage{};
        if (pid <= 0 || ::wait4(pid, &status, 0, &usage) != pid) return 1;
        walls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpus.push_back(static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
        exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string listing = zeq::test::ReadFileBytes(folder.file(".stdout"));
    size_t controllers = 0;
    for (size_t at = listing.find("Target Host["); at != std::string::npos; at = listing.find("Target Host[", at + 1)) {
        ++controllers;
    }

    std::printf("/D on the demo machine (%zu controllers listed), exit status %d, %d runs\n", controllers,
                exit_status, kRuns);
    std::printf("  first run     %6.3f s wall  (creates the machine's flash files)\n", walls.front());
    // The later runs, sorted by wall time (CPU time beside, for a busy machine).
    std::vector<size_t> order(kRuns - 1);
    for (size_t k = 0; k < order.size(); ++k) order[k] = k + 1;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return walls[a] < walls[b]; });
    const char* names[] = {"fastest", "median", "slowest"};
    const size_t picks[] = {order.front(), order[order.size() / 2], order.back()};
    for (int k = 0; k < 3; ++k) {
        std::printf("  %-12s  %6.3f s wall  %6.3f s CPU%s\n", names[k], walls[picks[k]], cpus[picks[k]],
                    k == 1 ? "   (goal: under 0.3 s wall)" : "");
    }
    return exit_status == 0 ? 0 : 1;
}
