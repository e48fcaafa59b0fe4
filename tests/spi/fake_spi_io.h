// A recording fake of the I/O library for exact access sequences: one controller
// whose configuration space has the register window, an SPI master that runs each
// cycle at once, a small scripted flash chip behind it, and a byte-addressed
// physical memory for the link mode registers. Every call is recorded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "hw/io_library.h"

namespace zeq::test {

struct ConfigAccess {
    bool write;
    uint32_t offset;
    uint32_t value;
    bool operator==(const ConfigAccess&) const = default;
};

struct MemWrite {
    uint32_t physical;
    uint8_t value;
    bool operator==(const MemWrite&) const = default;
};

// One chip-select frame: bytes sent and bytes received while selected.
struct SpiFrame {
    std::vector<uint8_t> out;
    std::vector<uint8_t> in;
    bool operator==(const SpiFrame&) const = default;
};

// The scripted flash: answers the ID commands, keeps a status register with the
// write enable latch and busy bit, and an array that programming can only clear.
struct FakeChip {
    std::array<uint8_t, 3> jedec_id = {0xC2, 0x20, 0x13};
    std::array<uint8_t, 3> signature_id = {0xFF, 0xFF, 0xFF};
    uint8_t status = 0x00;
    int busy_reads_after_write = 0;  // status reads that show busy after a program or erase
    std::vector<uint8_t> memory = std::vector<uint8_t>(4096, 0xFF);
    std::map<uint32_t, uint8_t> stuck_zero;  // address -> bits that always read 0
    std::map<uint32_t, uint8_t> stuck_one;   // address -> bits that programming cannot clear
};

class FakeSpiIo final : public IoLibrary {
  public:
    static constexpr uint32_t kBar = 0xF7000000;

    FakeSpiIo();

    uint32_t LoadZeqIODriver() override { return 1; }
    uint32_t UnloadZeqIODriver() override { return 1; }
    uint32_t PCI_Read_DWORD(uint32_t bus, uint32_t device, uint32_t function,
                            uint32_t offset) override;
    uint32_t PCI_Write_DWORD(uint32_t bus, uint32_t device, uint32_t function, uint32_t offset,
                             uint32_t value) override;
    uint32_t PCI_Read_BYTE(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0xFF; }
    uint32_t MapZeqIO(uint32_t physical, uint32_t length) override;
    uint32_t UnmapZeqIO(uint32_t, uint32_t) override { return 1; }
    uint32_t ReadMEM(uint32_t linear, uint32_t size, void* buffer) override;
    uint32_t WriteMEM(uint32_t linear, uint32_t size, const void* value) override;

    // Configuration dwords outside the window (0x00 IDs, 0x24 memory base).
    std::map<uint32_t, uint32_t> config;
    // The controller never grants the bus / never ends a cycle.
    bool grant_never = false;
    bool stuck_busy = false;
    FakeChip chip;
    // Physical memory (link mode registers) and reads that fail with code 2.
    std::map<uint32_t, uint8_t> physical;
    std::set<uint32_t> failing_physical;

    std::vector<ConfigAccess> config_log;
    std::vector<SpiFrame> frames;
    std::vector<MemWrite> mem_writes;
    uint32_t control() const { return control_; }
    uint32_t data() const { return data_; }
    // Frames whose first byte is `opcode`.
    size_t CountFrames(uint8_t opcode) const;

  private:
    uint32_t RegRead(uint32_t index);
    void RegWrite(uint32_t index, uint32_t value);
    void RunCycle(uint32_t count, bool output);
    void Select();
    void Deselect();
    uint8_t ChipIn();
    uint32_t Physical(uint32_t linear) const;

    uint32_t window_index_ = 0;
    uint32_t data_ = 0;
    uint32_t control_ = 0x10;
    bool ewsr_ = false;
    int busy_left_ = 0;
    std::vector<uint32_t> windows_;  // physical start of each mapped window
};

}  // namespace zeq::test
