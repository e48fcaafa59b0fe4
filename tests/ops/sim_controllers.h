// Simulated machines of controllers on buses 1, 2, ... for the tests of the device
// operations and the dialog's commands, and a fixture that loads one and scans it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hw/io_library.h"
#include "hw/utility.h"
#include "spi/flash_part_record.h"
#include "spi/spi_controller_record.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_flash.h"
#include "tests/support/sim_machine_dir.h"
#include "tests/support/temp_dir.h"

namespace zeq::test {

// One controller per entry; the entry's JSON members (a flash, faults) are spliced in.
inline std::string SimControllers(const std::vector<std::string>& members) {
    std::string json = R"({ "controllers": [)";
    for (size_t i = 0; i < members.size(); ++i) {
        json += std::string(i ? "," : "") + R"({ "bus": )" + std::to_string(i + 1) +
                R"(, "device": 0, "function": 0, "device_id": "0x0742", )" + members[i] + "}";
    }
    return json + "] }";
}

// A flash of the named part in the machine's file flash<index>.bin.
inline std::string SimFlash(const std::string& part, size_t index) {
    return R"("flash": { "part": ")" + part + R"(", "contents": "flash)" + std::to_string(index) +
           R"(.bin", "timing": "instant" })";
}

class SimControllersTest : public testing::Test {
  protected:
    // Writes the machine (and flash files given beforehand), loads it and scans.
    void Load(const std::string& machine_json) {
        machine_.WriteMachine(machine_json);
        DriverIo().UnloadZeqIODriver();
        ASSERT_NE(DriverIo().LoadZeqIODriver(), 0u);
        utility_.ScanPciBus();
    }
    void TearDown() override { DriverIo().UnloadZeqIODriver(); }

    SimMachineDir machine_{"{}"};
    TempDir program_dir_;
    CUtility utility_{DriverIo(), program_dir_.path()};
    CSPICtrl spi_;
    CSPIFlash flash_{spi_};
    SpiControllerRecords spi_records_{};
    FlashPartRecords flash_records_{};
};

}  // namespace zeq::test
