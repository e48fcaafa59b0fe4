// The hardware's fixed pauses are skipped only where nothing needs them: a simulated
// machine whose every flash answers at once. On datasheet timing, on a machine that
// does not load and on the hardware they stay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/machine_files.h"
#include "tests/support/sim_machine_dir.h"

namespace {

std::string Controller(const char* timing, int bus = 3) {
    std::string flash = R"("flash": { "part": "MX25L512E")";
    if (timing != nullptr) flash += std::string(R"(, "timing": ")") + timing + "\"";
    return R"({ "bus": )" + std::to_string(bus) +
           R"(, "device": 0, "function": 0, "device_id": "0x0742", )" + flash + " } }";
}

TEST(MachineClock, SkipsTheHardwarePausesOnlyOnAnInstantSimulatedMachine) {
    struct Case {
        const char* name;
        std::string machine_json;
        bool instant;
    };
    const Case cases[] = {
        {"timing left out (instant)", "{\"controllers\": [" + Controller(nullptr) + "]}", true},
        {"every flash instant",
         "{\"controllers\": [" + Controller("instant") + ", " + Controller("instant", 4) + "]}",
         true},
        {"one flash on datasheet timing",
         "{\"controllers\": [" + Controller("instant") + ", " + Controller("datasheet", 4) + "]}",
         false},
        {"a machine that does not load", "{\"controllers\": [", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zeq::test::SimMachineDir machine(c.machine_json);
        EXPECT_EQ(zeq::SimulatedMachineIsInstant(), c.instant);
        EXPECT_EQ(&zeq::MachineClock() == &zeq::SystemClock(), !c.instant);
    }
    // The hardware (no ZEQIO_SIM).
    const char* saved = std::getenv("ZEQIO_SIM");
    const std::string kept = saved != nullptr ? saved : "";
    ::unsetenv("ZEQIO_SIM");
    EXPECT_FALSE(zeq::SimulatedMachineIsInstant());
    EXPECT_EQ(&zeq::MachineClock(), &zeq::SystemClock());
    if (saved != nullptr) ::setenv("ZEQIO_SIM", kept.c_str(), 1);
}

}  // namespace
