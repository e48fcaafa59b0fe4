// Lines appended to the message area from a worker thread while the production window
// is shown (offscreen): the GUI thread's CPU time per line for growing line counts
// (it should stay flat: a line costs the same however long the text is), and the
// longest gap between two ticks of a 10 ms GUI timer (how long the window froze).
// Also the wall time until every line is shown and the CPU time of all threads.
// "flood": the worker appends as fast as it can; "paced": 20 lines per millisecond,
// about what a run of four controllers writes at its busiest.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "settings/ini.h"
#include "ui/model/dialog_model.h"
#include "ui/qt/log_view.h"
#include "ui/qt/production_window.h"

namespace {

double CpuMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}
double ThreadCpuMs() {
    return CpuMs(CLOCK_THREAD_CPUTIME_ID);
}
double ProcessCpuMs() {
    return CpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

struct Figures {
    double gui_cpu_ms;
    double worker_ms;
    double wall_ms;         // until every line is on the screen
    double process_cpu_ms;  // both threads, over the same time
    qint64 longest_gap_ms;
};

Figures Run(int lines, bool paced) {
    zeq::CIni settings;
    zeq::ui::DialogModel model(settings, {});
    model.InitialiseControls();
    zeq::ui::qt::ProductionWindow window(model);
    window.show();
    QCoreApplication::processEvents();
    auto* messages = static_cast<zeq::ui::qt::LogView*>(window.Control(zeq::ui::id::kMessageArea));

    QElapsedTimer clock;
    clock.start();
    qint64 last_tick = 0;
    qint64 longest_gap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest_gap = std::max(longest_gap, now - last_tick);
        last_tick = now;
    });

    const double cpu_before = ThreadCpuMs();
    const double process_cpu_before = ProcessCpuMs();
    const qint64 wall_start = clock.nsecsElapsed();
    std::atomic<double> worker_ms{0};
    ticker.start();
    last_tick = clock.elapsed();
    std::thread worker([&] {
        QElapsedTimer spent;
        spent.start();
        for (int i = 0; i < lines; ++i) {
            if (paced && i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            model.AddMessage("Device " + std::to_string(i % 4) + ": program page " +
                             std::to_string(i) + " of the firmware image ...PASS!!!");
        }
        worker_ms = static_cast<double>(spent.nsecsElapsed()) / 1e6;
    });
    // Until every line is on the screen; bounded in case something is lost.
    while (messages->blockCount() < lines + 1 && clock.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    worker.join();
    const double gui_cpu = ThreadCpuMs() - cpu_before;
    const double process_cpu = ProcessCpuMs() - process_cpu_before;
    const double wall = static_cast<double>(clock.nsecsElapsed() - wall_start) / 1e6;
    // A few more ticks, so a freeze at the very end is measured too.
    const qint64 settle = clock.elapsed() + 50;
    while (clock.elapsed() < settle)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ticker.stop();
    if (messages->blockCount() != lines + 1)
        std::printf("  (not all lines arrived: %d)\n", messages->blockCount());
    return Figures{gui_cpu, worker_ms.load(), wall, process_cpu, longest_gap};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf(
        "mode    lines   GUI CPU ms   GUI CPU us/line   worker ms   wall ms   CPU ms (all threads)"
        "   longest tick gap ms (goal < 50)\n");
    for (bool paced : {false, true}) {
        for (int lines : {2500, 5000, 10000, 20000}) {
            const Figures f = Run(lines, paced);
            std::printf("%-6s  %5d   %10.1f   %15.2f   %9.1f   %7.1f   %20.1f   %d\n",
                        paced ? "paced" : "flood", lines, f.gui_cpu_ms,
                        1000.0 * f.gui_cpu_ms / lines, f.worker_ms, f.wall_ms, f.process_cpu_ms,
                        static_cast<int>(f.longest_gap_ms));
        }
    }
    return 0;
}
