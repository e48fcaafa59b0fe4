// Modal message boxes over the GUI invoker: callable from any thread, blocking until
// the operator answers. A box asked with a stop token closes when the stop comes and
// counts as unanswered (OK; No for a question).
#pragma once

#include <QPointer>
#include <QWidget>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/dialog_sinks.h"
#include "ui/qt/gui_invoker.h"

namespace zeq::ui::qt {

class QtMessageBoxes final : public MessageBoxes {
  public:
    // `caption` is the boxes' title (the program's name); `owner` may be null.
    QtMessageBoxes(GuiInvoker& invoker, std::string caption, QWidget* owner = nullptr);

    void SetOwner(QWidget* owner);

    void ShowOk(std::string_view text) override { ShowOk(text, {}); }
    bool AskYesNo(std::string_view text) override { return AskYesNo(text, {}); }
    void ShowOk(std::string_view text, std::stop_token stop);
    bool AskYesNo(std::string_view text, std::stop_token stop);
    // The same question with No as its default button.
    bool AskYesNoDefaultNo(std::string_view text, std::stop_token stop);
    // An OK box with its own caption and the error icon.
    void ShowError(std::string_view text, std::string_view caption, std::stop_token stop);

  private:
    GuiInvoker& invoker_;
    const std::string caption_;
    QPointer<QWidget> owner_;  // read on the GUI thread only
};

}  // namespace zeq::ui::qt
