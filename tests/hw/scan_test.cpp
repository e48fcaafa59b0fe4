// CUtility::ScanPciBus on simulated machines through the real libzeqio.so.
#include <gtest/gtest.h>

#include <fstream>

#include "common/trace.h"
#include "hw/utility.h"
#include "tests/support/sim_machine_dir.h"

namespace {

using zeq::CUtility;
using zeq::DriverIo;

// Builds one controller's JSON object. `extra` is pasted just before the closing brace, so it must
// start with a comma. Controller(2, 0, 1, "0x0742") gives { "bus": 2, "device": 0, "function": 1,
// "device_id": "0x0742" }.
std::string Controller(int bus, int dev, int fn, const char* device_id, const char* extra = "") {
    return "{ \"bus\": " + std::to_string(bus) + ", \"device\": " + std::to_string(dev) +
           ", \"function\": " + std::to_string(fn) + ", \"device_id\": \"" + device_id + "\"" +
           extra + " }";
}

class Scan : public testing::Test {
  protected:
    // Rewrites the machine description, then unloads and reloads the driver. A second Load in one
    // test, as in FindingNothingKeepsTheOldRecords, depends on this to scan the new machine.
    void Load(const std::string& controllers, const std::string& devices = "") {
        machine_.WriteMachine("{ \"controllers\": [" + controllers + "], \"devices\": [" + devices +
                              "] }");
        DriverIo().UnloadZeqIODriver();
        ASSERT_NE(DriverIo().LoadZeqIODriver(), 0u);
    }
    // Leaves the driver unloaded for the next test.
    void TearDown() override { DriverIo().UnloadZeqIODriver(); }

    // Declared before utility_, so the machine directory exists before the utility is constructed.
    zeq::test::SimMachineDir machine_{"{}"};
    CUtility utility_{DriverIo(), "/opt/zeq"};
};

// Records are ordered by the table entry the device ID matches (0x0740, then 0x0741, then 0x0742),
// and by bus, device and function within one ID. That gives bus 40, bus 9, then 2.0.0 before
// 2.0.1. The entry in the devices list gets no record.
TEST_F(Scan, OrdersRecordsByTableEntryThenBusDeviceFunction) {
    Load(
        Controller(9, 0, 0, "0x0741") + "," + Controller(2, 0, 1, "0x0742") + "," +
            Controller(2, 0, 0, "0x0742") + "," + Controller(40, 3, 0, "0x0740"),
        R"({ "bus": 0, "device": 0, "function": 0, "vendor_id": "0x8086", "device_id": "0x1237" })");
    EXPECT_EQ(utility_.ScanPciBus(), zeq::kStatusOk);
    ASSERT_EQ(utility_.controller_count(), 4);
    const int expected[4][3] = {{40, 3, 0}, {9, 0, 0}, {2, 0, 0}, {2, 0, 1}};
    for (int slot = 0; slot < 4; ++slot) {
        const auto& r = utility_.record(slot);
        EXPECT_EQ(r.slot, slot);
        EXPECT_EQ(r.bus, expected[slot][0]) << "slot " << slot;
        EXPECT_EQ(r.device, expected[slot][1]) << "slot " << slot;
        EXPECT_EQ(r.function, expected[slot][2]) << "slot " << slot;
    }
}

// Subsystem IDs become four upper-case hex digits without 0x, so "0x00ab" gives "00AB".
TEST_F(Scan, FillsSubsystemIdTextsAndLinkStatus) {
    Load(Controller(
             3, 0, 0, "0x0742",
             R"(, "subsystem_vendor_id": "0x1D42", "subsystem_id": "0x2A05", "link_status": 2)") +
         "," +
         Controller(4, 0, 0, "0x0742",
                    R"(, "subsystem_vendor_id": "0x00ab", "subsystem_id": "0x000c")"));
    ASSERT_EQ(utility_.ScanPciBus(), zeq::kStatusOk);
    EXPECT_EQ(utility_.record(0).svid, "1D42");
    EXPECT_EQ(utility_.record(0).ssid, "2A05");
    EXPECT_EQ(utility_.record(0).link_status, 2);
    EXPECT_EQ(utility_.record(1).svid, "00AB");
    EXPECT_EQ(utility_.record(1).ssid, "000C");
}

// Bus 255 and the controller with vendor 0x1D43 are skipped. Of the five remaining ones, on buses
// 1 to 5, only four are kept.
TEST_F(Scan, IgnoresBus255AndOtherVendorsAndAFifthController) {
    Load(Controller(255, 0, 0, "0x0742") + "," + Controller(1, 0, 0, "0x0742") + "," +
         Controller(2, 0, 0, "0x0742") + "," + Controller(3, 0, 0, "0x0742") + "," +
         Controller(4, 0, 0, "0x0742") + "," + Controller(5, 0, 0, "0x0742") + "," +
         Controller(6, 0, 0, "0x0742", R"(, "vendor_id": "0x1D43")"));
    EXPECT_EQ(utility_.ScanPciBus(), zeq::kStatusOk);
    EXPECT_EQ(utility_.controller_count(), 4);
    EXPECT_EQ(utility_.record(3).bus, 4);  // bus 5 is the fifth: not recorded
}

// A scan that finds nothing returns kStatusNoController and sets the count to 0. It leaves record
// 0 as it was, including fields set by hand.
TEST_F(Scan, FindingNothingKeepsTheOldRecordsAndReturnsNoController) {
    Load(Controller(7, 1, 2, "0x0742", R"(, "subsystem_id": "0x1234")"));
    ASSERT_EQ(utility_.ScanPciBus(), zeq::kStatusOk);
    utility_.record(0).fw_version = "120900_00_00_00";
    utility_.record(0).result_ok = 1;

    Load("");
    EXPECT_EQ(utility_.ScanPciBus(), zeq::kStatusNoController);
    EXPECT_EQ(utility_.controller_count(), 0);
    EXPECT_EQ(utility_.record(0).bus, 7);
    EXPECT_EQ(utility_.record(0).ssid, "1234");
    EXPECT_EQ(utility_.record(0).fw_version, "120900_00_00_00");
    EXPECT_EQ(utility_.record(0).result_ok, 1);
}

// Bus, device and function are printed as two digits, and the trace ends with a space and a tab.
TEST_F(Scan, TracesEachControllerFound) {
    zeq::test::TempDir dir;
    zeq::SetTraceFile(dir.file("trace.txt"));
    Load(Controller(3, 0, 0, "0x0742", R"(, "link_status": 2)"));
    utility_.ScanPciBus();
    zeq::SetTraceFile("");
    EXPECT_EQ(zeq::test::ReadFileBytes(dir.file("trace.txt")),
              " Find 742xController[0], Bus[03], Device[00], Function[00], Gen[2] \t");
}

// The test binary, hw_tests, is looked for in that directory. ProgramFile joins the directory
// given to CUtility and the name with one slash.
TEST(ProgramDirectory, IsTheExecutablesDirectoryWithoutATrailingSlash) {
    const std::string dir = zeq::ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    std::ifstream self(dir + "/hw_tests");
    EXPECT_TRUE(self.good()) << dir;
    EXPECT_EQ(CUtility(DriverIo(), "/opt/zeq").ProgramFile("742XRTORVELIN.ini"),
              "/opt/zeq/742XRTORVELIN.ini");
}

}  // namespace
