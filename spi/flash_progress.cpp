#include "spi/flash_progress.h"

#include <algorithm>

namespace zeq {

std::string_view FlashStepName(FlashStep step) {
    switch (step) {
        case FlashStep::kErase:
            return "erase";
        case FlashStep::kBlankCheck:
            return "blank check";
        case FlashStep::kProgram:
            return "program";
        case FlashStep::kVerify:
            return "verify";
    }
    return "?";
}

StepMeter::StepMeter(const FlashProgressTarget& target, FlashStep step, uint32_t total)
    : target_(target), step_(step), total_(total) {
    if (target_.sink != nullptr) target_.sink->StepProgress(target_.slot, step_, 0, total_);
}

void StepMeter::Advance(uint64_t done) {
    if (target_.sink == nullptr || total_ == 0) return;
    const auto clamped = static_cast<uint32_t>(std::min<uint64_t>(done, total_));
    const auto percent = static_cast<uint32_t>(uint64_t{clamped} * 100 / total_);
    if (percent == percent_) return;
    percent_ = percent;
    target_.sink->StepProgress(target_.slot, step_, clamped, total_);
}

}  // namespace zeq
