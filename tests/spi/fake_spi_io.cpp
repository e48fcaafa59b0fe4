/*
 * Emulates a controller whose SPI registers sit behind an index/data window in configuration
 * space, with a flash chip on its bus and byte-wide mapped memory. Control-register writes drive
 * chip select, bus grant and byte cycles. Clearing the deselect bit opens a frame, each cycle adds
 * sent or received bytes to the newest frame, and setting the bit again lets Deselect carry out
 * that frame's command. Configuration accesses and memory stores are logged for comparison.
 */
#include "tests/spi/fake_spi_io.h"

#include <algorithm>

namespace zeq::test {
namespace {
constexpr uint32_t kWindowIndex = 0xD0;
constexpr uint32_t kWindowData = 0xD4;
constexpr uint32_t kData = 0xA00;
constexpr uint32_t kControl = 0xA04;
constexpr uint32_t kDeselect = 1u << 4;
constexpr uint32_t kBusy = 1u << 5;
constexpr uint32_t kOutput = 1u << 3;
constexpr uint32_t kRequest = 1u << 16;
constexpr uint32_t kGrant = 1u << 17;
constexpr uint8_t kWel = 0x02;
constexpr uint32_t kLinearBase = 0x40000000;

// Takes the 24-bit big-endian address in bytes 1 to 3 after the opcode: {0x03, 0x00, 0x01, 0x23}
// gives 0x123, and a frame shorter than four bytes gives 0.
uint32_t Address(const std::vector<uint8_t>& out) {
    if (out.size() < 4) return 0;
    return uint32_t{out[1]} << 16 | uint32_t{out[2]} << 8 | out[3];
}
}  // namespace

FakeSpiIo::FakeSpiIo() {
    config[0x00] = 0x07421D42;
    config[0x24] = kBar;
}

uint32_t FakeSpiIo::PCI_Read_DWORD(uint32_t, uint32_t, uint32_t, uint32_t offset) {
    uint32_t value = 0;
    if (offset == kWindowIndex) {
        value = window_index_;
    } else if (offset == kWindowData) {
        value = RegRead(window_index_);
    } else if (auto it = config.find(offset); it != config.end()) {
        value = it->second;
    }
    config_log.push_back({false, offset, value});
    return value;
}

uint32_t FakeSpiIo::PCI_Write_DWORD(uint32_t, uint32_t, uint32_t, uint32_t offset, uint32_t value) {
    config_log.push_back({true, offset, value});
    if (offset == kWindowIndex) {
        // The low two bits are dropped, so the data offset reaches only dword-aligned registers.
        window_index_ = value & ~3u;
    } else if (offset == kWindowData) {
        RegWrite(window_index_, value);
    }
    return 1;
}

uint32_t FakeSpiIo::RegRead(uint32_t index) {
    if (index == kData) return data_;
    if (index == kControl) return control_;
    return 0;
}

void FakeSpiIo::RegWrite(uint32_t index, uint32_t value) {
    if (index == kData) {
        data_ = value;
        return;
    }
    if (index != kControl) return;
    const bool was_selected = (control_ & kDeselect) == 0;
    // The grant bit never comes from the written value: it is set only when the request bit is
    // written and grant_never is false, so a write without the request drops it.
    control_ = value & ~kGrant;
    if ((value & kRequest) != 0 && !grant_never) control_ |= kGrant;
    const bool now_selected = (control_ & kDeselect) == 0;
    // Only a change of the deselect bit (set means deselected, as at start) opens or closes a
    // frame; rewriting the same state does neither.
    if (!was_selected && now_selected) Select();
    if (was_selected && !now_selected) Deselect();
    if ((value & kBusy) != 0 && !stuck_busy) {
        // The low three bits give the byte count (0 to 7) and bit 3 the direction; the cycle
        // finishes inside this write, so busy reads clear afterwards unless stuck_busy holds it.
        RunCycle(value & 7u, (value & kOutput) != 0);
        control_ &= ~kBusy;
    }
}

void FakeSpiIo::Select() {
    frames.emplace_back();
}

void FakeSpiIo::RunCycle(uint32_t count, bool output) {
    const bool granted = (control_ & kGrant) != 0;
    if (output) {
        if (!granted) return;  // the bus is the controller's: the bytes go nowhere
        for (uint32_t k = 0; k < count; ++k)
            frames.back().out.push_back(static_cast<uint8_t>(data_ >> 8 * k));
        return;
    }
    data_ = 0;
    for (uint32_t k = 0; k < count; ++k) {
        // Received bytes pack the same way; without the grant each reads 0xFF and none is
        // recorded.
        const uint8_t byte = granted ? ChipIn() : 0xFF;
        if (granted) frames.back().in.push_back(byte);
        data_ |= uint32_t{byte} << 8 * k;
    }
}

uint8_t FakeSpiIo::ChipIn() {
    const SpiFrame& frame = frames.back();
    if (frame.out.empty()) return 0xFF;
    const size_t k = frame.in.size();
    switch (frame.out[0]) {
        case 0x9F:
            return k < 3 ? chip.jedec_id[k] : 0xFF;
        case 0xAB:
            return chip.signature_id[k % 3];
        case 0x05: {
            // While busy_left_ is positive, each status read shows bit 0 set and uses one up.
            const bool busy = busy_left_ > 0;
            if (busy) --busy_left_;
            return static_cast<uint8_t>(chip.status | (busy ? 1 : 0));
        }
        case 0x03: {
            const uint32_t address =
                static_cast<uint32_t>((Address(frame.out) + k) % chip.memory.size());
            const auto stuck = chip.stuck_zero.find(address);
            const uint8_t mask = stuck == chip.stuck_zero.end() ? 0 : stuck->second;
            return static_cast<uint8_t>(chip.memory[address] & ~mask);
        }
        default:
            return 0xFF;
    }
}

void FakeSpiIo::Deselect() {
    const std::vector<uint8_t>& out = frames.back().out;
    if (out.empty()) return;
    // Commands act on the whole frame at deselect; WEL is sampled before the command can change
    // it.
    const bool wel = (chip.status & kWel) != 0;
    const auto finish_write = [&] {
        chip.status &= static_cast<uint8_t>(~kWel);
        busy_left_ = chip.busy_reads_after_write;
    };
    switch (out[0]) {
        case 0x06:
            chip.status |= kWel;
            break;
        case 0x50:
            ewsr_ = true;
            break;
        case 0x01:
            if ((wel || ewsr_) && out.size() >= 2) {
                chip.status = static_cast<uint8_t>(out[1] & ~kWel);
                ewsr_ = false;
                finish_write();
            }
            break;
        case 0xC7:
        case 0x60:
            if (wel) {
                std::fill(chip.memory.begin(), chip.memory.end(), 0xFF);
                finish_write();
            }
            break;
        case 0x02:
            if (wel && out.size() >= 4) {
                const uint32_t address = Address(out);
                for (size_t k = 4; k < out.size(); ++k) {
                    const uint32_t at =
                        static_cast<uint32_t>((address + k - 4) % chip.memory.size());
                    const auto stuck = chip.stuck_one.find(at);
                    // Programming can only clear bits; bits listed in stuck_one stay set.
                    chip.memory[at] &= out[k] | (stuck == chip.stuck_one.end() ? 0 : stuck->second);
                }
                finish_write();
            }
            break;
        default:
            break;
    }
}

size_t FakeSpiIo::CountFrames(uint8_t opcode) const {
    return static_cast<size_t>(std::ranges::count_if(
        frames, [&](const SpiFrame& f) { return !f.out.empty() && f.out[0] == opcode; }));
}

uint32_t FakeSpiIo::MapZeqIO(uint32_t physical_address, uint32_t) {
    windows_.push_back(physical_address);
    // Each mapping gets its own 64 KiB slot above kLinearBase and keeps the low 12 bits: a second
    // mapping of 0xF7000123 returns 0x40010123.
    return kLinearBase + static_cast<uint32_t>(windows_.size() - 1) * 0x10000 +
           (physical_address & 0xFFF);
}

uint32_t FakeSpiIo::Physical(uint32_t linear) const {
    const uint32_t start = windows_.at((linear - kLinearBase) >> 16);
    // Inverse of MapZeqIO: 0x40010523 picks slot 1, start 0xF7000123, giving 0xF7000523; at()
    // throws for a slot never mapped.
    return start + ((linear & 0xFFFF) - (start & 0xFFF));
}

uint32_t FakeSpiIo::ReadMEM(uint32_t linear, uint32_t size, void* buffer) {
    // Sizes other than 1 return 3 and listed failing addresses return 2; an address never written
    // reads 0, as operator[] inserts it.
    if (size != 1) return 3;
    const uint32_t address = Physical(linear);
    if (failing_physical.contains(address)) return 2;
    static_cast<uint8_t*>(buffer)[0] = physical[address];
    return 0;
}

uint32_t FakeSpiIo::WriteMEM(uint32_t linear, uint32_t size, const void* value) {
    if (size != 1) return 3;
    const uint32_t address = Physical(linear);
    if (failing_physical.contains(address)) return 2;
    const uint8_t byte = static_cast<const uint8_t*>(value)[0];
    physical[address] = byte;
    mem_writes.push_back({address, byte});
    return 0;
}

}  // namespace zeq::test
