// The shutdown and sleep inhibitor of systemd-logind, taken over D-Bus (sd-bus).
// logind delays a shutdown, reboot or suspend requested by anyone else while the
// inhibitor's file descriptor is open; closing it lets them go on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "ops/shutdown_inhibitor.h"

namespace zeq {

// The longest one Hold waits on the bus: connecting, authenticating and logind's answer.
// A bus that hangs must not hold up a run.
inline constexpr uint64_t kInhibitWaitLimitMs = 2000;

class LogindInhibitor final : public ShutdownInhibitor {
  public:
    // `bus_address`: a D-Bus address ("unix:path=..."), or empty for the system bus
    // (which honours DBUS_SYSTEM_BUS_ADDRESS). The wait limit runs on `clock`.
    explicit LogindInhibitor(std::string bus_address = {}, Clock& clock = SystemClock());
    ~LogindInhibitor() override;  // releases
    LogindInhibitor(const LogindInhibitor&) = delete;
    LogindInhibitor& operator=(const LogindInhibitor&) = delete;

    // Asks logind for a "block" inhibitor of "shutdown:sleep". Where the bus or logind
    // is missing, refuses or does not answer within kInhibitWaitLimitMs, one trace line
    // says why and nothing is held; nothing is printed and nothing is thrown. A Hold
    // that waits on the bus makes Hold and Release from other threads wait with it;
    // held() never waits.
    void Hold(std::string_view why) override;
    void Release() override;
    bool held() const override { return held_.load(); }

  private:
    const std::string bus_address_;
    Clock& clock_;
    std::mutex mutex_;
    int fd_ = -1;  // the inhibitor, guarded by mutex_
    std::atomic<bool> held_{false};
};

// The inhibitor a run holds while it writes flashes: logind's on the real machine,
// none on a simulated one (nothing real is written there).
std::unique_ptr<ShutdownInhibitor> MakeShutdownInhibitor(bool simulated);

}  // namespace zeq
