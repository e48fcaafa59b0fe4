// The progress line on a terminal: rewritten in place with the step and its
// percentage, ended when the controller's operation ends; nothing at all when
// standard error is no terminal (or the run is silent).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/console_progress.h"

namespace zeq {
namespace {

std::string Written(bool shown, void (*play)(ConsoleProgress&)) {
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    ConsoleProgress progress(out, shown);
    play(progress);
    std::rewind(out);
    std::string text;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) text += static_cast<char>(c);
    std::fclose(out);
    return text;
}

void TwoControllers(ConsoleProgress& p) {
    p.StepProgress(0, FlashStep::kErase, 0, 1);
    p.StepProgress(0, FlashStep::kErase, 1, 1);
    p.StepProgress(0, FlashStep::kBlankCheck, 0, 26624);
    p.StepProgress(0, FlashStep::kProgram, 11182, 26624);
    p.StepProgress(0, FlashStep::kVerify, 26624, 26624);
    p.OperationEnded(0);
    p.OperationEnded(0);  // nothing open: nothing more
    p.StepProgress(1, FlashStep::kVerify, 0, 100);
    p.OperationEnded(1);
    p.OperationEnded(3);  // an operation that reported no step leaves no line
}

TEST(ConsoleProgress, OnATerminalOneLineAControllerRewrittenInPlace) {
    EXPECT_EQ(Written(true, TwoControllers),
              "\rdev 0: erase         0%"
              "\rdev 0: erase       100%"
              "\rdev 0: blank check   0%"
              "\rdev 0: program      41%"
              "\rdev 0: verify      100%\n"
              "\rdev 1: verify        0%\n");
}

TEST(ConsoleProgress, NotATerminalNothingIsWritten) { EXPECT_EQ(Written(false, TwoControllers), ""); }

TEST(ConsoleProgress, AnotherControllersLineNeverOverwritesAnOpenOne) {
    EXPECT_EQ(Written(true,
                      [](ConsoleProgress& p) {
                          p.StepProgress(0, FlashStep::kProgram, 0, 10);
                          p.StepProgress(1, FlashStep::kErase, 0, 1);
                          p.OperationEnded(0);  // not the open line
                          p.OperationEnded(1);
                      }),
              "\rdev 0: program       0%\n\rdev 1: erase         0%\n");
}

}  // namespace
}  // namespace zeq
