// A front end that answers nothing and shows nothing: for tests of the program side
// that need a face but no operator. `window` says whether it stands for a face that
// shows a window (the closing pause belongs to one).
#pragma once

#include "ui/model/front_end.h"

namespace zeq::test {

class SilentFrontEnd final : public ui::FrontEnd {
  public:
    explicit SilentFrontEnd(bool window = false) : window_(window) {}
    void ShowMessage(std::string_view, std::stop_token) override {}
    bool AskQuestion(std::string_view, std::stop_token) override { return false; }
    bool EnterSerialNumber(const ui::SerialEntryRequest&, std::string&) override { return false; }
    ui::UnlockLevels RunLogin() override { return {}; }
    std::optional<std::string> ChooseFile(const ui::FileRequest&) override { return std::nullopt; }
    void Attach(ui::DialogModel&, bool) override {}
    void RunEventLoop(bool, std::function<void()>) override {}
    bool ShowsWindow() const override { return window_; }

  private:
    bool window_;
};

}  // namespace zeq::test
