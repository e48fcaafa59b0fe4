#include "ops/link_mode_setting.h"

#include <algorithm>
#include <string>

#include "common/string_printf.h"
#include "common/trace.h"
#include "ops/operation_messages.h"

namespace zeq {
namespace {

// The pause between switching a controller's test settings off and setting the new ones.
constexpr uint32_t kSetModePauseMs = 10;

}  // namespace

void SetLinkMode(const ControllerAccess& access, const LinkModeChoice& choice,
                 MessageArea& messages, MessageText& text, std::stop_token stop) {
    text.SetMessageText(std::string(kMessageAreaTitle) + "\r\n");
    const int count = std::min<int>(access.utility.controller_count(), kMaxControllers);
    if (count == 0) {
        text.AppendMessageText(kMsgSetModeNoController);
        return;
    }
    // Computed as bytes, as the lists store them: no selection (255) becomes 0.
    const auto generation = static_cast<uint8_t>(choice.generation_index + 1);
    const auto mode = static_cast<uint8_t>(choice.mode_index + 1);
    std::string begin =
        StringPrintf(kMsgSetModeBeginFormat, choice.port, choice.generation_index + 1);
    begin += choice.mode_index < kSetModeNames.size() ? kSetModeNames[choice.mode_index]
                                                      : kMsgSetModeUnknownMode;
    messages.AddMessage(begin);

    // The routines would refuse these only after switching the first controller's test
    // settings off and selecting its port; refused here, no register changes.
    const bool valid = generation >= 1 && generation <= kSataGenNames.size() && mode >= 1 &&
                       mode <= kSetModeNames.size();
    const SpiContext context{&access.io, &access.clock, stop, access.console};
    int slot = 0;
    for (; slot < count; ++slot) {
        const ControllerRecord& controller = access.utility.record(slot);
        if (valid) {
            if (const Status rc = access.spi.SetModeTestDisable(context, controller);
                rc != kStatusOk) {
                messages.AddMessage(StringPrintf(kMsgSetModeDisableFailFormat, slot, rc));
                break;
            }
            access.clock.hardware_pause_ms(kSetModePauseMs);
        }
        const Status rc =
            valid ? access.spi.SetModeTest(context, controller, choice.port, generation, mode)
                  : kStatusInvalid;
        if (rc != kStatusOk) {
            messages.AddMessage(StringPrintf(kMsgSetModeFailFormat, slot, rc));
            break;
        }
        messages.AddMessage(StringPrintf(kMsgSetModeSuccessFormat, choice.port, slot));
    }
    if (choice.port == 1) {
        TraceLine(kTraceSetModePort1, "CMy742BTORVELINDlg::OnBnClickedButtonSetmodePort1", __LINE__,
                  slot);
    }
}

}  // namespace zeq
