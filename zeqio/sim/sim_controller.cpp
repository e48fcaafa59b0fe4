/*
 * Models the controller's configuration space, which is a fixed table of 64 dwords, together with
 * a window in it that reaches the 4 KB register space. The same register space is also open to
 * byte-wide physical access. One spin lock serialises every access. Both paths meet in RegRead32
 * and RegWrite32. These send the SPI data and control registers to the SPI master and keep every
 * other offset in a byte array, which is seeded from config.mmio.
 */
#include "zeqio/sim/sim_controller.h"

#include "zeqio/backend.h"

namespace zeqio::sim {

SimController::SimController(const ControllerConfig& config, std::unique_ptr<SpiFlashChip> chip)
    : config_(config), bar_(config.bar), spi_(config, std::move(chip)) {
    // Device ID goes in the high half and vendor ID in the low half, as a little-endian dword read
    // at offset 0.
    config_space_[kCfgId / 4] = (uint32_t{config.device_id} << 16) | config.vendor_id;
    config_space_[kCfgCommand / 4] = 0x00100006;  // memory space and bus master on; capability list
    config_space_[kCfgClass / 4] = 0x01060101;    // mass storage, SATA, AHCI; revision 1
    config_space_[kCfgBar5 / 4] = config.bar;     // 32-bit non-prefetchable memory BAR
    config_space_[kCfgSubsystem / 4] =
        (uint32_t{config.subsystem_id} << 16) | config.subsystem_vendor_id;
    // The link status byte sits inside the dword at 0x90. With 0x92 % 4 = 2 the shift is 16, so
    // link_status 3 is stored as 0x00030000 in entry 0x24.
    config_space_[kCfgLinkStatus / 4] = uint32_t{config.link_status} << 8 * (kCfgLinkStatus % 4);
    // The parser limits mmio keys to below kRegisterSpaceSize, so every key indexes regs_.
    for (const auto& [offset, value] : config.mmio) regs_[offset] = value;
}

uint32_t SimController::ConfigRead32(uint8_t offset) {
    std::lock_guard lock(mu_);
    ++counters_.config_reads;
    switch (offset) {
        case kCfgWindowIndex:
            return window_index_;
        case kCfgWindowData:
            return RegRead32(window_index_);
        default:
            // Any uint8_t offset divided by 4 is at most 63, so the lookup stays inside the table.
            // An unaligned offset returns the dword that contains it.
            return config_space_[offset / 4];
    }
}

void SimController::ConfigWrite32(uint8_t offset, uint32_t value) {
    std::lock_guard lock(mu_);
    ++counters_.config_writes;
    switch (offset) {
        case kCfgWindowIndex:
            // For example, an index of 0x102 becomes 0x100. An index at or past 0x1000 is kept,
            // and later window accesses then read 0 or are dropped.
            window_index_ = value & ~3u;  // the window reaches whole registers only
            break;
        case kCfgWindowData:
            RegWrite32(window_index_, value);
            break;
        default:
            break;  // identity, BAR and subsystem IDs are not writable here
    }
}

uint32_t SimController::RegRead32(uint32_t offset) {
    switch (offset) {
        case kSpiDataRegister:
            return spi_.ReadData();
        case kSpiControlRegister:
            return spi_.ReadControl();
        default:
            // Both callers pass offsets aligned to 4, so offset + 3 is at most 0xFFF and stays
            // inside regs_. Bytes are put together little-endian.
            if (offset >= kRegisterSpaceSize) return 0;  // nothing decodes there
            return uint32_t{regs_[offset]} | uint32_t{regs_[offset + 1]} << 8 |
                   uint32_t{regs_[offset + 2]} << 16 | uint32_t{regs_[offset + 3]} << 24;
    }
}

void SimController::RegWrite32(uint32_t offset, uint32_t value) {
    switch (offset) {
        case kSpiDataRegister:
            spi_.WriteData(value);
            break;
        case kSpiControlRegister:
            spi_.WriteControl(value);
            break;
        default:
            if (offset >= kRegisterSpaceSize) return;
            // Stores the four bytes little-endian, matching how RegRead32 puts them back together.
            for (int k = 0; k < 4; ++k) regs_[offset + k] = static_cast<uint8_t>(value >> 8 * k);
    }
}

uint32_t SimController::MmioRead8(uint32_t offset, uint8_t& out) {
    // config_ is const, so this check can be made before taking the lock.
    if (config_.mmio_fail) return kMemAccessFailed;
    std::lock_guard lock(mu_);
    const uint32_t reg = offset & ~3u;
    // For example, offset 0x41 reads the register at 0x40 and shifts it right by 8.
    out = static_cast<uint8_t>(RegRead32(reg) >> 8 * (offset & 3u));
    return 0;
}

uint32_t SimController::MmioWrite8(uint32_t offset, uint8_t value) {
    if (config_.mmio_fail) return kMemAccessFailed;
    std::lock_guard lock(mu_);
    const uint32_t reg = offset & ~3u;
    const uint32_t shift = 8 * (offset & 3u);
    // A byte store reaches the 32-bit register with its other bytes unchanged.
    const uint32_t merged = (RegRead32(reg) & ~(0xFFu << shift)) | (uint32_t{value} << shift);
    RegWrite32(reg, merged);
    return 0;
}

AccessCounters SimController::counters() const {
    std::lock_guard lock(mu_);
    // The counters are copied under the lock, so the caller gets a consistent snapshot.
    return counters_;
}

SpiCounters SimController::spi_counters() const {
    std::lock_guard lock(mu_);
    return spi_.counters();
}

std::vector<uint8_t> SimController::flash_bytes() const {
    std::lock_guard lock(mu_);
    return spi_.flash_bytes();
}

uint8_t SimController::register_byte(uint32_t offset) const {
    std::lock_guard lock(mu_);
    return offset < kRegisterSpaceSize ? regs_[offset] : 0;
}

}  // namespace zeqio::sim
