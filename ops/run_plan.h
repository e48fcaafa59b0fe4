// What a run does on each controller slot, decided before its first worker starts
// from the run's frozen settings, its mode and what the scan found on each slot.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hw/controller_record.h"
#include "ops/job_mode.h"
#include "settings/ini.h"

namespace zeq {

enum class SlotDecision : uint8_t {
    kNotSelected,     // its device box is not checked
    kSubsysRefused,   // /I: its subsystem IDs are not the ones named
    kVersionRefused,  // /L: its firmware version does not match the pattern
    kOperations,      // the operations below run, in this order
    kNothingEnabled,  // selected, but the settings enable no operation
};

struct SlotOperations {
    bool save = false;
    bool erase = false;
    bool update = false;
    bool check = false;

    bool any() const { return save || erase || update || check; }
    bool operator==(const SlotOperations&) const = default;
};

struct SlotPlan {
    SlotDecision decision = SlotDecision::kNotSelected;
    // A refused controller still has its flash saved when saving is on.
    SlotOperations operations;

    bool selected() const { return decision != SlotDecision::kNotSelected; }
    bool refused() const {
        return decision == SlotDecision::kSubsysRefused ||
               decision == SlotDecision::kVersionRefused;
    }
    bool operator==(const SlotPlan&) const = default;
};

struct RunPlan {
    std::array<SlotPlan, kMaxControllers> per_slot{};
};

RunPlan PlanRun(const CIni& settings, const JobMode& mode, const ControllerRecords& records);

// An automatic run updates with the image it found beside the program, whatever the
// settings file says about updating and erasing: edits of the run's own copy.
void ForceAutomaticRunSettings(CIni& run_settings, const std::string& image_path);

}  // namespace zeq
