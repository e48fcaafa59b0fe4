// Closing the window: at once when nothing runs; while work on the controllers goes on
// only after asking, and only once that work has ended.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/main_dialog.h"
#include "common/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace zeq {
namespace {

class AnsweringFrontEnd final : public ui::FrontEnd {
  public:
    explicit AnsweringFrontEnd(bool yes) : yes_(yes) {}
    void ShowMessage(std::string_view, std::stop_token) override {}
    bool AskQuestion(std::string_view text, std::stop_token) override {
        std::fprintf(stderr, "asked: %.*s\n", static_cast<int>(text.size()), text.data());
        return yes_;
    }
    bool EnterSerialNumber(const ui::SerialEntryRequest&, std::string&) override { return false; }
    ui::UnlockLevels RunLogin() override { return {}; }
    std::optional<std::string> ChooseFile(const ui::FileRequest&) override { return std::nullopt; }
    void Attach(ui::DialogModel&, bool) override {}
    void RunEventLoop(bool, std::function<void()>) override {}

  private:
    bool yes_;
};

class CloseRequest : public testing::Test {
  protected:
    test::TempDir dir_;
    ProgramObjects program_{dir_.path()};
    FakeClock clock_;
};

TEST_F(CloseRequest, EndsAtOnceWhenNothingRuns) {
    AnsweringFrontEnd front_end(true);
    CMy742BTORVELINDlg dialog(program_, front_end, clock_);
    EXPECT_EXIT(dialog.RequestClose(), testing::ExitedWithCode(0), "^$");
}

TEST_F(CloseRequest, WhileWorkGoesOnAsksAndEndsOnlyOnceTheWorkHasEnded) {
    EXPECT_EXIT(
        {
            AnsweringFrontEnd front_end(true);
            CMy742BTORVELINDlg dialog(program_, front_end, clock_);
            dialog.model().BeginWork();  // the start-up scan
            dialog.RequestClose();
            std::fprintf(stderr, "still running\n");
            dialog.SetStartupControlsEnabled(true);  // the scan ends
            std::fprintf(stderr, "not reached\n");
        },
        testing::ExitedWithCode(0),
        "^asked: The controllers are still being worked on.*\nstill running\n$");
}

TEST_F(CloseRequest, AnsweredNoTheDialogStays) {
    AnsweringFrontEnd front_end(false);
    CMy742BTORVELINDlg dialog(program_, front_end, clock_);
    dialog.model().BeginWork();
    testing::internal::CaptureStderr();
    dialog.RequestClose();
    dialog.SetStartupControlsEnabled(true);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("asked: "), std::string::npos);
    EXPECT_FALSE(dialog.model().Busy());
}

}  // namespace
}  // namespace zeq
