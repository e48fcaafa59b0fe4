// "Set": one SATA port's generation and mode applied to every controller found, one
// after another, through the link mode register routines.
#pragma once

#include <cstdint>
#include <stop_token>

#include "common/dialog_sinks.h"
#include "ops/controller_access.h"
#include "ops/link_mode_names.h"

namespace zeq {

// The stored list indexes of one port (255: no selection).
struct LinkModeChoice {
    int port = 0;  // 0 or 1
    uint8_t generation_index = 0;
    uint8_t mode_index = 0;
};

// Starts the message area afresh and narrates each controller. The first failing
// controller ends the loop; the later ones are not touched. An index outside its list
// is refused before any register is touched, as the first controller's failure (-10).
void SetLinkMode(const ControllerAccess& access, const LinkModeChoice& choice,
                 MessageArea& messages, MessageText& text, std::stop_token stop);

}  // namespace zeq
