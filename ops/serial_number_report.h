// "READ SN": the drive serial number stamped in each controller's flash, read from
// the flash's first kilobyte and reported in the message area below what it shows.
#pragma once

#include <stop_token>

#include "common/dialog_sinks.h"
#include "ops/controller_access.h"

namespace zeq {

// Every controller found, in slot order. A controller whose grant or flash
// identification failed reports the read failure: its flash is not read without the
// grant. Only running out of memory ends the loop early.
void ReadSerialNumbers(const ControllerAccess& access, MessageArea& messages, std::stop_token stop);

}  // namespace zeq
