// The four operations on one controller, by slot. Each narrates its steps in the
// message area and returns a status; a stop request makes it end early with -9.
#pragma once

#include <stop_token>

#include "common/status.h"
#include "settings/ini.h"

namespace zeq {

// What UpdateFirmware does with the image: write it, or only compare against it.
enum class UpdateMode : int { kUpdate = 0, kCheck = 1 };

class DeviceOperations {
  public:
    virtual ~DeviceOperations() = default;
    virtual Status ReadSpiRom(int slot, std::stop_token stop) = 0;
    virtual Status EraseSpiRom(int slot, std::stop_token stop) = 0;
    // With the run's settings (the image, its customisation, the tables to keep): the
    // one copy every worker of the run shares, never changed while the run goes on.
    virtual Status UpdateFirmware(int slot, UpdateMode mode, const CIni& settings,
                                  std::stop_token stop) = 0;
    // Reads the versions stored in the flash into the controller record.
    virtual Status ReportSpiRomVersion(int slot, std::stop_token stop) = 0;
};

}  // namespace zeq
