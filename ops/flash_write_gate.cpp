#include "ops/flash_write_gate.h"

#include "ops/spi_slot_session.h"

namespace zeq {

bool FlashWriteGate::Enter(int slot, const std::stop_token& stop) {
    {
        std::unique_lock lock(mu_);
        // A stop request wakes the wait (condition_variable_any watches the token).
        changed_.wait(lock, stop, [&] { return !paused_ || closed_; });
        // Checked under the lock: whoever requests the stop and then looks at
        // writing_slot() either sees this write or is seen by this check.
        if (closed_ || stop.stop_requested()) return false;
        writing_slot_ = slot;
    }
    // Taken by the run's first chip and kept across its boards (the run lets it go at
    // its end): a shutdown never finds a run half done, and each chip does not pay a
    // round trip to logind.
    if (inhibitor_ != nullptr) inhibitor_->Hold(kInhibitReason);
    return true;
}

void FlashWriteGate::Leave() {
    {
        std::lock_guard lock(mu_);
        writing_slot_ = -1;
    }
    changed_.notify_all();
}

int FlashWriteGate::Close() {
    int slot;
    {
        std::lock_guard lock(mu_);
        closed_ = true;
        slot = writing_slot_;
    }
    changed_.notify_all();
    return slot;
}

int FlashWriteGate::Pause() {
    std::lock_guard lock(mu_);
    paused_ = true;
    return writing_slot_;
}

void FlashWriteGate::Resume() {
    {
        std::lock_guard lock(mu_);
        paused_ = false;
    }
    changed_.notify_all();
}

int FlashWriteGate::writing_slot() const {
    std::lock_guard lock(mu_);
    return writing_slot_;
}

FlashWriteScope::FlashWriteScope(FlashWriteGate* gate, const SpiSlotSession& session,
                                 const std::stop_token& stop)
    : gate_(gate), context_(session.WriteContext()) {
    entered_ = gate_ != nullptr ? gate_->Enter(session.slot(), stop) : !stop.stop_requested();
}

FlashWriteScope::~FlashWriteScope() {
    if (entered_ && gate_ != nullptr) gate_->Leave();
}

}  // namespace zeq
