// machine.json: what a good file yields, and the one-line message a bad file gets.
#include "zeqio/sim/machine_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/support/bounded_call.h"
#include "tests/support/temp_dir.h"

namespace {

using zeq::test::ReadFileBytes;
using zeq::test::TempDir;
using zeq::test::WriteFileBytes;
using zeqio::sim::LoadMachineConfig;

TEST(MachineConfig, AppliesDefaultsAndReadsDecimalAndHexNumbers) {
    TempDir dir;
    WriteFileBytes(dir.file("machine.json"), R"({
      "controllers": [
        { "bus": 3, "device": "0x1F", "function": 7, "device_id": "0x0742" },
        { "bus": "12", "device": 0, "function": 0, "device_id": 1857,
          "subsystem_vendor_id": "0x1D42", "subsystem_id": "0x2A05", "link_status": 2,
          "bar": "0xF7200000", "grant": "never", "spi_stuck_busy": true, "mmio_fail": true,
          "spi_busy_reads": 4, "grant_delay_reads": "0x10",
          "mmio": { "0xD54": "0x03", "3410": 7 } }
      ],
      "devices": [{ "bus": 0, "device": 0, "function": 0, "vendor_id": "0x8086", "device_id": "0x1237" }]
    })");
    std::string error;
    // The first controller leaves every optional field out. The second sets each one, mixing plain
    // numbers, hex strings and decimal strings.
    auto m = LoadMachineConfig(dir.path(), error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->controllers.size(), 2u);
    const auto& a = m->controllers[0];
    // "0x1F" is read as hex: 31, the highest device number.
    EXPECT_EQ(a.device, 31);
    EXPECT_EQ(a.function, 7);
    // vendor_id is not given, so 0x1D42 is filled in.
    EXPECT_EQ(a.vendor_id, 0x1D42);
    EXPECT_EQ(a.subsystem_vendor_id, 0);
    EXPECT_EQ(a.subsystem_id, 0);
    // Without a bar a nonzero one is assigned, and it differs from the second controller's.
    EXPECT_NE(a.bar, 0u);
    EXPECT_NE(a.bar, m->controllers[1].bar);
    EXPECT_FALSE(a.flash.has_value());
    EXPECT_EQ(a.grant, zeqio::sim::GrantMode::kNormal);
    EXPECT_EQ(a.spi_busy_reads, 0u);
    EXPECT_EQ(a.grant_delay_reads, 0u);

    const auto& b = m->controllers[1];
    EXPECT_EQ(b.bus, 12);
    // 1857 decimal is 0x0741.
    EXPECT_EQ(b.device_id, 0x0741);
    EXPECT_EQ(b.bar, 0xF7200000u);
    EXPECT_EQ(b.grant, zeqio::sim::GrantMode::kNever);
    EXPECT_TRUE(b.spi_stuck_busy);
    EXPECT_EQ(b.spi_busy_reads, 4u);
    // The string "0x10" is read as 16.
    EXPECT_EQ(b.grant_delay_reads, 16u);
    EXPECT_TRUE(b.mmio_fail);
    EXPECT_EQ(b.mmio.at(0xD54), 0x03);
    // "3410" is a decimal key and "0xD54" is 3412, so the two mmio entries stay separate.
    EXPECT_EQ(b.mmio.at(3410), 7);
    ASSERT_EQ(m->devices.size(), 1u);
    EXPECT_EQ(m->devices[0].vendor_id, 0x8086);
}

TEST(MachineConfig, CreatesAMissingFlashFileBlankAndKeepsAnExistingOne) {
    TempDir dir;
    // 64 KiB matches the second flash's size_kb of 64, so the file is accepted as it is and must
    // not be rewritten.
    WriteFileBytes(dir.file("kept.bin"), std::string(64 * 1024, '\x5A'));
    WriteFileBytes(dir.file("machine.json"), R"({ "controllers": [
        { "bus": 1, "device": 0, "function": 0, "device_id": "0x0742",
          "flash": { "part": "MX25L4006E", "contents": "new.bin" } },
        { "bus": 2, "device": 0, "function": 0, "device_id": "0x0742",
          "flash": { "jedec_id": "12 34 56", "size_kb": 64, "contents": "kept.bin" } } ] })");
    std::string error;
    auto m = LoadMachineConfig(dir.path(), error);
    ASSERT_TRUE(m) << error;
    // Without size_kb the size comes from the named part: 512 KiB.
    EXPECT_EQ(m->controllers[0].flash->size_kb, 512u);
    // The missing new.bin is created at the part's full size with every byte 0xFF.
    EXPECT_EQ(ReadFileBytes(dir.file("new.bin")), std::string(512 * 1024, '\xFF'));
    // contents is resolved against the machine directory, not the working directory.
    EXPECT_EQ(m->controllers[1].flash->contents_path, dir.file("kept.bin"));
    EXPECT_EQ(ReadFileBytes(dir.file("kept.bin")), std::string(64 * 1024, '\x5A'));
    const zeqio::sim::IdBytes id{0x12, 0x34, 0x56};
    // "12 34 56" is read as three hex bytes.
    EXPECT_EQ(m->controllers[1].flash->jedec_id, id);
}

// One refused machine.json. name becomes the test's suffix, and expected need only appear
// somewhere in the message.
struct BadMachine {
    const char* name;
    const char* json;      // nullptr: no machine.json at all
    const char* expected;  // part of the message
};

class MachineConfigFault : public testing::TestWithParam<BadMachine> {};

TEST_P(MachineConfigFault, IsRefusedWithOneLineNamingTheFileAndTheFault) {
    TempDir dir;
    // short.bin is written for every case, but only ContentsOfTheWrongSize names it: 1000 bytes
    // against the 524288 of a 512 KiB part.
    WriteFileBytes(dir.file("short.bin"), std::string(1000, '\xFF'));
    if (GetParam().json != nullptr) WriteFileBytes(dir.file("machine.json"), GetParam().json);
    std::string error;
    EXPECT_FALSE(LoadMachineConfig(dir.path(), error));
    // Each message is a single line that starts with the full machine.json path and ": ".
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(error.rfind(dir.file("machine.json") + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// The ranges checked are bus 0..255 and device 0..31, so "0x20" reports as 32. An explicit bar
// that meets another controller's 0xF7000000-0xF7000FFF register space is refused whether that
// space was given or assigned by default.
INSTANTIATE_TEST_SUITE_P(
    Faults, MachineConfigFault,
    testing::Values(
        BadMachine{"MissingFile", nullptr, "cannot read: No such file or directory"},
        BadMachine{"SyntaxError", R"({ "controllers": [ )", "syntax error"},
        BadMachine{"MissingRequiredField",
                   R"({ "controllers": [ { "bus": 1, "device": 0, "function": 0 } ] })",
                   "controllers[0]: missing required field \"device_id\""},
        BadMachine{
            "BusOutOfRange",
            R"({ "controllers": [ { "bus": 256, "device": 0, "function": 0, "device_id": 1858 } ] })",
            "controllers[0].bus: 256 is out of range (0..255)"},
        BadMachine{
            "DeviceOutOfRange",
            R"({ "devices": [ { "bus": 0, "device": "0x20", "function": 0, "vendor_id": 1, "device_id": 2 } ] })",
            "devices[0].device: 32 is out of range (0..31)"},
        BadMachine{
            "NotANumber",
            R"({ "controllers": [ { "bus": "3x", "device": 0, "function": 0, "device_id": 1858 } ] })",
            "controllers[0].bus: not a number"},
        BadMachine{
            "TwoFunctionsAtOneAddress",
            R"({ "controllers": [ { "bus": 3, "device": 0, "function": 0, "device_id": 1858 } ],
                   "devices": [ { "bus": 3, "device": 0, "function": 0, "vendor_id": 1, "device_id": 2 } ] })",
            "devices[0]: two functions at bus 3 device 0 function 0"},
        BadMachine{"ContentsOfTheWrongSize",
                   R"({ "controllers": [ { "bus": 3, "device": 0, "function": 0, "device_id": 1858,
                   "flash": { "part": "MX25L4006E", "contents": "short.bin" } } ] })",
                   "holds 1000 bytes, the chip has 524288"},
        BadMachine{"UnknownPart",
                   R"({ "controllers": [ { "bus": 3, "device": 0, "function": 0, "device_id": 1858,
                   "flash": { "part": "NOSUCHPART" } } ] })",
                   "unknown part \"NOSUCHPART\""},
        BadMachine{"BadTiming",
                   R"({ "controllers": [ { "bus": 3, "device": 0, "function": 0, "device_id": 1858,
                   "flash": { "timing": "slow" } } ] })",
                   "controllers[0].flash.timing"},
        BadMachine{"TwoControllersOnOneBar", R"({ "controllers": [
                   { "bus": 3, "device": 0, "function": 0, "device_id": 1858, "bar": "0xF7000000" },
                   { "bus": 4, "device": 0, "function": 0, "device_id": 1858, "bar": "0xF7000000" } ] })",
                   "controllers[1].bar: register space 0xF7000000-0xF7000FFF overlaps that of "
                   "controllers[0]"},
        BadMachine{"ExplicitBarOnAnotherControllersDefault", R"({ "controllers": [
                   { "bus": 3, "device": 0, "function": 0, "device_id": 1858 },
                   { "bus": 4, "device": 0, "function": 0, "device_id": 1858, "bar": "0xF7000000" } ] })",
                   "controllers[1].bar: register space 0xF7000000-0xF7000FFF overlaps that of "
                   "controllers[0]"},
        BadMachine{"EmptyFile", "", "syntax error"},
        BadMachine{"NotAnObject", "[1, 2]", "machine: expected an object"},
        BadMachine{
            "ControllerListedAsDevice",
            R"({ "devices": [ { "bus": 0, "device": 0, "function": 0, "vendor_id": "0x1D42", "device_id": "0x0740" } ] })",
            "list it under \"controllers\""}),
    [](const testing::TestParamInfo<BadMachine>& p) { return std::string(p.param.name); });

// A bar of 0 gives a controller no register space, so two such controllers do not overlap. The
// third's explicit 0xF7001000 is accepted as well.
TEST(MachineConfig, ControllersWithoutARegisterSpaceMayShareBarZero) {
    TempDir dir;
    WriteFileBytes(dir.file("machine.json"), R"({ "controllers": [
        { "bus": 3, "device": 0, "function": 0, "device_id": 1858, "bar": 0 },
        { "bus": 4, "device": 0, "function": 0, "device_id": 1858, "bar": 0 },
        { "bus": 5, "device": 0, "function": 0, "device_id": 1858, "bar": "0xF7001000" } ] })");
    std::string error;
    EXPECT_TRUE(LoadMachineConfig(dir.path(), error)) << error;
}

// What stands where machine.json should be, or instead of the machine directory.
struct OddFile {
    const char* name;
    // Puts the odd entry at machine.json inside the given directory.
    std::function<void(const TempDir&)> make;
    const char* expected;
};

class MachineFileKind : public testing::TestWithParam<OddFile> {};

// Run in a child process, so that a load blocked on the FIFO fails instead of hanging.
TEST_P(MachineFileKind, IsRefusedAtOnceWithOneLineNamingTheFile) {
    TempDir dir;
    GetParam().make(dir);
    const std::string path = dir.file("machine.json");
    // The child runs the load and sends back its message, or "loaded" if the load succeeded, which
    // fails the exact match below. An empty result means no answer came within 5000 or the child
    // crashed.
    const auto error = zeq::test::RunInChildWithin(5000, [&] {
        std::string e;
        return LoadMachineConfig(dir.path(), e) ? std::string("loaded") : e;
    });
    ASSERT_TRUE(error.has_value()) << "the load blocked or crashed";
    // The whole message must match: path, ": cannot read: ", then the kind of file.
    EXPECT_EQ(*error, path + ": cannot read: " + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MachineFileKind,
    testing::Values(
        OddFile{"Directory",
                [](const TempDir& d) { ::mkdir(d.file("machine.json").c_str(), 0755); },
                "is a directory"},
        OddFile{"Fifo", [](const TempDir& d) { ::mkfifo(d.file("machine.json").c_str(), 0600); },
                "is a FIFO"},
        OddFile{
            "Device",
            [](const TempDir& d) { (void)::symlink("/dev/zero", d.file("machine.json").c_str()); },
            "is a character device"},
        OddFile{"DanglingLink",
                [](const TempDir& d) {
                    (void)::symlink(d.file("gone").c_str(), d.file("machine.json").c_str());
                },
                "No such file or directory"}),
    [](const testing::TestParamInfo<OddFile>& p) { return std::string(p.param.name); });

TEST(MachineConfig, AMachineDirectoryThatIsAFileIsRefusedWithOneLine) {
    TempDir dir;
    WriteFileBytes(dir.file("plain"), "{}");
    std::string error;
    // The machine path is a plain file, so plain/machine.json cannot be reached and the lookup
    // fails with "Not a directory".
    EXPECT_FALSE(LoadMachineConfig(dir.file("plain"), error));
    EXPECT_EQ(error, dir.file("plain") + "/machine.json: cannot read: Not a directory");
}

}  // namespace
