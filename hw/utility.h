// CUtility: the program directory and the controller records, refilled by a scan
// of the PCI buses.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "common/file_checks.h"
#include "common/status.h"
#include "hw/controller_record.h"
#include "hw/io_library.h"

namespace zeq {

// Configuration-space offsets read by the scan.
inline constexpr uint32_t kCfgVendorDevice = 0x00;
inline constexpr uint32_t kCfgSubsystemIds = 0x2C;  // vendor in bits 0-15, subsystem ID in 16-31
inline constexpr uint32_t kCfgLinkStatus = 0x92;    // byte

class CUtility {
  public:
    // Bound to libzeqio.so, program directory of the running executable.
    CUtility();
    CUtility(IoLibrary& io, std::string program_directory);
    virtual ~CUtility() = default;
    CUtility(const CUtility&) = delete;
    CUtility& operator=(const CUtility&) = delete;

    // Walks bus 0-254, device 0-31, function 0-7 once per supported controller ID
    // and refills the records in that order. Records above the new count, and the
    // version texts and result flags, keep what they held. 0, or -4 with none found.
    // A fifth and later controller is not recorded.
    Status ScanPciBus();

    const std::string& program_directory() const { return program_directory_; }
    // "<program directory>/<name>"
    std::string ProgramFile(const std::string& name) const;

    uint8_t controller_count() const { return controller_count_; }
    ControllerRecord& record(int slot) { return records_[static_cast<size_t>(slot)]; }
    const ControllerRecord& record(int slot) const { return records_[static_cast<size_t>(slot)]; }
    ControllerRecords& records() { return records_; }
    IoLibrary& io() { return io_; }

  private:
    IoLibrary& io_;
    std::mutex scan_mu_;  // two scans never interleave
    std::string program_directory_;
    uint8_t controller_count_ = 0;
    ControllerRecords records_{};
};

}  // namespace zeq
