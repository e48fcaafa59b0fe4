// libzeqio.so serving a simulated machine: configuration space, the register
// window, and physical access to the controller's registers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/sim_machine_dir.h"
#include "zeqio.h"
#include "zeqio/sim/sim_inspector.h"

namespace {

// Describes two controllers and one plain device: the controller at 3:0.0 has a register base and
// two preset register bytes, the controller at 4:0.0 is marked mmio_fail, and the device sits at
// 0:0.0.
constexpr const char* kMachine = R"({
  "controllers": [{
    "bus": 3, "device": 0, "function": 0, "device_id": "0x0742",
    "subsystem_vendor_id": "0x1D42", "subsystem_id": "0x2A05",
    "bar": "0xF7000000", "link_status": 2,
    "mmio": { "0xD54": "0x03", "0xF32": "0x5A" }
  }, {
    "bus": 4, "device": 0, "function": 0, "device_id": "0x0740",
    "bar": "0xF7100000", "mmio_fail": true
  }],
  "devices": [{ "bus": 0, "device": 0, "function": 0, "vendor_id": "0x8086", "device_id": "0x1237" }]
})";

class SimLibrary : public testing::Test {
  protected:
    // Each test loads the library over the machine directory, where nonzero means success;
    // TearDown unloads it again.
    void SetUp() override { ASSERT_NE(LoadZeqIODriver(), 0u); }
    void TearDown() override { UnloadZeqIODriver(); }
    // The directory is created when the fixture is constructed, which happens before SetUp loads
    // the library.
    zeq::test::SimMachineDir machine{kMachine};
};

TEST_F(SimLibrary, AnswersConfigurationReadsLikeTheControllerDoes) {
    // Dword 0 packs the device ID high and the vendor ID low, giving 0x0742 and 0x1D42; offset
    // 0x2C packs the subsystem pair the same way, and byte 0x2E is 0x05, the low byte of 0x2A05.
    EXPECT_EQ(PCI_Read_DWORD(3, 0, 0, 0x00), 0x07421D42u);
    EXPECT_EQ(PCI_Read_DWORD(3, 0, 0, 0x24), 0xF7000000u);
    EXPECT_EQ(PCI_Read_DWORD(3, 0, 0, 0x2C), 0x2A051D42u);
    EXPECT_EQ(PCI_Read_BYTE(3, 0, 0, 0x92), 2u);
    EXPECT_EQ(PCI_Read_BYTE(3, 0, 0, 0x2E), 0x05u);
    EXPECT_EQ(PCI_Read_DWORD(0, 0, 0, 0x00), 0x12378086u);
    // Only the low 8 bits of bus, device and function count.
    EXPECT_EQ(PCI_Read_DWORD(0xAB03, 0xFF00, 0x1200, 0x00), 0x07421D42u);
}

// Function 1 on bus 3, the last slot 255:31.7 and bus 9 hold no device, so they read as all ones,
// the same way an empty slot reads.
TEST_F(SimLibrary, AbsentFunctionsReadAllOnes) {
    EXPECT_EQ(PCI_Read_DWORD(3, 0, 1, 0x00), 0xFFFFFFFFu);
    EXPECT_EQ(PCI_Read_DWORD(255, 31, 7, 0x00), 0xFFFFFFFFu);
    EXPECT_EQ(PCI_Read_BYTE(9, 1, 0, 0x92), 0xFFu);
}

TEST_F(SimLibrary, RegisterWindowReachesTheRegisterSpace) {
    // Writing a register offset to config 0xD0 selects it, and config 0xD4 then reads or writes
    // the register there; offset 0xD54 holds the preset 0x03.
    PCI_Write_DWORD(3, 0, 0, 0xD0, 0xD54);
    EXPECT_EQ(PCI_Read_DWORD(3, 0, 0, 0xD4) & 0xFF, 0x03u);
    // The window moves whole dwords in little-endian order, so selecting 0xF30 covers
    // 0xF30..0xF33, and the 0x5A at 0xF32 shows up as 0x005A0000.
    PCI_Write_DWORD(3, 0, 0, 0xD0, 0xF30);
    EXPECT_EQ(PCI_Read_DWORD(3, 0, 0, 0xD4), 0x005A0000u);
    // Stores 0x11223344 at 0xF30..0xF33, with 0x44 in the lowest byte.
    PCI_Write_DWORD(3, 0, 0, 0xD4, 0x11223344);

    // The same bytes by physical address.
    const uint32_t linear = MapZeqIO(0xF7000F30, 4096);
    // The mapped address is base + 0xF30; a return of 0 means the mapping was refused.
    ASSERT_NE(linear, 0u);
    uint8_t byte[4] = {};
    // Reads one byte at a time, so k = 0 gives 0x44 and k = 3 gives 0x11.
    for (uint32_t k = 0; k < 4; ++k) {
        ASSERT_EQ(ReadMEM(linear + k, 1, byte), 0u);
        EXPECT_EQ(byte[0], (0x11223344u >> 8 * k) & 0xFF);
    }
    const uint8_t value = 0xC3;
    ASSERT_EQ(WriteMEM(linear + 0x24, 1, &value), 0u);  // 0xF54
    // The mapping is released before the window read, since configuration access does not need it.
    UnmapZeqIO(linear, 4096);
    // Reading 0xF54 back through the window shows the byte that was written by physical address,
    // and its upper three bytes read as 0.
    PCI_Write_DWORD(3, 0, 0, 0xD0, 0xF54);
    EXPECT_EQ(PCI_Read_DWORD(3, 0, 0, 0xD4), 0xC3u);
}

TEST_F(SimLibrary, LinearAddressKeepsThePhysicalAlignment) {
    // 0xF7000F32 is not dword-aligned, and the linear address keeps the same low two bits, so a
    // byte read at linear reaches 0xF32 directly.
    const uint32_t linear = MapZeqIO(0xF7000F32, 4096);
    ASSERT_NE(linear, 0u);
    EXPECT_EQ(linear % 4, 2u);
    uint8_t byte[4] = {};
    // ReadMEM and WriteMEM return 0 on success; linear + 0xCE below is 0xF32 + 0xCE = 0x1000, the
    // first byte past the register space but still inside the 4096 mapped bytes.
    EXPECT_EQ(ReadMEM(linear, 1, byte), 0u);
    EXPECT_EQ(byte[0], 0x5A);
    // Past the controller's 4 KB register space nothing answers.
    EXPECT_NE(ReadMEM(linear + 0xCE, 1, byte), 0u);
    // Past the mapped length the linear address means nothing.
    EXPECT_NE(ReadMEM(linear + 4096, 1, byte), 0u);
    // Once unmapped, the same linear address fails, so a mapping is valid only until its unmap.
    UnmapZeqIO(linear, 4096);
    EXPECT_NE(ReadMEM(linear, 1, byte), 0u);
}

TEST_F(SimLibrary, RefusesMemoryOutsideEveryControllerAndFailsOnADeadController) {
    // 0xE0000000 lies in no controller's register space, so mapping it is refused; linear address
    // 0 was never handed out, so reading it fails.
    EXPECT_EQ(MapZeqIO(0xE0000000, 4096), 0u);
    uint8_t byte[4] = {};
    EXPECT_NE(ReadMEM(0, 1, byte), 0u);

    // 0xF7100D54 is inside the second controller's register space, so the mapping succeeds, but
    // that controller's mmio_fail makes every read and write through it fail.
    const uint32_t linear = MapZeqIO(0xF7100D54, 4096);
    ASSERT_NE(linear, 0u);
    EXPECT_NE(ReadMEM(linear, 1, byte), 0u);
    EXPECT_NE(WriteMEM(linear, 1, byte), 0u);
    UnmapZeqIO(linear, 4096);
}

TEST_F(SimLibrary, InspectorCountsConfigurationAccessesPerController) {
    namespace inspect = zeqio::sim::inspect;
    // Controllers are numbered in the order of the description, so 0 is bus 3, 1 is bus 4 and 2
    // does not exist.
    ASSERT_TRUE(inspect::MachineLoaded());
    const auto before = inspect::ConfigAccesses(0);
    ASSERT_TRUE(before.has_value());
    // The counts are compared as differences, so accesses made during the load do not affect them:
    // two reads and one write here.
    PCI_Read_DWORD(3, 0, 0, 0x00);
    PCI_Write_DWORD(3, 0, 0, 0xD0, 0xA04);
    PCI_Read_DWORD(3, 0, 0, 0xD4);
    const auto after = inspect::ConfigAccesses(0);
    EXPECT_EQ(after->config_reads - before->config_reads, 2u);
    EXPECT_EQ(after->config_writes - before->config_writes, 1u);
    EXPECT_EQ(inspect::ConfigAccesses(1)->config_reads, 0u);
    EXPECT_FALSE(inspect::ConfigAccesses(2).has_value());
    // Neither controller has a flash on its SPI bus.
    EXPECT_EQ(inspect::FlashBytes(0), std::vector<uint8_t>{});
}

TEST_F(SimLibrary, UnloadedLibraryReadsAllOnesMapsNothingAndShowsNoMachine) {
    // After the unload, configuration reads answer as an empty bus and mapping is refused;
    // TearDown unloads once more after this.
    UnloadZeqIODriver();
    EXPECT_EQ(PCI_Read_DWORD(3, 0, 0, 0x00), 0xFFFFFFFFu);
    EXPECT_EQ(MapZeqIO(0xF7000000, 4096), 0u);
    EXPECT_FALSE(zeqio::sim::inspect::MachineLoaded());
    EXPECT_FALSE(zeqio::sim::inspect::SpiActivity(0).has_value());
    UnloadZeqIODriver();  // twice is harmless
}

// Runs without the fixture because it needs its own description; contents names a file in the
// machine directory, which is written here before the load.
TEST(SimLibraryInspector, ShowsTheFlashAsTheChipHoldsIt) {
    zeq::test::SimMachineDir machine(R"({ "controllers": [{ "bus": 3, "device": 0, "function": 0,
        "device_id": "0x0742", "flash": { "part": "MX25L512E", "contents": "f.bin" } }] })");
    zeq::test::WriteFileBytes(machine.file("f.bin"), std::string(64 * 1024, '\x3C'));
    ASSERT_NE(LoadZeqIODriver(), 0u);
    const auto bytes = zeqio::sim::inspect::FlashBytes(0);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, std::vector<uint8_t>(64 * 1024, 0x3C));
    UnloadZeqIODriver();
}

// The controller lacks "device", so the load returns 0 and prints one line naming the file, the
// element and the field; bus 1 then reads as empty.
TEST(SimLibraryLoad, ABadMachineFailsTheLoadWithOneLineOnStderr) {
    zeq::test::SimMachineDir machine(R"({ "controllers": [ { "bus": 1 } ] })");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadZeqIODriver(), 0u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "zeqio: " + machine.file("machine.json") +
                       ": controllers[0]: missing required field \"device\"\n");
    EXPECT_EQ(PCI_Read_DWORD(1, 0, 0, 0), 0xFFFFFFFFu);
}

// Every way the machine description can be unusable fails the load with one line
// on standard error and leaves the library serving nothing.
TEST(SimLibraryLoad, AnUnusableMachineDescriptionFailsTheLoadWithOneLine) {
    // Replaces machine.json with a directory of the same name, so reading the description fails.
    zeq::test::SimMachineDir machine("{}");
    ASSERT_EQ(std::remove(machine.file("machine.json").c_str()), 0);
    ASSERT_EQ(::mkdir(machine.file("machine.json").c_str(), 0755), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadZeqIODriver(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zeqio: " + machine.file("machine.json") + ": cannot read: is a directory\n");
    EXPECT_FALSE(zeqio::sim::inspect::MachineLoaded());
}

// The hardware is reached only when ZEQIO_SIM is not set at all.
TEST(SimLibraryLoad, AnEmptyZeqioSimRefusesToLoadInsteadOfReachingTheHardware) {
    ::setenv("ZEQIO_SIM", "", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadZeqIODriver(), 0u);
    // The capture is read and ZEQIO_SIM unset on the next line, before the message is compared, so
    // later tests in the process never see the variable set.
    const std::string err = testing::internal::GetCapturedStderr();
    ::unsetenv("ZEQIO_SIM");
    EXPECT_EQ(err,
              "zeqio: ZEQIO_SIM is set but empty: name a machine directory, or unset it to use the "
              "hardware\n");
    // Unloads after a failed load, which the other tests show is harmless.
    UnloadZeqIODriver();
}

}  // namespace
