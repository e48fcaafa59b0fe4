// From a chip's first erase or program command until the end of its verify, the
// chip holds neither the old firmware nor the new one: a board cut off there may not
// boot. The gate knows whether such a write is going on and can be closed so that no
// further chip is started; what stops or ends the program (a signal, the job's time
// limit, a start-up that ends this copy) asks it first.
#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "ops/shutdown_inhibitor.h"
#include "spi/spi_context.h"

namespace zeq {

class FlashWriteGate {
  public:
    // `inhibitor` (may be null) is taken as a chip's write enters, so that a shutdown or
    // suspend waits for it; the run lets it go once its last chip is whole.
    explicit FlashWriteGate(ShutdownInhibitor* inhibitor = nullptr) : inhibitor_(inhibitor) {}

    static constexpr const char* kInhibitReason =
        "Writing the firmware of a SATA controller's flash";

    // Called before a chip's first erase or program command. False when the gate is
    // closed or `stop` has been requested (the job is past its time limit): the chip
    // must not be started. While the gate is paused it waits (a stop request ends the
    // wait with false).
    bool Enter(int slot, const std::stop_token& stop);
    void Leave();

    // No further chip starts from now on. Returns the slot being written, or -1.
    int Close();
    // Chips wait in Enter until Resume. Returns the slot being written, or -1.
    int Pause();
    void Resume();

    // The slot whose chip is being written, or -1.
    int writing_slot() const;

    ShutdownInhibitor* inhibitor() const { return inhibitor_; }

  private:
    mutable std::mutex mu_;
    std::condition_variable_any changed_;
    bool closed_ = false;
    bool paused_ = false;
    int writing_slot_ = -1;
    ShutdownInhibitor* const inhibitor_;
};

class SpiSlotSession;

// A chip's write, from its first erase or program command to the end of its verify.
// The write's SPI calls take context(): the session's, with a stop token of its own
// that nothing stops, so that the worker's stop request (`stop`) does not reach their
// waits: once begun, a write runs to its end. `entered()` false: the chip was not
// started.
class FlashWriteScope {
  public:
    FlashWriteScope(FlashWriteGate* gate, const SpiSlotSession& session,
                    const std::stop_token& stop);
    ~FlashWriteScope();
    FlashWriteScope(const FlashWriteScope&) = delete;
    FlashWriteScope& operator=(const FlashWriteScope&) = delete;

    bool entered() const { return entered_; }
    SpiContext& context() { return context_; }

  private:
    FlashWriteGate* gate_;
    SpiContext context_;
    bool entered_ = false;
};

}  // namespace zeq
