#include "hw/utility.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "common/controller_ids.h"
#include "common/trace.h"

namespace zeq {

CUtility::CUtility() : CUtility(DriverIo(), ExecutableDirectory()) {}

CUtility::CUtility(IoLibrary& io, std::string program_directory)
    : io_(io), program_directory_(std::move(program_directory)) {}

std::string CUtility::ProgramFile(const std::string& name) const {
    if (program_directory_ == "/") return "/" + name;
    return program_directory_ + "/" + name;
}

namespace {
std::string Hex4(uint32_t hi, uint32_t lo) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X", hi & 0xFF, lo & 0xFF);
    return text;
}
}  // namespace

Status CUtility::ScanPciBus() {
    std::lock_guard lock(scan_mu_);
    controller_count_ = 0;
    for (const ControllerId& id : kSupportedControllers) {
        const uint32_t wanted = ((id.device_id & 0xFFFF) << 16) | (id.vendor_id & 0xFFFF);
        for (uint32_t bus = 0; bus <= 254; ++bus) {  // bus 255 is never scanned
            for (uint32_t dev = 0; dev < 32; ++dev) {
                for (uint32_t fn = 0; fn < 8; ++fn) {
                    if (io_.PCI_Read_DWORD(bus, dev, fn, kCfgVendorDevice) != wanted) continue;
                    if (controller_count_ >= kMaxControllers) continue;  // no room: ignored
                    ControllerRecord& r = records_[controller_count_];
                    r.bus = static_cast<uint8_t>(bus);
                    r.device = static_cast<uint8_t>(dev);
                    r.function = static_cast<uint8_t>(fn);
                    const uint32_t ids = io_.PCI_Read_DWORD(bus, dev, fn, kCfgSubsystemIds);
                    r.ssid = Hex4(ids >> 24, ids >> 16);
                    r.svid = Hex4(ids >> 8, ids);
                    r.link_status =
                        static_cast<uint8_t>(io_.PCI_Read_BYTE(bus, dev, fn, kCfgLinkStatus));
                    TraceLine(
                        "\r\n%s:%d:^ Find 742xController[%d], Bus[%02d], Device[%02d], "
                        "Function[%02d], Gen[%d] \t",
                        "CUtility::ScanPciBus", 137, controller_count_, r.bus, r.device, r.function,
                        r.link_status);
                    r.slot = controller_count_;
                    ++controller_count_;
                }
            }
        }
    }
    return controller_count_ == 0 ? kStatusNoController : kStatusOk;
}

}  // namespace zeq
