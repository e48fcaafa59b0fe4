// 742XRTORVELIN: the firmware maintenance tool's entry point.
#include "app/command_line.h"
#include "app/console.h"
#include "app/main_dialog.h"
#include "ui/headless/headless_front_end.h"

int main(int argc, char** argv) {
    zeq::IgnoreBrokenPipes();
    const std::string command_text = zeq::CommandTextFromArguments(argc, argv);
    // Created before the dialog and alive until the process ends (it ends through
    // _exit, from whichever thread finishes the run).
    static zeq::ProgramObjects program;
    // The windows come with the Qt face; until then every run is headless.
    static zeq::HeadlessFrontEnd front_end;
    static zeq::CMy742BTORVELINDlg dialog(program, front_end);
    dialog.OnInitDialog(command_text);
    dialog.Run();
}
