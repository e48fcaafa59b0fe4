// Who takes a signal before the dialog is whole (its settings, its jobs): no work on
// the controllers goes on yet, so a terminating signal ends the program at once, by
// that signal, after the clean-up the dialog's own end does.
#pragma once

#include <cstdio>
#include <string>

#include "app/deferred_signals.h"
#include "app/json_report.h"
#include "app/program_objects.h"
#include "common/clock.h"

namespace zeq {

class StartupSignalTarget final : public SignalTarget {
  public:
    explicit StartupSignalTarget(ProgramObjects& program) : p_(program) {}

    bool EndAfterWork(int) override { return false; }
    [[noreturn]] void EndNow() override {
        const int signal = p_.deferred_signals.pending();
        // An automatic run ended before it began: no controller, the signal's status.
        if (p_.json.run_report_due()) p_.json.Write(p_.console, RunJson({}, 128 + signal));
        std::fflush(nullptr);
        // What is queued for the console goes out, unless it has stopped taking output.
        p_.console.Flush(SystemClock(), kFlushLimitMs);
        p_.runtime_dir.Remove();
        DeferredSignals::EndBySignal(signal);
    }
    void Say(const std::string& text) override {
        std::fprintf(p_.err(), "%s\n", text.c_str());
        std::fflush(p_.err());
    }

  private:
    static constexpr uint32_t kFlushLimitMs = 2000;
    ProgramObjects& p_;
};

}  // namespace zeq
