// Drives a simulated controller's SPI master by raw configuration accesses (window
// index at 0xD0, window data at 0xD4), the way the hardware is reached, without the
// tool's own SPI code. Also loads a one-controller machine for the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/fake_clock.h"
#include "tests/support/temp_dir.h"
#include "zeqio/sim/sim_machine.h"

namespace zeq::test {

inline constexpr uint8_t kIndex = 0xD0;
inline constexpr uint8_t kData = 0xD4;
inline constexpr uint32_t kSpiData = 0xA00;
inline constexpr uint32_t kSpiControl = 0xA04;
inline constexpr uint32_t kDeselectBit = 1u << 4;
inline constexpr uint32_t kBusyBit = 1u << 5;
inline constexpr uint32_t kRequestBit = 1u << 16;
inline constexpr uint32_t kGrantBit = 1u << 17;

class SpiWindow {
  public:
    explicit SpiWindow(zeqio::sim::SimMachine& m, uint8_t bus = 3) : m_(m), bus_(bus) {}

    uint32_t Reg(uint32_t index) {
        m_.ConfigWrite32(bus_, 0, 0, kIndex, index);
        return m_.ConfigRead32(bus_, 0, 0, kData);
    }
    void SetReg(uint32_t index, uint32_t value) {
        m_.ConfigWrite32(bus_, 0, 0, kIndex, index);
        m_.ConfigWrite32(bus_, 0, 0, kData, value);
    }
    void Grant() { SetReg(kSpiControl, Reg(kSpiControl) | kRequestBit); }
    void Release() { SetReg(kSpiControl, Reg(kSpiControl) & ~kRequestBit); }
    void Select() { SetReg(kSpiControl, Reg(kSpiControl) & ~kDeselectBit); }
    void Deselect() { SetReg(kSpiControl, Reg(kSpiControl) | kDeselectBit); }

    // One cycle: rewrite the control register's low byte as count | 0x20 (| 0x08 out).
    // With `wait_idle` the call then reads the control register until busy clears
    // (for machines whose master stays busy for a few reads).
    void Start(uint32_t count, bool output) {
        const uint32_t low = count | 0x20 | (output ? 0x08 : 0);
        SetReg(kSpiControl, (Reg(kSpiControl) & ~0xFFu) | low);
        for (int reads = 0; wait_idle && reads < 1000 && (Reg(kSpiControl) & kBusyBit) != 0;
             ++reads) {
        }
    }
    bool wait_idle = false;
    void Out(const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); i += 4) {
            const size_t n = std::min<size_t>(4, bytes.size() - i);
            uint32_t v = 0;
            for (size_t k = 0; k < n; ++k) v |= uint32_t{bytes[i + k]} << (8 * k);
            SetReg(kSpiData, v);
            Start(static_cast<uint32_t>(n), true);
        }
    }
    std::vector<uint8_t> In(size_t count) {
        std::vector<uint8_t> out;
        while (out.size() < count) {
            const size_t n = std::min<size_t>(4, count - out.size());
            Start(static_cast<uint32_t>(n), false);
            const uint32_t v = Reg(kSpiData);
            for (size_t k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
        }
        return out;
    }
    // One framed command: select, bytes out, `in` bytes in, deselect.
    std::vector<uint8_t> Command(const std::vector<uint8_t>& out, size_t in = 0) {
        Select();
        Out(out);
        std::vector<uint8_t> got = In(in);
        Deselect();
        return got;
    }

    uint8_t Status() { return Command({0x05}, 1)[0]; }
    void WriteEnable() { Command({0x06}); }
    // Reads status until not busy (at most `polls` times); the last status read.
    uint8_t WaitReady(int polls = 100) {
        uint8_t s = 0xFF;
        for (int i = 0; i < polls && ((s = Status()) & 1) != 0; ++i) {
        }
        return s;
    }
    std::vector<uint8_t> Read(uint32_t addr, size_t n) {
        return Command(WithAddress(0x03, addr, {}), n);
    }
    static std::vector<uint8_t> WithAddress(uint8_t opcode, uint32_t addr,
                                            const std::vector<uint8_t>& data) {
        std::vector<uint8_t> out(4 + data.size());
        out[0] = opcode;
        out[1] = static_cast<uint8_t>(addr >> 16);
        out[2] = static_cast<uint8_t>(addr >> 8);
        out[3] = static_cast<uint8_t>(addr);
        for (size_t i = 0; i < data.size(); ++i) out[4 + i] = data[i];
        return out;
    }
    void Program(uint32_t addr, const std::vector<uint8_t>& data, uint8_t opcode = 0x02) {
        Command(WithAddress(opcode, addr, data));
    }

  private:
    zeqio::sim::SimMachine& m_;
    uint8_t bus_;
};

// Equal byte strings, or where the first difference lies (flash images are too big to print).
inline ::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
    if (got.size() != want.size()) {
        return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
    }
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            return ::testing::AssertionFailure()
                   << "first difference at 0x" << std::hex << i << ": 0x"
                   << int(static_cast<uint8_t>(got[i])) << " instead of 0x"
                   << int(static_cast<uint8_t>(want[i]));
        }
    }
    return ::testing::AssertionSuccess();
}

// A machine directory holding one controller at bus 3 with the given flash block
// (JSON object text, or "null"), loaded in-process with a fake clock behind the
// datasheet timing.
class OneChipMachine {
  public:
    explicit OneChipMachine(const std::string& flash_json,
                            const std::string& controller_extra = "") {
        WriteFileBytes(dir.file("machine.json"),
                       R"({"controllers":[{"bus":3,"device":0,"function":0,"device_id":"0x0742",)" +
                           controller_extra + R"("flash":)" + flash_json + "}]}");
        Reload();
    }
    // A fresh power-up of the same machine (the flash contents stay).
    void Reload() {
        machine.reset();
        std::string error;
        machine = zeqio::sim::SimMachine::Load(dir.path(), error, &time);
        ASSERT_NE(machine, nullptr) << error;
        spi = std::make_unique<SpiWindow>(*machine);
        spi->Grant();
    }
    // Powers the machine up again with the flash file holding `bytes`.
    void PowerUpWith(const std::string& bytes) {
        machine.reset();  // unmaps the file before it is rewritten
        WriteFileBytes(dir.file("flash0.bin"), bytes);
        Reload();
    }
    std::string contents() const { return ReadFileBytes(dir.file("flash0.bin")); }
    zeqio::sim::SpiCounters counters() const { return machine->controller(0).spi_counters(); }

    TempDir dir;
    FakeClock clock{0};
    zeqio::sim::ClockSimTime time{clock};
    std::unique_ptr<zeqio::sim::SimMachine> machine;
    std::unique_ptr<SpiWindow> spi;
};

// A case's name: the part (from a flash description's "part", else "Chip"), the
// opcode in hex and the case's place in the table, which keeps two alike apart.
inline std::string PartOpcodeName(const std::string& flash, uint8_t opcode, size_t index) {
    std::string part = "Chip";
    if (const size_t at = flash.find("\"part\":\""); at != std::string::npos) {
        part = flash.substr(at + 8, flash.find('"', at + 8) - at - 8);
    } else if (flash.find('{') == std::string::npos && !flash.empty()) {
        part = flash;
    }
    char op[8];
    std::snprintf(op, sizeof op, "_%02X_", opcode);
    return part + op + std::to_string(index);
}

}  // namespace zeq::test
