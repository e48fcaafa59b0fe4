// The steps the composite flash operations report while they run: in their order,
// each from 0 up to its whole with rising figures, retried steps again from 0, and
// the end of the operation whatever its result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/spi/spi_rig.h"

namespace zeq {
namespace {

using Bytes = std::vector<uint8_t>;

struct Report {
    int slot;
    FlashStep step;
    uint32_t done, total;
};

class RecordingProgress final : public FlashProgress {
  public:
    void StepProgress(int slot, FlashStep step, uint32_t done, uint32_t total) override {
        reports.push_back({slot, step, done, total});
        events += "|" + std::string(FlashStepName(step));
    }
    void OperationEnded(int slot) override {
        ended_slots.push_back(slot);
        events += "|end";
    }

    // The steps in the order they began: a new entry whenever the step changes or
    // starts again from 0.
    std::vector<FlashStep> Steps() const {
        std::vector<FlashStep> steps;
        for (size_t k = 0; k < reports.size(); ++k) {
            if (k == 0 || reports[k].step != reports[k - 1].step || reports[k].done == 0) {
                steps.push_back(reports[k].step);
            }
        }
        return steps;
    }

    std::vector<Report> reports;
    std::vector<int> ended_slots;
    std::string events;
};

// Each run of a step starts at 0, rises strictly, never passes its total, reports
// each whole percentage at most once, and (when `complete`) ends at its total.
void ExpectRisingRuns(const std::vector<Report>& reports, bool complete = true) {
    for (size_t k = 0; k < reports.size(); ++k) {
        const Report& r = reports[k];
        EXPECT_EQ(r.slot, 2);
        EXPECT_LE(r.done, r.total);
        const bool starts_run = k == 0 || reports[k - 1].step != r.step || r.done == 0;
        if (starts_run) {
            EXPECT_EQ(r.done, 0u) << "report " << k;
            if (k > 0 && complete) {
                EXPECT_EQ(reports[k - 1].done, reports[k - 1].total) << "report " << k - 1;
            }
            continue;
        }
        const Report& before = reports[k - 1];
        EXPECT_GT(r.done, before.done) << "report " << k;
        EXPECT_GT(uint64_t{r.done} * 100 / r.total, uint64_t{before.done} * 100 / before.total)
            << "report " << k;
    }
    if (complete && !reports.empty()) {
        EXPECT_EQ(reports.back().done, reports.back().total);
    }
}

class FlashProgressTest : public testing::Test {
  protected:
    void SetUp() override {
        rig_.io.chip.memory.assign(0x8000, 0x00);
        ASSERT_EQ(rig_.Ready(), kStatusOk);
        rig_.flash.part.capacity_kb = 32;  // the fake chip's array
        rig_.context.progress = FlashProgressTarget{&progress_, 2};
    }
    static Bytes Pattern(size_t n) {
        Bytes bytes(n);
        for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(k * 13 + 1);
        return bytes;
    }
    test::SpiRig rig_;
    RecordingProgress progress_;
};

TEST_F(FlashProgressTest, AnUpdateReportsEraseBlankCheckProgramAndVerifyInOrderThenItsEnd) {
    const Bytes image = Pattern(20000);
    ASSERT_EQ(rig_.flash_ops.UpdateFlash(rig_.context, rig_.flash, image), kStatusOk);
    EXPECT_EQ(progress_.Steps(), (std::vector<FlashStep>{FlashStep::kErase, FlashStep::kBlankCheck,
                                                         FlashStep::kProgram, FlashStep::kVerify}));
    ExpectRisingRuns(progress_.reports);
    // A step of 20000 bytes is told at most once per whole percentage (and at its start).
    for (const FlashStep step : {FlashStep::kBlankCheck, FlashStep::kProgram, FlashStep::kVerify}) {
        size_t count = 0;
        for (const Report& r : progress_.reports) {
            if (r.step == step) {
                ++count;
                EXPECT_EQ(r.total, image.size());
            }
        }
        EXPECT_GE(count, 50u);
        EXPECT_LE(count, 101u);
    }
    // The chip erases on its own: under way, then done.
    EXPECT_EQ(progress_.reports[0].total, 1u);
    EXPECT_EQ(progress_.reports[1].done, 1u);
    EXPECT_EQ(progress_.ended_slots, std::vector<int>{2});
    EXPECT_TRUE(progress_.events.ends_with("|verify|end"));
}

TEST_F(FlashProgressTest, ARetriedUpdateStartsItsStepsAgainFromZero) {
    const Bytes image = Pattern(1024);
    rig_.io.chip.stuck_one[700] =
        static_cast<uint8_t>(~image[700]);  // never programs: three attempts
    EXPECT_EQ(rig_.flash_ops.UpdateFlash(rig_.context, rig_.flash, image), kStatusDifferent);
    std::vector<FlashStep> three_rounds;
    for (int k = 0; k < 3; ++k) {
        three_rounds.insert(three_rounds.end(), {FlashStep::kErase, FlashStep::kBlankCheck,
                                                 FlashStep::kProgram, FlashStep::kVerify});
    }
    EXPECT_EQ(progress_.Steps(), three_rounds);
    ExpectRisingRuns(progress_.reports);
    EXPECT_EQ(progress_.ended_slots, std::vector<int>{2});
}

TEST_F(FlashProgressTest, EraseAndVerifyChecksTheWholeChipAndCompareIsAVerify) {
    ASSERT_EQ(rig_.flash_ops.EraseAndVerify(rig_.context, rig_.flash), kStatusOk);
    EXPECT_EQ(progress_.Steps(),
              (std::vector<FlashStep>{FlashStep::kErase, FlashStep::kBlankCheck}));
    EXPECT_EQ(progress_.reports.back().total, 0x8000u);
    ExpectRisingRuns(progress_.reports);

    progress_ = RecordingProgress{};
    const Bytes image(0x3000, 0xFF);
    ASSERT_EQ(rig_.flash_ops.CompareFlash(rig_.context, rig_.flash, image, {}), kStatusOk);
    EXPECT_EQ(progress_.Steps(), std::vector<FlashStep>{FlashStep::kVerify});
    ExpectRisingRuns(progress_.reports);
    EXPECT_EQ(progress_.ended_slots, std::vector<int>{2});
}

TEST_F(FlashProgressTest, ABlankCheckFailureEndsTheStepEarlyAndTheOperationStillEnds) {
    rig_.io.chip.stuck_zero[0x10] = 0x01;  // never erases
    EXPECT_EQ(rig_.flash_ops.EraseAndVerify(rig_.context, rig_.flash), kStatusDifferent);
    EXPECT_EQ(progress_.Steps().size(), 6u);  // erase and blank check, three times
    ExpectRisingRuns(progress_.reports);      // the read itself completes; the check fails after it
    EXPECT_EQ(progress_.ended_slots, std::vector<int>{2});
}

TEST_F(FlashProgressTest, AStoppedWorkerReportsNoStepButTheEnd) {
    rig_.stop.request_stop();
    rig_.context.stop = rig_.stop.get_token();
    EXPECT_EQ(rig_.flash_ops.UpdateFlash(rig_.context, rig_.flash, Pattern(512)), kStatusTimeout);
    EXPECT_TRUE(progress_.reports.empty());
    EXPECT_EQ(progress_.ended_slots, std::vector<int>{2});
}

TEST_F(FlashProgressTest, WithoutMemoryTheByteWiseBlankCheckStillReports) {
    rig_.context.memory = std::pmr::null_memory_resource();
    StepMeter meter(rig_.context.progress, FlashStep::kBlankCheck, 300);
    ASSERT_EQ(rig_.flash_ops.BlankCheck(rig_.context, rig_.flash, 300, &meter),
              kStatusDifferent);  // the chip holds zeros
    rig_.io.chip.memory.assign(0x8000, 0xFF);
    progress_ = RecordingProgress{};
    StepMeter again(rig_.context.progress, FlashStep::kBlankCheck, 300);
    ASSERT_EQ(rig_.flash_ops.BlankCheck(rig_.context, rig_.flash, 300, &again), kStatusOk);
    ExpectRisingRuns(progress_.reports);
    EXPECT_EQ(progress_.reports.size(), 101u);
}

TEST_F(FlashProgressTest, NobodyListeningCostsNothingAndChangesNothing) {
    rig_.context.progress = {};
    const Bytes image = Pattern(4096);
    ASSERT_EQ(rig_.flash_ops.UpdateFlash(rig_.context, rig_.flash, image), kStatusOk);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), rig_.io.chip.memory.begin()));
    EXPECT_TRUE(progress_.reports.empty());
}

}  // namespace
}  // namespace zeq
