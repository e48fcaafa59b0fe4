// CSPIFlash: the flash commands on top of CSPICtrl's byte cycles: identification
// from the supported parts table, status handling, erase, program, read, and the
// composite erase-and-verify, update and compare. It keeps no data: each operation
// takes the call's SPI context (see spi/spi_context.h) and the slot's flash part
// record. The caller holds the SPI grant throughout.
//
// Addresses are 24-bit flash byte addresses, sent most significant byte first.
#pragma once

#include <cstdint>
#include <span>

#include "common/status.h"
#include "spi/flash_part_record.h"
#include "spi/flash_progress.h"
#include "spi/spi_ctrl.h"

namespace zeq {

// A span of flash byte addresses.
struct FlashRange {
    uint32_t offset = 0;
    uint32_t length = 0;
};

// How ProgramFlash writes a part whose page is under four bytes (the SST parts).
enum class ProgramMethod : uint8_t {
    kFastest,       // auto-address increment where the part's set has it, else as below
    kPageCommands,  // the page program command alone: one byte per command on those parts
};

class CSPIFlash {
  public:
    // Every command goes out through `ctrl`'s byte cycles.
    explicit CSPIFlash(const CSPICtrl& ctrl) : ctrl_(ctrl) {}
    virtual ~CSPIFlash() = default;
    CSPIFlash(const CSPIFlash&) = delete;
    CSPIFlash& operator=(const CSPIFlash&) = delete;

    // 0x9F: the three answer bytes into part.jedec_id (unchanged when the input fails).
    Status ReadJedecId(SpiContext& context, FlashPartRecord& record) const;
    // 0xAB with three dummy bytes: the three answer bytes into part.jedec_id.
    Status ReadSignatureId(SpiContext& context, FlashPartRecord& record) const;
    // Reads the ID (0xAB when 0x9F gives no answer) and fills the record from the
    // table, or with the defaults and not_in_list set. -1 when neither command is
    // answered; the rest of the record is then left as it was.
    Status IdentifyFlash(SpiContext& context, FlashPartRecord& record) const;

    // `status` keeps its value when the input cycle fails.
    Status ReadStatus(SpiContext& context, FlashPartRecord& record, uint8_t& status) const;
    // One or two status bytes; no write enable of its own. -10 for another count.
    Status WriteStatus(SpiContext& context, FlashPartRecord& record,
                       std::span<const uint8_t> status) const;

    // Wait up to 1 s for the write enable latch to set; 0 or -9.
    Status WaitWriteEnable(SpiContext& context, FlashPartRecord& record) const;
    // Wait up to `timeout_ms` for the chip to finish a program, erase or status write.
    Status WaitReady(SpiContext& context, FlashPartRecord& record, uint32_t timeout_ms) const;

    // Clears the block protection bits; 0 or -9.
    Status ClearProtection(SpiContext& context, FlashPartRecord& record) const;
    // Erases the whole chip and waits for it; 0 or -9.
    Status ChipErase(SpiContext& context, FlashPartRecord& record) const;

    // Reads buffer.size() bytes from `address` in one selected command. Failed
    // cycles are not reported (they leave their bytes unchanged); 0, or -9 when
    // the worker was stopped. `meter`, if any, follows the bytes read.
    Status ReadFlash(SpiContext& context, FlashPartRecord& record, uint32_t address,
                     std::span<uint8_t> buffer, StepMeter* meter = nullptr) const;
    // The same command for bytes that are shown as read, with nothing to compare them
    // against afterwards: the first cycle that fails ends it and its status (-9 on a
    // stop or a busy time-out) is returned, so no byte left unread passes for one read.
    Status ReadFlashExact(SpiContext& context, FlashPartRecord& record, uint32_t address,
                          std::span<uint8_t> buffer) const;
    // One page program command of up to 65535 bytes (the chip wraps inside its page).
    Status ProgramPage(SpiContext& context, FlashPartRecord& record, uint32_t address,
                       std::span<const uint8_t> data) const;
    // One auto-address-increment sequence (the part's AAI opcode, word or byte wide):
    // write enable, the first command with the address, then data-only commands, each
    // followed by a ready wait, and write disable to end it. A word sequence starts on
    // an even address; a stray first or last byte goes out as 0xFF, which leaves the
    // byte beside it as it is. 0; -9 when a wait ran out or the worker was stopped
    // (the sequence is ended at once); -10 for no data or a part without AAI.
    Status ProgramAutoIncrement(SpiContext& context, FlashPartRecord& record, uint32_t address,
                                std::span<const uint8_t> data, StepMeter* meter = nullptr) const;
    // Programs `data` from address 0: one page per command, or by auto-address
    // increment on parts whose page is under four bytes (unless `method` says not).
    // 0, -10 for no data, -9 when stopped. The waits' results are not checked: the
    // read-back finds faults.
    Status ProgramFlash(SpiContext& context, FlashPartRecord& record, std::span<const uint8_t> data,
                        StepMeter* meter = nullptr,
                        ProgramMethod method = ProgramMethod::kFastest) const;
    // Checks that the first `length` bytes read 0xFF. 0, -6, -10 for length 0, -9 stopped.
    Status BlankCheck(SpiContext& context, FlashPartRecord& record, uint32_t length,
                      StepMeter* meter = nullptr) const;

    // The three composite operations report their steps to the call's
    // context.progress (erase, blank check, program, verify) and their end.
    //
    // Protection clear, then chip erase and blank check of the whole capacity, up to
    // three attempts. 0, -6, -9 or -10.
    Status EraseAndVerify(SpiContext& context, FlashPartRecord& record) const;
    // Protection clear, then erase, blank check, program, read back and compare, up
    // to three attempts. 0, -6, -8, -9 or -10 (empty image: nothing is erased). After
    // a read-back that differs, the attempts left program with page commands only, so
    // a chip that mishandles auto-address increment is still written.
    Status UpdateFlash(SpiContext& context, FlashPartRecord& record,
                       std::span<const uint8_t> image) const;
    // Compares the flash with `image` (the verify step), except the bytes in `skipped`
    // (the caller's choice: the table the controller keeps for itself); up to three
    // reads. 0, -6, -8, -9 or -10.
    Status CompareFlash(SpiContext& context, FlashPartRecord& record,
                        std::span<const uint8_t> image, FlashRange skipped) const;

  private:
    // select, one output cycle, deselect
    void SendCommand(SpiContext& context, FlashPartRecord& record, uint8_t opcode) const;
    static bool UsesAutoIncrement(const FlashPartRecord& record);
    // Opcode and 24-bit address as one output cycle (the flash stays selected).
    void SendAddressed(SpiContext& context, FlashPartRecord& record, uint8_t opcode,
                       uint32_t address) const;
    Status ClearProtectionWithRetries(SpiContext& context, FlashPartRecord& record) const;
    // A chip erase as the erase step of a composite operation.
    Status EraseStep(SpiContext& context, FlashPartRecord& record) const;
    static const FlashProgressTarget& Progress(const SpiContext& context) {
        return context.progress;
    }
    template <class Done>
    Status WaitStatus(SpiContext& context, FlashPartRecord& record, uint64_t limit_ms,
                      uint8_t initial, Done done) const;
    static const OpcodeSet& Opcodes(const FlashPartRecord& record);
    static const SpiControllerRecord& Spi(const FlashPartRecord& record) { return *record.spi; }
    static bool StopRequested(const SpiContext& context) { return context.stop.stop_requested(); }

    const CSPICtrl& ctrl_;  // the program's; it keeps no data of its own
};

}  // namespace zeq
