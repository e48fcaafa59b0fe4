#include "ui/headless/headless_front_end.h"

#include <unistd.h>

#include "common/console_text.h"
#include "ui/headless/display_probe.h"
#include "ui/headless/serial_number_entry.h"
#include "ui/model/dialog_model.h"

namespace zeq {
namespace {

constexpr const char* kNoOperatorText =
    "742xRTORVELIN: no display: this run would wait for an operator in the production dialog, "
    "which cannot be shown here";
// The same with a display present but windows turned off: no display is missing.
constexpr const char* kNoOperatorHeadlessRequestedText =
    "742xRTORVELIN: ZEQ_HEADLESS=1: this run would wait for an operator in the production dialog, "
    "which is not shown without windows";

}  // namespace

void HeadlessFrontEnd::ShowMessage(std::string_view text, std::stop_token) {
    boxes_.ShowOk(text);
}

bool HeadlessFrontEnd::AskQuestion(std::string_view text, std::stop_token) {
    return boxes_.AskYesNo(text);
}

bool HeadlessFrontEnd::EnterSerialNumber(const ui::SerialEntryRequest& request,
                                         std::string& serial) {
    // Read through the descriptor (polled with the stop request), never through stdio.
    // The prompt goes where the message boxes go.
    return ReadSerialNumberLines(::fileno(in_), request.sn_numbers, serial, request.stop, out_,
                                 SerialEntryPrompt(request.board(), request.sn_numbers));
}

// The notices arrive one at a time, in the order the lines were added.
void HeadlessFrontEnd::Attach(ui::DialogModel& model, bool silent) {
    echoes_ = !silent;
    if (silent) return;
    model.SetChangeListener([out = out_](const ui::ModelChange& change) {
        if (change.control != ui::id::kMessageArea || change.kind != ui::ChangeKind::kAppend)
            return;
        WriteConsoleLine(out, change.text);
    });
}

void HeadlessFrontEnd::RunEventLoop(bool needs_operator, std::function<void()>) {
    if (!needs_operator) {
        for (;;) ::pause();
    }
    std::fprintf(out_, "%s\n",
                 HeadlessRequested() ? kNoOperatorHeadlessRequestedText : kNoOperatorText);
}

}  // namespace zeq
