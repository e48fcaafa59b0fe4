#include "app/deferred_signals.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "app/program_texts.h"

namespace zeq {
namespace {

// SIGUSR1 is the notice of a copy of the program starting on this machine that ends
// this one (process_control.h): received here, it says why before the program ends.
constexpr int kDeferred[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGUSR1};

// The deferred signals the program was not started with ignored.
sigset_t DeferredSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : kDeferred) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaddset(&set, sig);
    }
    return set;
}

std::string Format(const char* format, const char* name, int slot) {
    char text[256];
    std::snprintf(text, sizeof text, format, name, slot);
    return text;
}

const char* Name(int sig) {
    switch (sig) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGQUIT:
            return "SIGQUIT";
        case SIGTSTP:
            return "SIGTSTP";
        default:
            return "a signal";
    }
}

}  // namespace

DeferredSignals::~DeferredSignals() {
    quit_ = true;
    if (thread_.joinable()) thread_.join();
}

void DeferredSignals::BlockInCallingThread() {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    const sigset_t set = DeferredSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void DeferredSignals::RestoreForChild(void* posix_spawnattr) {
    auto* attr = static_cast<posix_spawnattr_t*>(posix_spawnattr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(attr, &defaults);
    posix_spawnattr_setsigmask(attr, &none);
}

void DeferredSignals::Start(FlashWriteGate& gate, SignalTarget& startup_target) {
    target_.store(&startup_target);
    thread_ = std::thread([this, &gate] {
        const sigset_t set = DeferredSet();
        const timespec tick{0, 100'000'000};
        while (!quit_) {
            siginfo_t info{};
            const int sig = ::sigtimedwait(&set, &info, &tick);
            if (sig > 0) {
                Handle(sig, gate, *target_.load(), info.si_pid);
            } else {
                Tick(gate);
            }
        }
    });
}

void DeferredSignals::Handle(int sig, FlashWriteGate& gate, SignalTarget& target, pid_t sender) {
    if (sig == SIGUSR1) {
        // The starting copy sends it holding the flash lock, so no chip of this copy is
        // being written; one sent by anything else never cuts a write.
        if (gate.writing_slot() >= 0) return;
        char text[256];
        std::snprintf(text, sizeof text, kEndedByNewCopyFormat, static_cast<int>(sender));
        target.Say(text);
        // Ends as the SIGKILL that follows the notice would: 137 for the shell.
        pending_ = SIGKILL;
        target.EndNow();
    }
    if (sig == SIGTSTP) {
        // Chips wait at the gate until the program has been continued.
        const int slot = gate.Pause();
        if (slot < 0) {
            StopProcess();
            gate.Resume();
            return;
        }
        target.Say(Format(stop_deferred_ ? kSignalStillWritingFormat : kStopDeferredFormat,
                          Name(sig), slot));
        stop_deferred_ = true;
        return;
    }
    if (pending_ != 0) {
        const int slot = gate.writing_slot();
        target.Say(slot >= 0 ? Format(kSignalStillWritingFormat, Name(sig), slot)
                             : Format(kSignalRunEndingFormat, Name(sig), 0));
        return;
    }
    pending_ = sig;
    // No chip starts from now on; one being written runs to the end of its verify.
    const int slot = gate.Close();
    if (stop_deferred_) {
        stop_deferred_ = false;
        gate.Resume();
    }
    if (!target.EndAfterWork(sig)) target.EndNow();
    target.Say(slot >= 0 ? Format(kSignalDeferredFormat, Name(sig), slot)
                         : Format(kSignalRunEndingFormat, Name(sig), 0));
}

void DeferredSignals::Tick(FlashWriteGate& gate) {
    if (!stop_deferred_ || gate.writing_slot() >= 0) return;
    stop_deferred_ = false;
    StopProcess();
    gate.Resume();
}

void DeferredSignals::StopProcess() {
    std::fflush(nullptr);
    // The default action of SIGTSTP, taken in this thread, stops every thread of the
    // process; a SIGCONT lets them all go on here.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::signal(SIGTSTP, SIG_DFL);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void DeferredSignals::EndBySignal(int sig) {
    std::fflush(nullptr);
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);  // a signal whose default action does not end the process
}

}  // namespace zeq
