// Holding off a shutdown or suspend that someone else starts while a chip is being
// written: a board cut between its first erase command and the end of its verify
// may not boot again. The job code holds it for the write and lets it go before the
// tool asks for its own restart, which it would otherwise block.
#pragma once

#include <string_view>

namespace zeq {

// Thread-safe: Hold and Release may be called from different threads.
class ShutdownInhibitor {
  public:
    virtual ~ShutdownInhibitor() = default;
    // Takes the inhibitor if not held (idempotent). `why` is the reason text shown by logind.
    // Never fails loudly: where nothing can be held the run goes on and held() stays false.
    virtual void Hold(std::string_view why) = 0;
    // Lets it go (idempotent); safe when never held.
    virtual void Release() = 0;
    virtual bool held() const = 0;
};

// Holds nothing: for a simulated machine, where no real flash is written, and for tests.
class NoInhibitor final : public ShutdownInhibitor {
  public:
    void Hold(std::string_view) override {}
    void Release() override {}
    bool held() const override { return false; }
};

}  // namespace zeq
