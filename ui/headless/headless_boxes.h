// Message boxes without a display: the text goes to standard error as a console line
// (LF line ends, ended by one), and the box is answered at once (OK; a Yes/No
// question with No).
#pragma once

#include <cstdio>

#include "common/dialog_sinks.h"

namespace zeq {

class HeadlessBoxes final : public MessageBoxes {
  public:
    explicit HeadlessBoxes(std::FILE* out = stderr) : out_(out) {}
    void ShowOk(std::string_view text) override;
    bool AskYesNo(std::string_view text) override;

  private:
    std::FILE* out_;
};

}  // namespace zeq
