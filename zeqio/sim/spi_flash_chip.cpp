/*
 * Implements the flash chip's command state machine. Select resets the per-command state. On the
 * first byte, Clock hands the opcode to BeginCommand, which decides whether the command is decoded
 * and allowed. Clock then shifts in up to three address bytes and either answers read-type
 * commands at once or latches data for writes. Deselect carries out write-enable changes, status
 * writes, programs and erases. Each is checked first for its byte count, then for write enable,
 * and programs and erases also for protection, with every refusal counted in events_. StartBusy
 * sets the busy time: under instant timing it lasts a fixed number of status reads, otherwise
 * until the SimTime clock passes a stored deadline.
 */
#include "zeqio/sim/spi_flash_chip.h"

#include <algorithm>
#include <bit>

namespace zeqio::sim {
namespace {

// Opcodes every part decodes (the others depend on the family).
constexpr uint8_t kWriteStatus = 0x01;
constexpr uint8_t kPageProgram = 0x02;  // one byte per command on page size 1
constexpr uint8_t kRead = 0x03;
constexpr uint8_t kWriteDisable = 0x04;
constexpr uint8_t kReadStatus = 0x05;
constexpr uint8_t kWriteEnable = 0x06;
constexpr uint8_t kFastRead = 0x0B;
constexpr uint8_t kReadStatus2 = 0x35;
constexpr uint8_t kEnableWriteStatus = 0x50;
constexpr uint8_t kReadIdSst = 0x90;  // the SST parts answer it like 0xAB
constexpr uint8_t kReadJedecId = 0x9F;
constexpr uint8_t kReadSignature = 0xAB;
constexpr uint8_t kBlockErase = 0xD8;

constexpr uint32_t kSectorSize = 4 * 1024;
constexpr uint32_t kBlockSize = 64 * 1024;
constexpr uint8_t kNotDriven = 0xFF;  // MISO is pulled up when the chip drives nothing
// This is bit 7 of status byte 1 on kGlobalSectors parts. While it is set, status writes leave
// sector protection unchanged.
constexpr uint8_t kAtmelSprl = 0x80;
constexpr uint8_t kAtmelWpPinHigh = 0x10;  // WPP: the WP# pin reads high (not asserted)
constexpr uint8_t kAtmelAllSectors = 0x3C;

}  // namespace

// Members are built in declaration order, so size_mask_ and size_kb_ can read array_. Masking with
// size - 1 wraps addresses only for power-of-two sizes: 512 KB gives mask 0x7FFFF. A configured
// JEDEC id wins over the catalogue's, and with neither the id reads 0xFF 0xFF 0xFF.
SpiFlashChip::SpiFlashChip(const FlashConfig& config, const ChipInfo* info,
                           std::unique_ptr<FlashArray> array, SimTime& time)
    : family_(info != nullptr ? *info->family : GenericFamily()),
      jedec_id_(config.jedec_id ? *config.jedec_id
                                : (info != nullptr ? info->jedec_id : IdBytes{0xFF, 0xFF, 0xFF})),
      array_(std::move(array)),
      size_mask_(array_->size() - 1),
      size_kb_(array_->size() / 1024),
      time_(time),
      instant_(config.timing == FlashTiming::kInstant),
      faults_(config.faults),
      flips_pending_(config.faults.flip_read_once),
      status1_(family_.power_up_status) {
    // A configured signature id wins over the family rule, but all 0xFF leaves period 0, which
    // means no answer. For kSstPair the two bytes alternate, and the address's low bit picks which
    // one comes first.
    if (config.signature_id) {
        if (*config.signature_id != IdBytes{0xFF, 0xFF, 0xFF}) {
            id_pattern_ = IdPattern{*config.signature_id, 3, false};
        }
    } else if (info != nullptr) {
        switch (family_.id_answer) {
            case IdAnswer::kSignatureByte:
                id_pattern_ = IdPattern{{info->id_device, 0, 0}, 1, false};
                break;
            case IdAnswer::kSstPair:
                id_pattern_ = IdPattern{{family_.id_manufacturer, info->id_device, 0}, 2, true};
                break;
            case IdAnswer::kPmcTriple:
                id_pattern_ = IdPattern{{family_.id_manufacturer, info->id_device, 0x7F}, 3, false};
                break;
            case IdAnswer::kNothing:
                break;
        }
    }
    // Assumed, as the stricter choice: AT25DF parts power up with every sector protected.
    sectors_protected_ = family_.protection == Protection::kGlobalSectors;
    // On kGlobalSectors parts, Status1 replaces the block-protect bits with sectors_protected_, so
    // for them it is that flag that takes effect.
    if (config.write_protected) {
        status1_ |= family_.block_protect_mask;
        sectors_protected_ = family_.protection == Protection::kGlobalSectors;
    }
}

// Only per-command state is reset. The write latch, busy state and AAI sequence carry over from
// earlier commands.
void SpiFlashChip::Select() {
    selected_ = true;
    ignored_ = false;
    bytes_ = 0;
    address_ = 0;
}

uint8_t SpiFlashChip::Clock(uint8_t mosi) {
    if (!selected_) return kNotDriven;
    // n is this byte's index. 0 is the opcode, 1-3 are address bytes for addressed commands, and
    // the first data byte after an address is 4.
    const uint32_t n = bytes_++;
    if (n == 0) {
        BeginCommand(mosi);
        return kNotDriven;
    }
    if (ignored_) return kNotDriven;

    // Once an AAI sequence is running, each repeated AAI opcode is followed directly by data, with
    // no address.
    const bool aai_continuation = opcode_ == family_.aai_opcode && aai_active_;
    const bool has_address = opcode_ != kWriteStatus && opcode_ != kReadStatus &&
                             opcode_ != kReadStatus2 && opcode_ != kReadJedecId &&
                             !aai_continuation;
    // Address bytes arrive most significant first and are masked to the array: 0x12 0x34 0x56 on a
    // 512 KB part give 0x23456. After the third byte a page program fills its latch with 0xFF, so
    // bytes that are never sent are not programmed.
    if (has_address && n <= 3) {
        address_ = ((address_ << 8) | mosi) & size_mask_;
        if (n == 3 && opcode_ == kPageProgram) page_.fill(0xFF);
        return kNotDriven;
    }
    switch (opcode_) {
        case kRead:
            return ReadArrayByte();
        case kFastRead:
            // Byte 4 is the dummy byte. Data starts at byte 5.
            return n == 4 ? kNotDriven : ReadArrayByte();  // one dummy byte
        case kReadStatus:
            return StatusRead();
        case kReadStatus2:
            return status2_;
        case kReadJedecId:
            return n <= 3 ? jedec_id_[n - 1] : kNotDriven;
        case kReadSignature:
        case kReadIdSst: {
            if (id_pattern_.period == 0) return kNotDriven;
            // With period 2 and an odd address, byte 4 answers bytes[1] and byte 5 answers
            // bytes[0].
            const uint32_t start = id_pattern_.address_picks_start ? (address_ & 1u) : 0;
            return id_pattern_.bytes[(start + n - 4) % id_pattern_.period];
        }
        case kWriteStatus:
            // Only two data bytes are kept, but bytes_ still counts the extra ones, and
            // ExecuteStatusWrite checks that count.
            if (n <= status_data_.size()) status_data_[n - 1] = mosi;
            return kNotDriven;
        case kPageProgram: {
            // The address wraps inside the page: a long command overwrites its first bytes.
            const uint32_t page = family_.page_size;
            if (page == 1) {
                if (n == 4) page_[0] = mosi;  // one-byte programming: further bytes are not taken
            } else {
                // The index stays inside page_ only if the page size is a power of two no larger
                // than 256. With a 256-byte page at 0x1F0, byte 4 lands at 0xF0 and byte 20 wraps
                // to 0x00.
                page_[((address_ & (page - 1)) + (n - 4)) & (page - 1)] = mosi;
            }
            return kNotDriven;
        }
        default:
            if (opcode_ == family_.aai_opcode) {
                // k counts data bytes after the opcode on a continuation, or after the three
                // address bytes on a first command. Bytes beyond two are dropped, and ExecuteAai
                // then refuses the command by its count.
                const uint32_t k = n - (aai_continuation ? 1 : 4);
                if (k < aai_data_.size()) aai_data_[k] = mosi;
            }
            return kNotDriven;
    }
}

void SpiFlashChip::BeginCommand(uint8_t opcode) {
    opcode_ = opcode;
    // 0x50 arms only the status write that comes right after it.
    status_write_by_ewsr_ = status_write_armed_ && opcode == kWriteStatus;
    status_write_armed_ = false;
    if (!Decodes(opcode)) {
        ignored_ = true;
        ++events_.unsupported_opcode;
        return;
    }
    // While an erase, program or status write runs, only the status can be read.
    if (opcode != kReadStatus && BusyNow()) {
        ignored_ = true;
        ++events_.refused_busy;
        return;
    }
    // During auto-address-increment programming only AAI, write disable and read
    // status are valid.
    if (aai_active_ && opcode != family_.aai_opcode && opcode != kWriteDisable &&
        opcode != kReadStatus) {
        ignored_ = true;
        ++events_.refused_malformed;
    }
}

bool SpiFlashChip::Decodes(uint8_t opcode) const {
    switch (opcode) {
        case kWriteStatus:
        case kPageProgram:
        case kRead:
        case kWriteDisable:
        case kReadStatus:
        case kWriteEnable:
        case kReadJedecId:
        case kReadSignature:
            return true;
        case kFastRead:
            return family_.fast_read;
        case kReadStatus2:
            return family_.has_status2;
        case kEnableWriteStatus:
            return family_.status_write_enable != StatusWriteEnable::kWren;
        case kReadIdSst:
            return family_.id_answer == IdAnswer::kSstPair;
        case kBlockErase:
            return family_.block_erase_d8;
        default:
            // Excluding 0 keeps a family field of 0 from making opcode 0 decode.
            return opcode != 0 && (opcode == family_.sector_erase_opcode ||
                                   opcode == family_.aai_opcode || IsChipErase(opcode));
    }
}

bool SpiFlashChip::IsChipErase(uint8_t opcode) const {
    return (opcode == 0xC7 && family_.chip_erase_c7) || (opcode == 0x60 && family_.chip_erase_60);
}

uint8_t SpiFlashChip::ReadArrayByte() {
    const uint32_t addr = address_;
    address_ = (address_ + 1) & size_mask_;  // the read rolls over from the top to 0
    uint8_t value = array_->Read(addr);
    // A stuck-zero mask clears its bits on every read of that address. A flip is removed after one
    // use, so an address listed twice reads inverted twice.
    if (!faults_.stuck_zero_bits.empty()) {
        for (const StuckBits& s : faults_.stuck_zero_bits) {
            if (s.address == addr) value &= static_cast<uint8_t>(~s.mask);
        }
    }
    if (!flips_pending_.empty()) {
        auto it = std::find(flips_pending_.begin(), flips_pending_.end(), addr);
        if (it != flips_pending_.end()) {
            flips_pending_.erase(it);
            value = static_cast<uint8_t>(~value);
        }
    }
    return value;
}

uint8_t SpiFlashChip::StatusRead() {
    // Under instant timing, with kInstantBusyReads 2, the first two status reads show busy and the
    // second one clears busy_. Until then every other command is refused.
    const bool busy = BusyNow();
    const uint8_t value = static_cast<uint8_t>(Status1() | (busy ? kStatusRegBusy : 0));
    if (busy && instant_ && !busy_forever_ && --busy_reads_left_ == 0) busy_ = false;
    return value;
}

uint8_t SpiFlashChip::Status1() const {
    uint8_t s = status1_;
    if (family_.protection == Protection::kGlobalSectors) {
        // On these parts status byte 1 shows only the stored SPRL bit, with WPP always set and the
        // block-protect bits all set or all clear from sectors_protected_.
        s = static_cast<uint8_t>((s & kAtmelSprl) | kAtmelWpPinHigh |
                                 (sectors_protected_ ? family_.block_protect_mask : 0));
    }
    if (write_enabled_) s |= kStatusRegWriteEnable;
    if (aai_active_) s |= kStatusRegAai;
    return s;
}

bool SpiFlashChip::BusyNow() {
    if (!busy_) return false;
    // Instant busy ends only through StatusRead, and never-ending busy never ends. Timed busy
    // clears itself the first time it is checked after the deadline.
    if (busy_forever_ || instant_) return true;
    if (time_.now_us() < busy_until_us_) return true;
    busy_ = false;
    return false;
}

void SpiFlashChip::StartBusy(uint32_t duration_us, bool never_ends) {
    busy_ = true;
    busy_forever_ = never_ends;
    busy_reads_left_ = kInstantBusyReads;
    if (!instant_) busy_until_us_ = time_.now_us() + duration_us;
}

void SpiFlashChip::Deselect() {
    // Ignored commands and a select with no bytes clocked do nothing on deselect.
    if (!selected_) return;
    selected_ = false;
    if (ignored_) return;
    const uint32_t n = bytes_;
    const uint8_t op = opcode_;
    if (n == 0) return;
    switch (op) {
        case kWriteEnable:
            // Write enable must be exactly its opcode byte. Any extra byte refuses it.
            if (n == 1) {
                write_enabled_ = true;
            } else {
                ++events_.refused_malformed;
            }
            return;
        case kWriteDisable:
            // Write disable clears the latch and ends an AAI sequence, whatever bytes followed it.
            write_enabled_ = false;
            aai_active_ = false;
            return;
        case kEnableWriteStatus:
            status_write_armed_ = n == 1;
            return;
        case kWriteStatus:
            ExecuteStatusWrite();
            return;
        case kPageProgram:
            ExecuteProgram();
            return;
        case kBlockErase:
            ExecuteErase(kBlockSize, family_.block_erase_us);
            return;
        default:
            break;
    }
    // Family opcodes are checked after the switch, so one equal to a fixed opcode is handled by
    // the switch.
    if (op == family_.aai_opcode) {
        ExecuteAai();
    } else if (op == family_.sector_erase_opcode) {
        ExecuteErase(kSectorSize, family_.sector_erase_us);
    } else if (IsChipErase(op)) {
        ExecuteChipErase();
    }
}

// kWren needs the latch, kEwsrOnly needs 0x50 right before, and kEwsrOrWren accepts either.
bool SpiFlashChip::WriteEnabledFor(uint8_t opcode) {
    bool enabled = write_enabled_;
    if (opcode == kWriteStatus) {
        switch (family_.status_write_enable) {
            case StatusWriteEnable::kWren:
                break;
            case StatusWriteEnable::kEwsrOnly:
                enabled = status_write_by_ewsr_;
                break;
            case StatusWriteEnable::kEwsrOrWren:
                enabled = enabled || status_write_by_ewsr_;
                break;
        }
    }
    if (!enabled) ++events_.refused_write_disabled;
    return enabled;
}

void SpiFlashChip::ExecuteStatusWrite() {
    // This counts the bytes after the opcode. Zero is refused, and so is anything but one on
    // families with one-byte status writes.
    const uint32_t data_bytes = bytes_ - 1;
    if (data_bytes == 0 || (family_.status_write_one_byte && data_bytes != 1)) {
        ++events_.refused_malformed;
        return;
    }
    if (!WriteEnabledFor(kWriteStatus)) return;
    const uint8_t v = status_data_[0];
    if (family_.protection == Protection::kGlobalSectors) {
        // With SPRL clear, 0x3C in the SWP bits protects every sector and 0x00 none.
        if ((status1_ & kAtmelSprl) == 0) {
            if ((v & kAtmelAllSectors) == kAtmelAllSectors) sectors_protected_ = true;
            if ((v & kAtmelAllSectors) == 0) sectors_protected_ = false;
        }
        // The SWP check above uses the old SPRL, so a write that sets SPRL still applies its SWP
        // bits.
        status1_ = static_cast<uint8_t>((status1_ & ~kAtmelSprl) | (v & kAtmelSprl));
    } else {
        const uint8_t w = family_.status_writable;
        // Only the family's writable bits change: with writable 0x3C, old 0x00 and v 0xFF, the
        // result is 0x3C.
        status1_ = static_cast<uint8_t>((status1_ & ~w) | (v & w));
    }
    if (family_.has_status2) {
        // A one-byte write clears the second status byte's bits.
        const uint8_t w2 = family_.status2_writable;
        const uint8_t v2 = data_bytes >= 2 ? status_data_[1] : 0;
        status2_ = static_cast<uint8_t>((status2_ & ~w2) | (v2 & w2));
    }
    // The latch is cleared even when 0x50 enabled the write.
    write_enabled_ = false;
    StartBusy(family_.status_write_us, false);
}

void SpiFlashChip::ExecuteProgram() {
    // Five bytes are the opcode, three address bytes and at least one data byte.
    if (bytes_ < 5) {  // no data byte, or the address was cut short
        ++events_.refused_malformed;
        return;
    }
    if (!WriteEnabledFor(kPageProgram)) return;
    // The latch is cleared before the protection check, so a program refused as protected still
    // needs a new write enable.
    write_enabled_ = false;
    const uint32_t page = family_.page_size;
    // The whole page is checked for protection: page 256 at 0x12345 gives base 0x12300.
    const uint32_t base = address_ & ~(page - 1);
    if (Protected(base, page)) {
        ++events_.refused_protected;
        return;
    }
    if (!faults_.ignore_program) {
        if (page == 1) {
            array_->Program(address_, page_[0]);
        } else {
            for (uint32_t i = 0; i < page; ++i) {
                // Latch bytes still at 0xFF are not passed to Program.
                if (page_[i] != 0xFF) array_->Program(base + i, page_[i]);
            }
        }
    }
    // Busy starts even when the ignore_program fault skipped the write.
    StartBusy(family_.program_us, false);
}

void SpiFlashChip::ExecuteAai() {
    // Opcode 0xAD moves two bytes per command. A first 0xAD command has six bytes and each
    // continuation three.
    const uint32_t want = family_.aai_opcode == 0xAD ? 2 : 1;  // word or byte per command
    const uint32_t header = aai_active_ ? 1 : 4;
    if (bytes_ != header + want) {
        ++events_.refused_malformed;
        return;
    }
    if (!aai_active_) {
        if (!WriteEnabledFor(family_.aai_opcode)) return;
        aai_active_ = true;
        // In word mode the start address is aligned down to even.
        aai_address_ = want == 2 ? (address_ & ~1u) : address_;
    }
    // The latch stays set through the sequence; write disable ends it.
    if (Protected(aai_address_, want)) {
        // A refused step still advances the address and starts busy, and the sequence stays
        // active.
        ++events_.refused_protected;
    } else if (!faults_.ignore_program) {
        for (uint32_t k = 0; k < want; ++k)
            array_->Program((aai_address_ + k) & size_mask_, aai_data_[k]);
    }
    aai_address_ = (aai_address_ + want) & size_mask_;
    StartBusy(family_.program_us, false);
}

void SpiFlashChip::ExecuteErase(uint32_t length, uint32_t duration_us) {
    // The command must be exactly the opcode and three address bytes.
    if (bytes_ != 4) {
        ++events_.refused_malformed;
        return;
    }
    if (!WriteEnabledFor(opcode_)) return;
    write_enabled_ = false;
    // A block erase on an array smaller than 64 KB erases the whole array.
    length = std::min(length, array_->size());
    // A 4 KB sector at 0x12345 starts at 0x12000.
    const uint32_t first = address_ & ~(length - 1);  // any address inside selects the sector
    if (Protected(first, length)) {
        ++events_.refused_protected;
        return;
    }
    // With this fault the array stays untouched and busy never ends.
    if (!faults_.erase_never_finishes) array_->Erase(first, length);
    StartBusy(duration_us, faults_.erase_never_finishes);
}

void SpiFlashChip::ExecuteChipErase() {
    if (bytes_ != 1) {
        ++events_.refused_malformed;
        return;
    }
    if (!WriteEnabledFor(opcode_)) return;
    write_enabled_ = false;
    // Any protection refuses a chip erase, even top-block protection that covers only part of the
    // array.
    if (AnyProtection()) {
        ++events_.refused_protected;
        return;
    }
    if (!faults_.erase_never_finishes) array_->Erase(0, array_->size());
    // With 1,000,000 us per 512 KB, a 2048 KB array gives 4,000,000 us. The floor of 1 keeps the
    // duration from being 0 when the product rounds down.
    const uint64_t us = uint64_t{family_.chip_erase_us_per_512kb} * size_kb_ / 512;
    StartBusy(static_cast<uint32_t>(std::max<uint64_t>(us, 1)), faults_.erase_never_finishes);
}

bool SpiFlashChip::AnyProtection() const {
    if (family_.protection == Protection::kGlobalSectors) return sectors_protected_;
    return (status1_ & family_.block_protect_mask) != 0;
}

bool SpiFlashChip::Protected(uint32_t first, uint32_t length) const {
    if (!AnyProtection()) return false;
    // Outside the top-blocks scheme, any protection covers the whole array.
    if (family_.protection != Protection::kTopBlocks) return true;
    // bp is at least 1 here, because AnyProtection saw a set bit. On 1 MB with bp 2, the span is
    // 128 KB, and any range ending above 0xE0000 is protected.
    const uint32_t bp = static_cast<uint32_t>(status1_ & family_.block_protect_mask) >>
                        std::countr_zero(family_.block_protect_mask);
    const uint32_t size = array_->size();
    const uint32_t span = bp >= 4 ? size : std::min(size, kBlockSize << (bp - 1));
    return first + length > size - span;
}

}  // namespace zeqio::sim
