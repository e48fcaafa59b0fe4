// The machine-readable reports of "--json": one JSON object on standard output for
// /D (the controllers and their versions), /T (the same, each with whether it
// matched the pattern) and /A (each controller's result and the exit status).
// Built here from the controller records; the jobs' console lines are made elsewhere.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "hw/controller_record.h"
#include "ops/controller_outcome.h"
#include "spi/flash_part_record.h"

namespace zeq {

// One controller of /D and /T.
struct ControllerReport {
    const ControllerRecord* record = nullptr;
    const FlashPartRecord* part = nullptr;
    std::optional<bool> match;  // /T only
};

// {"controllers": [{"slot", "bus", "device", "function", "ssid", "svid",
// "firmware_version", "oprom_version", "flash_part", "flash_size_kb"[, "match"]}]}
std::string ControllersJson(const std::vector<ControllerReport>& controllers);

// One controller of /A.
struct RunReport {
    const ControllerRecord* record = nullptr;
    ControllerOutcome outcome = ControllerOutcome::kNotStarted;
    std::string image;  // the run's image file; "" when it used none
};

// {"controllers": [{"slot", "bus", "device", "function", "result", "reason", "serial",
// "image"}], "exit_status": N}
std::string RunJson(const std::vector<RunReport>& controllers, int exit_status);

}  // namespace zeq
