#include "app/json_report.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "ops/run_failure_summary.h"

namespace zeq {
namespace {

using nlohmann::json;

// Texts from the flash or the settings may hold any byte: invalid UTF-8 is replaced,
// never a reason to give no report.
std::string Dump(const json& document) {
    return document.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

json Place(const ControllerRecord& r) {
    return json{{"slot", r.slot}, {"bus", r.bus}, {"device", r.device}, {"function", r.function}};
}

bool Identified(const FlashPartRecord& part) {
    const auto& id = part.part.jedec_id;
    const bool no_answer = (id[0] == 0xFF && id[1] == 0xFF && id[2] == 0xFF) ||
                           (id[0] == 0 && id[1] == 0 && id[2] == 0);
    return part.spi != nullptr && !no_answer && part.not_in_list == kPartInList;
}

struct Result {
    const char* result;
    const char* reason;  // null for a pass
};

Result ResultOf(ControllerOutcome outcome) {
    switch (outcome) {
        case ControllerOutcome::kPassed:
            return {"PASS", nullptr};
        case ControllerOutcome::kRunning:
        case ControllerOutcome::kSaveFailed:
        case ControllerOutcome::kEraseFailed:
        case ControllerOutcome::kUpdateFailed:
        case ControllerOutcome::kCheckFailed:
            return {"FAIL", FailureText(outcome)};
        case ControllerOutcome::kNotSelected:
            return {"SKIPPED", FailureText(outcome)};
        case ControllerOutcome::kSubsysRefused:
            return {"SKIPPED", "SVID/SSID not allowed by /I"};
        case ControllerOutcome::kVersionRefused:
            return {"SKIPPED", "version does not match /L"};
        case ControllerOutcome::kNothingEnabled:
            return {"SKIPPED", "the settings enable no operation"};
        case ControllerOutcome::kNotStarted:
            break;
    }
    return {"SKIPPED", "the run ended before this controller"};
}

json TextOrNull(const std::string& text) {
    return text.empty() ? json(nullptr) : json(text);
}

}  // namespace

std::string ControllersJson(const std::vector<ControllerReport>& controllers) {
    json list = json::array();
    for (const ControllerReport& c : controllers) {
        const ControllerRecord& r = *c.record;
        json entry = Place(r);
        entry["ssid"] = r.ssid;
        entry["svid"] = r.svid;
        entry["firmware_version"] = r.fw_version;
        entry["oprom_version"] = r.oprom_version;
        const bool known = c.part != nullptr && Identified(*c.part);
        entry["flash_part"] = known ? json(std::string(PartName(c.part->part))) : json(nullptr);
        entry["flash_size_kb"] = known ? json(c.part->part.capacity_kb) : json(nullptr);
        if (c.match.has_value()) entry["match"] = *c.match;
        list.push_back(std::move(entry));
    }
    return Dump(json{{"controllers", std::move(list)}});
}

std::string RunJson(const std::vector<RunReport>& controllers, int exit_status) {
    json list = json::array();
    for (const RunReport& c : controllers) {
        const Result result = ResultOf(c.outcome);
        json entry = Place(*c.record);
        entry["result"] = result.result;
        entry["reason"] = result.reason != nullptr ? json(result.reason) : json(nullptr);
        entry["serial"] = TextOrNull(c.record->stamped_serial);
        // A controller the run did not work on used no image.
        entry["image"] = result.reason != nullptr && std::string_view(result.result) == "SKIPPED"
                             ? json(nullptr)
                             : TextOrNull(c.image);
        list.push_back(std::move(entry));
    }
    return Dump(json{{"controllers", std::move(list)}, {"exit_status", exit_status}});
}

}  // namespace zeq
