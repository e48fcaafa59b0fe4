// One record per controller slot (0-3): where the controller sits on the bus, what
// the last job did with it, and the texts shown for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zeq {

inline constexpr int kMaxControllers = 4;

struct ControllerRecord {
    uint8_t slot = 0;
    uint8_t result_ok = 0;  // 1: the last job on this controller succeeded
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
    uint8_t link_status = 0;    // configuration byte 0x92
    std::string oprom_version;  // "%01x.%02x" or "NA"
    std::string fw_version;     // "%02X%02X%02X_%02X_%02X_%02X" or "NA"
    std::string ssid;           // subsystem ID, four upper-case hex digits
    std::string svid;           // subsystem vendor ID, likewise
    // The drive serial number the last job stamped into this controller's image ("":
    // none); each controller of a bar-code run gets its own.
    std::string stamped_serial;
};

using ControllerRecords = std::array<ControllerRecord, kMaxControllers>;

}  // namespace zeq
