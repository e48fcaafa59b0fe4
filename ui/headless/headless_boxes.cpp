/*
 * Prints each message box's text to the console and answers every question No.
 */
#include "ui/headless/headless_boxes.h"

#include "common/console_text.h"

namespace zeq {

void HeadlessBoxes::ShowOk(std::string_view text) {
    WriteConsoleLine(out_, text);
}

bool HeadlessBoxes::AskYesNo(std::string_view text) {
    ShowOk(text);
    return false;
}

}  // namespace zeq
