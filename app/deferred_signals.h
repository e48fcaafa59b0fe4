// Signals that end or stop the program (INT, TERM, HUP, QUIT, TSTP) never cut a
// chip's write. They are blocked in every thread and received by one thread of their
// own: with no chip being written a signal acts at once; while a chip is written the
// run is told to stop after it (no further controller starts, the result log is
// written) and the program then ends by that same signal, so a shell or script sees
// the interrupt. SIGTSTP stops the program only once the chip's write has ended.
// Only SIGKILL and a power loss remain.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

#include "ops/flash_write_gate.h"

namespace zeq {

// What the signal thread asks of the program.
class SignalTarget {
  public:
    virtual ~SignalTarget() = default;
    // A terminating signal: stop the run (no further controller) and end the program
    // once the work going on has ended, asking nothing. False when nothing goes on:
    // the program then ends at once.
    virtual bool EndAfterWork(int signal) = 0;
    // Nothing goes on: end the program now, by the signal received (after its clean-up).
    [[noreturn]] virtual void EndNow() = 0;
    // One line for the operator: on standard error and in the message area.
    virtual void Say(const std::string& text) = 0;
};

class DeferredSignals {
  public:
    DeferredSignals() = default;
    ~DeferredSignals();
    DeferredSignals(const DeferredSignals&) = delete;
    DeferredSignals& operator=(const DeferredSignals&) = delete;

    // First thing in main(), before any thread starts (threads inherit the mask):
    // blocks the signals the program defers. A signal the program was started with
    // ignored (nohup, a background job of a script) stays ignored. SIGPIPE and SIGXFSZ
    // are ignored: a failed write is an error, never a death.
    static void BlockInCallingThread();
    // The mask and dispositions a child process should start with (the restart command).
    static void RestoreForChild(void* posix_spawnattr);

    // Starts the thread that receives the blocked signals. `startup_target` takes them
    // until the program's own target is whole and registered by SetTarget.
    void Start(FlashWriteGate& gate, SignalTarget& startup_target);
    void SetTarget(SignalTarget& target) { target_.store(&target); }
    // The terminating signal the program is to end by, 0 for none.
    int pending() const { return pending_.load(); }
    // Ends the process by `signal`, its default action, after flushing the C streams
    // (the program's own clean-up comes first: SignalTarget::EndNow).
    [[noreturn]] static void EndBySignal(int signal);

    // One received signal (the thread's body runs it for each); `sender`: the process
    // that sent it, 0 when not known.
    void Handle(int signal, FlashWriteGate& gate, SignalTarget& target, pid_t sender = 0);
    // Called about every 100 ms: a stop deferred for a chip's write happens once it ends.
    void Tick(FlashWriteGate& gate);

  private:
    static void StopProcess();

    std::atomic<int> pending_{0};
    bool stop_deferred_ = false;  // a SIGTSTP waits for the chip's write
    std::atomic<bool> quit_{false};
    std::atomic<SignalTarget*> target_{nullptr};
    std::thread thread_;
};

}  // namespace zeq
