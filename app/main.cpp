// 742XRTORVELIN: the firmware maintenance tool's entry point.
#include <cstdio>

#include "app/command_line.h"
#include "app/main_dialog.h"
#include "ui/headless/headless_front_end.h"

int main(int argc, char** argv) {
    // Answered before start-up: asking for help never ends another running copy.
    if (const zeq::InfoRequest request = zeq::FindInfoRequest(argc, argv); request != zeq::InfoRequest::kNone) {
        std::fputs(zeq::InfoRequestText(request).c_str(), stdout);
        return 0;
    }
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
