// One controller slot's SPI session: initialise the controller, take the SPI bus
// (three grant requests), identify the flash, each step narrated in the caller's
// texts; the bus is given back when the session ends, or earlier at Release() where
// the narration wants it back before its last lines. Every caller of the flash
// starts here, so no exit leaves the bus asked for.
//
// The session owns the SPI context of its calls (the worker's stop request, the
// progress target, the I/O, the clock and what the calls learn: a stuck master) and
// the slot's flash part record. Every CSPICtrl and CSPIFlash call of the slot takes
// them, the context first, so no other thread or slot sees or changes them. The
// identification is copied to the program's record of the slot for the reports.
#pragma once

#include <cstdint>
#include <stop_token>

#include "common/dialog_sinks.h"
#include "ops/controller_access.h"
#include "ops/operation_messages.h"
#include "spi/flash_progress.h"
#include "spi/spi_context.h"

namespace zeq {

// What a refused grant means for the flash behind it. A refused grant is always
// narrated and the identification still tried: a controller that is slow to hand
// the bus over may still answer.
enum class GrantPolicy {
    // The device operations: the flash is used anyway; their own read-back,
    // compare or blank check decides the outcome.
    kUseFlashAnyway,
    // "READ SN": a report is only as good as the read, and a read without the bus
    // may see the controller's own traffic; the read counts as failed.
    kFlashNeedsGrant,
};

class SpiSlotSession {
  public:
    SpiSlotSession(const ControllerAccess& access, MessageArea& messages, int slot,
                   const StartTexts& texts, GrantPolicy policy, std::stop_token stop,
                   FlashProgressTarget progress = {});
    ~SpiSlotSession() { Release(); }
    SpiSlotSession(const SpiSlotSession&) = delete;
    SpiSlotSession& operator=(const SpiSlotSession&) = delete;

    // A flash answered the ID commands (the no-flash text has been shown otherwise,
    // and the bus given back).
    bool identified() const { return identified_; }
    // Identified, and the grant policy lets the flash be read or written.
    bool FlashUsable() const {
        return identified_ && (granted_ || policy_ == GrantPolicy::kUseFlashAnyway);
    }
    FlashPartRecord& part() const { return part_; }
    // The context the slot's SPI calls take.
    SpiContext& context() const { return context_; }
    // The context of a chip's write (see FlashWriteScope): this one, but with a stop
    // token of its own that nothing stops, so that a write once begun runs to its end
    // while the worker's stop request still ends every other wait of the session.
    SpiContext WriteContext() const;
    int slot() const { return slot_; }
    uint32_t CapacityBytes() const { return uint32_t{part_.part.capacity_kb} * 1024; }

    // Gives the bus back now; the session's end then does nothing more.
    void Release();

  private:
    const ControllerAccess& access_;
    MessageArea& messages_;
    const GrantPolicy policy_;
    const int slot_;
    SpiControllerRecord& spi_;
    // mutable: the calls write the part's ID and the stuck master, whoever holds the
    // session.
    mutable FlashPartRecord part_;
    mutable SpiContext context_;
    bool granted_ = false;
    bool identified_ = false;
    bool released_ = false;
};

}  // namespace zeq
