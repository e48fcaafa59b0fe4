// 742XRTORVELIN: the firmware maintenance tool's entry point.
#include <cstdio>
#include <exception>

#include "app/command_line.h"
#include "app/console.h"
#include "app/main_dialog.h"
#include "app/out_of_resources.h"
#include "app/startup_signal_target.h"
#include "ui/headless/display_probe.h"
#include "ui/headless/headless_front_end.h"

#ifdef ZEQ_WITH_QT
#include <QApplication>

#include "ui/qt/qt_front_end.h"
#endif

namespace {

// The windows where a display can be opened; otherwise (or with ZEQ_HEADLESS=1) the
// headless face. Decided before the toolkit starts: it ends the process when its
// display fails, and a missing or broken display must never end the program.
zeq::ui::FrontEnd& ChooseFrontEnd(int& argc, char** argv, zeq::ProgramObjects& program) {
    // Its boxes and the message area's lines go through the program's console writer.
    static zeq::HeadlessFrontEnd headless(stdin, program.err());
#ifdef ZEQ_WITH_QT
    zeq::DisplayProbe probe;
    if (probe.headless()) {
        if (probe.display_unusable()) std::fprintf(stderr, "%s\n", zeq::kDisplayUnusableText);
        return headless;
    }
    program.runtime_dir.Prepare();
    static QApplication application(argc, argv);
    // The toolkit holds its own connection now: the X server no longer resets when
    // the probe's goes.
    probe.Release();
    static zeq::ui::qt::QtFrontEnd windows;
    return windows;
#else
    (void)argc;
    (void)argv;
    (void)program;
    return headless;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: every thread inherits the blocked signals, and only the
    // signal thread receives them.
    zeq::DeferredSignals::BlockInCallingThread();
    // Until the program objects exist, there is no runtime folder to remove.
    std::set_terminate([] { zeq::EndOnUncaughtException(std::current_exception(), nullptr); });
    try {
        // Answered before start-up: asking for help never ends another running copy.
        if (const zeq::InfoRequest request = zeq::FindInfoRequest(argc, argv);
            request != zeq::InfoRequest::kNone) {
            std::fputs(zeq::InfoRequestText(request).c_str(), stdout);
            return 0;
        }
        const std::string command_text = zeq::CommandTextFromArguments(argc, argv);
        // Created before the dialog and alive until the process ends (it ends through
        // _exit, from whichever thread finishes the run).
        static zeq::ProgramObjects program;
        // From here an exception that reaches the top of any thread (a thread or memory
        // that cannot be had) ends the program with one line, and its folder goes too.
        std::set_terminate(
            [] { zeq::EndOnUncaughtException(std::current_exception(), &program.runtime_dir); });
        static int toolkit_argc = 1;  // the options are the tool's, not the toolkit's
        zeq::ui::FrontEnd& front_end = ChooseFrontEnd(toolkit_argc, argv, program);
        static zeq::CMy742BTORVELINDlg dialog(program, front_end, zeq::MachineClock());
        // Signals are taken from here on; the dialog takes them once it is whole.
        static zeq::StartupSignalTarget startup_target(program);
        program.deferred_signals.Start(program.write_gate, startup_target);
        dialog.OnInitDialog(command_text);
        dialog.Run();
    } catch (...) {
        std::terminate();  // the handler set above says why and ends the program
    }
}
