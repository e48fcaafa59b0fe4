// The serial-number entry that an update shows when the serial number comes from
// a barcode scanner, and the production dialog's serial number box.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

namespace zeq {

class SerialNumberDialog {
  public:
    virtual ~SerialNumberDialog() = default;
    // Modal entry for controller `slot`, called from the worker of the controller being
    // updated; true (OK) with the serial in `serial`, false when cancelled. `sn_numbers` is the
    // length the entry needs (0: at least 12). `stop` is the worker's stop request (the job's time
    // limit): once it is requested the entry must end promptly, as Cancel, even while it waits for
    // input, so that the worker can leave.
    virtual bool EnterSerialNumber(int slot, int32_t sn_numbers, std::string& serial,
                                   std::stop_token stop) = 0;
    // Shows the serial number in the dialog's box (control 1049).
    virtual void ShowSerialNumber(std::string_view serial) = 0;
};

}  // namespace zeq
