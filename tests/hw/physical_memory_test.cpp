// ReadPhysical and WritePhysicalByte: the window rules and the settling waits,
// against a fake I/O library, then once through libzeqio.so.
#include "hw/physical_memory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/fake_clock.h"
#include "common/status.h"
#include "tests/support/sim_machine_dir.h"

namespace {

using zeq::FakeClock;

// Physical memory as a map of bytes. A window's linear address is 4-byte aligned,
// or 2 bytes off alignment when `misalign` is set, whatever the physical address.
class FakeMemoryIo final : public zeq::IoLibrary {
  public:
    // Read through operator[], so a byte never stored reads as 0 and is added to the map.
    std::map<uint32_t, uint8_t> memory;
    std::vector<uint32_t> maps;    // physical addresses mapped, in order
    std::vector<uint32_t> unmaps;  // linear addresses unmapped
    int reads = 0;
    // Compared with `reads` before it is incremented, so 2 fails the third call; the default -1
    // never matches because `reads` starts at 0 and only grows.
    int fail_on_read = -1;  // 0-based index of the ReadMEM call that fails
    uint32_t write_result = 0;
    bool misalign = false;

    // The window's linear address is the physical address rounded down to 4, plus 0x100000, plus 2
    // when misaligned. delta_ keeps linear minus physical so that later ReadMEM and WriteMEM calls
    // land back on physical bytes. For 0xF7000EFE, aligned gives 0xF7100EFC and misaligned gives
    // 0xF7100EFE.
    uint32_t MapZeqIO(uint32_t physical, uint32_t length) override {
        EXPECT_EQ(length, 4096u);
        maps.push_back(physical);
        const uint32_t linear = 0x100000 + (physical & ~3u) + (misalign ? 2 : 0);
        delta_ = linear - physical;
        return linear;
    }
    uint32_t UnmapZeqIO(uint32_t linear, uint32_t length) override {
        EXPECT_EQ(length, 4096u);
        unmaps.push_back(linear);
        return 1;
    }
    uint32_t ReadMEM(uint32_t linear, uint32_t size, void* buffer) override {
        EXPECT_EQ(size, 1u);
        // A failing call still counts, and returns 0x77 before the buffer is touched.
        if (reads++ == fail_on_read) return 0x77;
        static_cast<uint8_t*>(buffer)[0] = memory[Physical(linear)];
        return 0;
    }
    uint32_t WriteMEM(uint32_t linear, uint32_t size, const void* value) override {
        EXPECT_EQ(size, 1u);
        // A nonzero write_result is returned as the failure and leaves memory unchanged.
        if (write_result == 0) memory[Physical(linear)] = *static_cast<const uint8_t*>(value);
        return write_result;
    }
    uint32_t LoadZeqIODriver() override { return 1; }
    uint32_t UnloadZeqIODriver() override { return 1; }
    // Fixed answers; none of these tests scans the bus.
    uint32_t PCI_Read_DWORD(uint32_t, uint32_t, uint32_t, uint32_t) override { return ~0u; }
    uint32_t PCI_Write_DWORD(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {
        return 0;
    }
    uint32_t PCI_Read_BYTE(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0xFF; }

  private:
    // Unsigned subtraction of the latest window's delta, which undoes the addition made in
    // MapZeqIO even when it wrapped.
    uint32_t Physical(uint32_t linear) const { return linear - delta_; }
    uint32_t delta_ = 0;
};

// The four bytes from 0xF7000FFE straddle a 4 KB page boundary, yet one map at the start address
// covers them: the window runs 4096 bytes from where the read begins, not from a page start.
TEST(ReadPhysical, ReadsAcrossAPageBoundaryFromOneWindow) {
    FakeMemoryIo io;
    for (uint32_t k = 0; k < 4; ++k) io.memory[0xF7000FFE + k] = static_cast<uint8_t>(0xA0 + k);
    uint8_t out[4] = {};
    EXPECT_EQ(zeq::ReadPhysical(io, out, 4, 0xF7000FFE), 0);
    EXPECT_EQ(io.maps, std::vector<uint32_t>{0xF7000FFE});
    EXPECT_EQ(io.unmaps.size(), 1u);
    EXPECT_EQ(out[0], 0xA0);
    EXPECT_EQ(out[3], 0xA3);
}

// 8196 bytes need three windows of 4096, at 0x10000000, 0x10001000 and 0x10002000; the last holds
// only the final 4 bytes, and out[8192] is its first byte. Each window is unmapped.
TEST(ReadPhysical, MovesTheWindowOnlyAfter4096Bytes) {
    FakeMemoryIo io;
    io.memory[0x10002000] = 0x42;
    std::vector<uint8_t> out(8196);
    EXPECT_EQ(zeq::ReadPhysical(io, out.data(), 8196, 0x10000000), 0);
    EXPECT_EQ(io.maps, (std::vector<uint32_t>{0x10000000, 0x10001000, 0x10002000}));
    EXPECT_EQ(io.unmaps.size(), 3u);
    EXPECT_EQ(out[8192], 0x42);
}

// The third byte read fails, yet none of `out` changes, so bytes reach the destination only after
// every read succeeds. The window is still unmapped once.
TEST(ReadPhysical, AFailingByteReturnsItsCodeAndLeavesTheDestinationAlone) {
    FakeMemoryIo io;
    io.fail_on_read = 2;
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_EQ(zeq::ReadPhysical(io, out, 4, 0xF7000D54), 0x77);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[3], 9);
    EXPECT_EQ(io.unmaps.size(), 1u);
}

// A size of 3 is refused before any window is mapped.
TEST(ReadPhysical, RefusesASizeThatIsNotAWholeNumberOfDwords) {
    FakeMemoryIo io;
    uint8_t out[4] = {};
    EXPECT_EQ(zeq::ReadPhysical(io, out, 3, 0xF7000D54), zeq::kStatusInvalid);
    EXPECT_TRUE(io.maps.empty());
}

struct WriteCase {
    bool misalign;
    uint32_t result;
    // Total sleep the FakeClock should record for the write.
    uint64_t slept_ms;
};

class WritePhysicalByteWaits : public testing::TestWithParam<WriteCase> {};

// The four cases give 100 ms after a successful store, plus 100 ms more whenever the window's
// linear address is misaligned. That extra wait happens even when the store fails, and an aligned
// failing store sleeps not at all.
TEST_P(WritePhysicalByteWaits, AroundTheStore) {
    FakeMemoryIo io;
    io.misalign = GetParam().misalign;
    io.write_result = GetParam().result;
    FakeClock clock;
    const uint8_t value = 0x5C;
    EXPECT_EQ(zeq::WritePhysicalByte(io, clock, 0xF7000EFE, &value),
              static_cast<int>(GetParam().result));
    EXPECT_EQ(clock.slept_ms(), GetParam().slept_ms);
    EXPECT_EQ(io.unmaps.size(), 1u);
    // Memory is checked only on success, since the fake stores nothing when write_result is
    // nonzero.
    if (GetParam().result == 0) {
        EXPECT_EQ(io.memory[0xF7000EFE], 0x5C);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WritePhysicalByteWaits,
                         testing::Values(WriteCase{false, 0, 100}, WriteCase{true, 0, 200},
                                         WriteCase{false, 5, 0}, WriteCase{true, 5, 100}),
                         [](const testing::TestParamInfo<WriteCase>& p) {
                             // Gives names such as AlignedWritten or MisalignedFailing.
                             return std::string(p.param.misalign ? "Misaligned" : "Aligned") +
                                    (p.param.result == 0 ? "Written" : "Failing");
                         });

// The controller's BAR is 0xF7000000, so mmio offsets 0xF32 and 0xF33 are the physical bytes
// 0xF7000F32 and 0xF7000F33 read back below.
TEST(PhysicalMemoryOnTheSimulatedMachine, ReadsAndWritesControllerRegisters) {
    zeq::test::SimMachineDir machine(R"({ "controllers": [ { "bus": 3, "device": 0, "function": 0,
        "device_id": "0x0742", "bar": "0xF7000000", "mmio": { "0xF32": "0x81", "0xF33": "0x7E" } } ] })");
    zeq::IoLibrary& io = zeq::DriverIo();
    // DriverIo is the real library here; a 0 from loading it fails the test.
    ASSERT_NE(io.LoadZeqIODriver(), 0u);
    FakeClock clock;
    uint8_t out[4] = {};
    EXPECT_EQ(zeq::ReadPhysical(io, out, 4, 0xF7000F32), 0);
    EXPECT_EQ(out[0], 0x81);
    EXPECT_EQ(out[1], 0x7E);
    const uint8_t value = 0xA6;
    EXPECT_EQ(zeq::WritePhysicalByte(io, clock, 0xF7000F32, &value), 0);
    EXPECT_EQ(clock.slept_ms(), 200u);  // the register's address is not 4-byte aligned
    EXPECT_EQ(zeq::ReadPhysical(io, out, 4, 0xF7000F32), 0);
    EXPECT_EQ(out[0], 0xA6);
    // Outside every controller: the read fails and reports the library's code.
    EXPECT_NE(zeq::ReadPhysical(io, out, 4, 0x80000000), 0);
    // Unloaded so that a later test loading the driver starts from a fresh load.
    io.UnloadZeqIODriver();
}

}  // namespace
