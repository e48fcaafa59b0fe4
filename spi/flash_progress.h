// How far a composite flash operation (erase-and-verify, update, compare) has come:
// the step it runs and the part of that step done, for a view that shows it while
// the work goes on. Reported on the worker's thread that runs the operation.
#pragma once

#include <cstdint>
#include <string_view>

namespace zeq {

enum class FlashStep : uint8_t { kErase, kBlankCheck, kProgram, kVerify };

// "erase", "blank check", "program", "verify".
std::string_view FlashStepName(FlashStep step);

class FlashProgress {
  public:
    // `done` of `total` units of `step` on the controller in `slot`: bytes for the
    // reading and programming steps; a chip erase, which the chip does on its own,
    // counts 0 of 1 when its command goes out and 1 of 1 when the chip is ready. Each
    // step starts at 0 and ends at `total` when it completes; a failed or stopped step
    // ends early. A retry starts the steps again.
    virtual void StepProgress(int slot, FlashStep step, uint32_t done, uint32_t total) = 0;
    // The composite operation on `slot` has returned, whatever its result.
    virtual void OperationEnded(int slot) = 0;

  protected:
    ~FlashProgress() = default;
};

// Where a slot's operations report to: nobody when `sink` is null.
struct FlashProgressTarget {
    FlashProgress* sink = nullptr;
    int slot = -1;
};

// One step's reports: its start, then each change of the whole percentage, so that a
// step of any length costs at most about a hundred reports.
class StepMeter {
  public:
    StepMeter(const FlashProgressTarget& target, FlashStep step, uint32_t total);
    void Advance(uint64_t done);

  private:
    FlashProgressTarget target_;
    FlashStep step_;
    uint32_t total_;
    uint32_t percent_ = 0;
};

// Says that the operation on the target's slot has returned when it goes out of scope.
class OperationProgressEnd {
  public:
    explicit OperationProgressEnd(const FlashProgressTarget& target) : target_(target) {}
    ~OperationProgressEnd() {
        if (target_.sink != nullptr) target_.sink->OperationEnded(target_.slot);
    }
    OperationProgressEnd(const OperationProgressEnd&) = delete;
    OperationProgressEnd& operator=(const OperationProgressEnd&) = delete;

  private:
    FlashProgressTarget target_;
};

}  // namespace zeq
