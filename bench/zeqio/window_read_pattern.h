// The access pattern of the tool's flash read, as raw configuration accesses: one
// 4-byte input cycle costs ten (wait idle: 2; start the cycle by read-modify-write
// of the control register: 4; wait idle: 2; fetch the data register: 2).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zeq::bench {

inline constexpr uint32_t kFlashBytes = 512 * 1024;
inline constexpr uint8_t kBus = 3;

// A machine directory with one controller at bus 3 and a 512 KB flash holding a
// known pattern.
inline std::string MakeBenchMachine(const zeq::test::TempDir& dir) {
    zeq::test::WriteFileBytes(
        dir.file("machine.json"),
        R"({"controllers":[{"bus":3,"device":0,"function":0,"device_id":"0x0742",
                                  "flash":{"part":"MX25L4006E","contents":"flash.bin"}}]})");
    std::string bytes(kFlashBytes, '\0');
    for (uint32_t i = 0; i < kFlashBytes; ++i)
        bytes[i] = static_cast<char>((i * 7 + (i >> 8)) & 0xFF);
    zeq::test::WriteFileBytes(dir.file("flash.bin"), bytes);
    return bytes;
}

// Reads the whole flash through `read(offset)` / `write(offset, value)` (configuration
// space of the controller), checks it against `want`, prints the figures. Returns
// accesses per second, or 0 when the bytes did not match.
template <class Read, class Write>
double RunWindowRead(const char* label, const std::string& want, Read read, Write write) {
    constexpr uint8_t kIndex = 0xD0, kData = 0xD4;
    constexpr uint32_t kSpiData = 0xA00, kSpiControl = 0xA04;
    uint64_t accesses = 0;
    auto reg = [&](uint32_t index) {
        write(kIndex, index);
        accesses += 2;
        return read(kData);
    };
    auto set_reg = [&](uint32_t index, uint32_t value) {
        write(kIndex, index);
        write(kData, value);
        accesses += 2;
    };
    auto wait_idle = [&] {
        while ((reg(kSpiControl) & 0x20) != 0) {
        }
    };
    std::vector<uint8_t> got(kFlashBytes);
    set_reg(kSpiControl, reg(kSpiControl) | (1u << 16));  // grant
    set_reg(kSpiControl, reg(kSpiControl) & ~(1u << 4));  // select
    set_reg(kSpiData, 0x03);                              // read from address 0
    set_reg(kSpiControl, (reg(kSpiControl) & ~0xFFu) | 0x2C);

    const uint64_t before = accesses;
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t at = 0; at < kFlashBytes; at += 4) {
        wait_idle();
        set_reg(kSpiControl, (reg(kSpiControl) & ~0xFFu) | 0x24);
        wait_idle();
        const uint32_t v = reg(kSpiData);
        for (int k = 0; k < 4; ++k) got[at + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t n = accesses - before;
    set_reg(kSpiControl, reg(kSpiControl) | (1u << 4));
    set_reg(kSpiControl, reg(kSpiControl) & ~(1u << 16));

    const bool same = std::string(got.begin(), got.end()) == want;
    std::printf(
        "%s: read %u KB with %llu configuration accesses (%.1f per 4 bytes) in %.4f s: %.1f "
        "million/s%s\n",
        label, kFlashBytes / 1024, static_cast<unsigned long long>(n),
        4.0 * double(n) / kFlashBytes, seconds, double(n) / seconds / 1e6,
        same ? "" : "  -- DATA MISMATCH");
    return same ? double(n) / seconds : 0.0;
}

// Runs `rounds` reads and prints the best and the median rate: the machine is shared,
// so single runs vary with the load of other processes. 0 when every read matched.
template <class Read, class Write>
int RunRounds(const char* label, const std::string& want, int rounds, Read read, Write write) {
    std::vector<double> rates;
    for (int r = 0; r < rounds; ++r) {
        const double rate = RunWindowRead(label, want, read, write);
        if (rate == 0.0) return 1;
        rates.push_back(rate);
    }
    std::sort(rates.begin(), rates.end());
    std::printf(
        "%s: configuration accesses per second: best %.1f million, median %.1f million (goal: 50 "
        "million)\n",
        label, rates.back() / 1e6, rates[rates.size() / 2] / 1e6);
    return 0;
}

}  // namespace zeq::bench
