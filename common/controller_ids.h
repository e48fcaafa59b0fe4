// The controllers this tool serves, in the order a scan looks for them: the
// order of the controller records follows this table first, bus order second.
#pragma once

#include <array>
#include <cstdint>

namespace zeq {

struct ControllerId {
    uint32_t vendor_id;  // only the low 16 bits are used
    uint32_t device_id;
};

inline constexpr std::array<ControllerId, 7> kSupportedControllers = {{
    {0x1D42, 0x0740},
    {0x1D42, 0x0741},
    {0x1D42, 0x0742},
    {0x1D42, 0x0743},
    {0x1D42, 0x0744},
    {0x1D42, 0x0745},
    {0x1D42, 0x0746},
}};

constexpr bool IsSupportedController(uint16_t vendor_id, uint16_t device_id) {
    for (const ControllerId& id : kSupportedControllers) {
        if ((id.vendor_id & 0xFFFF) == vendor_id && (id.device_id & 0xFFFF) == device_id)
            return true;
    }
    return false;
}

}  // namespace zeq
