// The face of the program: what the production dialog needs from a window system, or
// from its absence. main() chooses one (the Qt windows, or the headless face when no
// display can be opened) and the program talks only to this interface; the dialog's
// behaviour itself is the DialogModel's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "common/dialog_sinks.h"
#include "ui/model/file_request.h"
#include "ui/model/login_rule.h"
#include "ui/model/serial_entry_rule.h"

namespace zeq::ui {

class DialogModel;

// One serial-number entry, asked for by the update of one controller.
struct SerialEntryRequest {
    int slot = -1;           // the controller being updated; -1 when the caller does not say
    int32_t sn_numbers = 0;  // characters Enter needs (0: at least 12), see SerialEntryComplete
    std::stop_token stop;    // the entry gives up, as if cancelled, when this is requested
    // Where the controller sits on the PCI bus (-1: not known), shown with its slot so
    // that the operator scans the label of the right board.
    int bus = -1;
    int device = -1;
    int function = -1;

    SerialEntryBoard board() const { return {slot, bus, device, function}; }
};

class FrontEnd : public MessageBoxes {
  public:
    // Modal message boxes, callable from any thread; they return once answered, or at
    // once when `stop` is requested (then a question counts as answered No).
    virtual void ShowMessage(std::string_view text, std::stop_token stop) = 0;
    virtual bool AskQuestion(std::string_view text, std::stop_token stop) = 0;
    // An error box: its caption ("Error") and the platform's error icon. Without a
    // window the caption leads the line: "Error: Can't Find Firmware file !".
    virtual void ShowErrorMessage(std::string_view text, std::string_view caption,
                                  std::stop_token stop) {
        ShowMessage(std::string(caption) + ": " + std::string(text), std::move(stop));
    }
    void ShowOk(std::string_view text) final { ShowMessage(text, {}); }
    void ShowOkUnlessStopped(std::string_view text, std::stop_token stop) final {
        ShowMessage(text, std::move(stop));
    }
    bool AskYesNo(std::string_view text) final { return AskQuestion(text, {}); }
    // A question whose default answer (Enter, a scanner's line end) is No: asked before
    // something the operator must mean, such as writing a file without an image header.
    // A face without a default button (headless, which answers No) need not override it.
    // Answered No at once when `stop` is requested.
    virtual bool AskQuestionDefaultNo(std::string_view text, std::stop_token stop) {
        return AskQuestion(text, std::move(stop));
    }

    // The serial-number window, from any thread: true with the accepted entry in
    // `serial`; false on Cancel, at the end of input, or on a stop request. The entry
    // box follows FilterSerialEntry and Enter follows SerialEntryComplete.
    virtual bool EnterSerialNumber(const SerialEntryRequest& request, std::string& serial) = 0;

    // The login window (dialog thread): the levels the typed password grants, checked
    // with CheckPassword; nothing for a wrong or empty password or Cancel.
    virtual UnlockLevels RunLogin() = 0;

    // A file chooser (dialog thread): the chosen path, or nothing on Cancel.
    virtual std::optional<std::string> ChooseFile(const FileRequest& request) = 0;

    // Hands over the dialog to draw, once, before any work starts. The face listens to
    // the model's change notices and forwards the operator's input to it (clicks, edits,
    // list choices, and the Space key to DialogModel::PressSpace). `silent` (/S): the
    // production dialog is never shown, nor is its message area echoed anywhere; that
    // is all /S changes in a face. Message boxes and the serial-number entry work as
    // without it (the run itself leaves out the boxes a silent run does without).
    virtual void Attach(DialogModel& model, bool silent) = 0;
    // Whether the message area's lines already go to standard error (headless and not
    // silent), so that a line meant for both is written there only once.
    virtual bool EchoesMessageArea() const { return false; }

    // Runs the dialog until the program ends. `on_close` is the window's close box and
    // its Cancel command; when it returns, the dialog stays open. Returns only when
    // `needs_operator` and no operator can be reached (headless): the caller then ends
    // the program with a failure. Without `needs_operator` (an automatic run, or /S) the
    // program is ended by its run, or from outside.
    virtual void RunEventLoop(bool needs_operator, std::function<void()> on_close) = 0;

    // True once a window shows the dialog to an operator (from any thread). Only then does
    // the end of a run pause, so that the result can be seen before the window goes; a
    // console outlives the process and keeps its lines, so a run without one ends at once.
    virtual bool ShowsWindow() const { return false; }
};

}  // namespace zeq::ui
