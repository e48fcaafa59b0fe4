// The face of a run without a display: message boxes go to standard error and are
// answered at once (OK, or No), the message area's lines are echoed there too (unless
// silent), a serial number is read from standard input, and nobody can log in or
// choose a file.
#pragma once

#include <cstdio>

#include "ui/headless/headless_boxes.h"
#include "ui/model/front_end.h"

namespace zeq {

class HeadlessFrontEnd final : public ui::FrontEnd {
  public:
    explicit HeadlessFrontEnd(std::FILE* in = stdin, std::FILE* out = stderr)
        : in_(in), out_(out), boxes_(out) {}

    void ShowMessage(std::string_view text, std::stop_token stop) override;
    bool AskQuestion(std::string_view text, std::stop_token stop) override;
    bool EnterSerialNumber(const ui::SerialEntryRequest& request, std::string& serial) override;
    ui::UnlockLevels RunLogin() override { return {}; }
    std::optional<std::string> ChooseFile(const ui::FileRequest&) override { return std::nullopt; }
    void Attach(ui::DialogModel& model, bool silent) override;
    bool EchoesMessageArea() const override { return echoes_; }
    // The production dialog cannot be shown: a run that needs an operator says so and
    // returns; any other waits until its run (or a signal) ends the program.
    void RunEventLoop(bool needs_operator, std::function<void()> on_close) override;
    bool ShowsWindow() const override { return false; }

  private:
    std::FILE* in_;
    std::FILE* out_;
    HeadlessBoxes boxes_;
    bool echoes_ = false;
};

}  // namespace zeq
