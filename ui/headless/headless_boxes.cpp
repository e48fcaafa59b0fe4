#include "ui/headless/headless_boxes.h"

namespace zeq {

void HeadlessBoxes::ShowOk(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

bool HeadlessBoxes::AskYesNo(std::string_view text) {
    ShowOk(text);
    return false;
}

}  // namespace zeq
