#include "ops/run_plan.h"

#include <strings.h>

#include "common/status.h"
#include "ops/version_pattern.h"

namespace zeq {
namespace {

// /I and /L guard only an update: without fw_update_enable nothing is refused.
SlotDecision Refusal(const CIni& s, const JobMode& mode, const ControllerRecord& record) {
    if (s.fw_update_enable != 1) return SlotDecision::kOperations;
    if (mode.restrict_subsys &&
        ::strcasecmp((record.svid + "/" + record.ssid).c_str(), mode.subsys_filter.c_str()) != 0)
        return SlotDecision::kSubsysRefused;
    // A version that could not be read ("NA") is not refused: the update repairs it.
    if (mode.restrict_version && ::strcasecmp(record.fw_version.c_str(), "NA") != 0 &&
        CompareVersionPattern(mode.version_filter, record.fw_version) != kStatusOk)
        return SlotDecision::kVersionRefused;
    return SlotDecision::kOperations;
}

}  // namespace

RunPlan PlanRun(const CIni& s, const JobMode& mode, const ControllerRecords& records) {
    RunPlan plan;
    for (size_t slot = 0; slot < plan.per_slot.size(); ++slot) {
        SlotPlan& p = plan.per_slot[slot];
        if (s.device_select[slot] != 1) continue;
        p.decision = Refusal(s, mode, records[slot]);
        const bool allowed = p.decision == SlotDecision::kOperations;
        const bool update_enabled = allowed && s.fw_update_enable == 1;
        p.operations.save = s.save_fw_image == 1;
        p.operations.erase = update_enabled && s.erase_all_content_of_spi_flash_rom_only == 1;
        p.operations.update = update_enabled && (s.update_rom == 1 || s.register_table_only == 1);
        p.operations.check = allowed && s.fw_check_enable == 1;
        if (allowed && !p.operations.any()) p.decision = SlotDecision::kNothingEnabled;
    }
    return plan;
}

void ForceAutomaticRunSettings(CIni& run_settings, const std::string& image_path) {
    run_settings.update_rom = 1;
    run_settings.erase_all_content_of_spi_flash_rom_only = 0;
    run_settings.load_fw = image_path;
}

}  // namespace zeq
