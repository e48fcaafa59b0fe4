// The program's face with a display: the production window, the login and
// serial-number windows, message boxes and file windows, all on the GUI thread (the
// main thread, which made the QApplication). Workers reach them through the invoker.
// Silent (/S): the production window is never shown; everything else is as without it.
#pragma once

#include <atomic>
#include <memory>

#include "ui/model/front_end.h"
#include "ui/qt/gui_invoker.h"
#include "ui/qt/message_boxes.h"

namespace zeq::ui::qt {

class ProductionWindow;

class QtFrontEnd final : public FrontEnd {
  public:
    // After the QApplication, on its thread.
    QtFrontEnd();
    ~QtFrontEnd() override;

    void ShowMessage(std::string_view text, std::stop_token stop) override;
    bool AskQuestion(std::string_view text, std::stop_token stop) override;
    bool AskQuestionDefaultNo(std::string_view text, std::stop_token stop) override {
        return boxes_.AskYesNoDefaultNo(text, std::move(stop));
    }
    void ShowErrorMessage(std::string_view text, std::string_view caption,
                          std::stop_token stop) override;
    bool EnterSerialNumber(const SerialEntryRequest& request, std::string& serial) override;
    UnlockLevels RunLogin() override;
    std::optional<std::string> ChooseFile(const FileRequest& request) override;
    void Attach(DialogModel& model, bool silent) override;
    void RunEventLoop(bool needs_operator, std::function<void()> on_close) override;
    bool ShowsWindow() const override { return window_shown_.load(); }

    ProductionWindow* Window() const { return window_.get(); }

  private:
    GuiInvoker invoker_;
    QtMessageBoxes boxes_;
    std::unique_ptr<ProductionWindow> window_;
    bool show_window_ = true;
    std::atomic<bool> window_shown_{false};
};

}  // namespace zeq::ui::qt
