// The SPI slot session on simulated controllers: however a session ends, the
// controller is left with its SPI bus given back, read through the inspector.
#include "ops/spi_slot_session.h"

#include <gtest/gtest.h>

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "common/fake_clock.h"
#include "tests/ops/sim_controllers.h"
#include "zeqio/sim/sim_inspector.h"

namespace zeq {
namespace {

class RecordingMessages final : public MessageArea {
  public:
    std::vector<std::string> lines;
    void AddMessage(std::string_view line) override { lines.emplace_back(line); }
    void ScrollMessagesToEnd() override {}
};

// The request bit as the controller sees it; nullopt when there is no such controller.
std::optional<bool> BusAskedFor(size_t slot) {
    const auto spi = zeqio::sim::inspect::SpiActivity(slot);
    if (!spi) return std::nullopt;
    return spi->grant_requested;
}

class SpiSlotSessionTest : public test::SimControllersTest {
  protected:
    ControllerAccess Access() {
        return ControllerAccess{spi_,           flash_,     utility_, spi_records_,
                                flash_records_, DriverIo(), clock_,   nullptr};
    }
    FakeClock clock_{5};  // the refused grant's 3 s pass at once
    RecordingMessages messages_;
};

enum class Ending {
    kScopeEnd,      // the caller returns while the session still holds the bus
    kEarlyRelease,  // Release() before the last lines, then the scope ends
};

TEST_F(SpiSlotSessionTest, EveryWayASessionEndsLeavesTheBusGivenBack) {
    struct Case {
        const char* what;
        std::string controller;
        Ending ending;
        bool identified;
        bool held_inside;  // the bus is still asked for while the caller works
        std::vector<std::string> lines;
    };
    const std::string flash = test::SimFlash("MX25L4006E", 0);
    const std::vector<std::string> found = {
        "Initialize SPI controller pass!!!", "Get SPI control Grant pass!!!",
        "Detect SPI flash ROM normally!!!",
        "Find a SPI flash ROM: MX25L4006E, Capacity = 512 Kbytes"};
    const Case cases[] = {
        {"a refused grant",
         R"("grant": "never", )" + flash,
         Ending::kScopeEnd,
         false,
         false,
         {"Initialize SPI controller pass!!!", "Get SPI control Grant fail!!!",
          "Can't detect SPI flash ROM!!!"}},
        {"no flash",
         R"("flash": null)",
         Ending::kScopeEnd,
         false,
         false,
         {"Initialize SPI controller pass!!!", "Get SPI control Grant pass!!!",
          "Can't detect SPI flash ROM!!!"}},
        {"an unknown part",
         R"("flash": { "jedec_id": "12 34 56", "size_kb": 512, "contents": "flash0.bin" })",
         Ending::kScopeEnd,
         true,
         true,
         {"Initialize SPI controller pass!!!", "Get SPI control Grant pass!!!",
          "Detect SPI flash ROM normally!!!",
          "Find a SPI flash ROM ID : 12h, 34h, 56h is not in Supported List!!!", "Try to read..."}},
        {"an early return", flash, Ending::kScopeEnd, true, true, found},
        {"an early release", flash, Ending::kEarlyRelease, true, true, found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(test::SimControllers({c.controller}));
        messages_.lines.clear();
        {
            const ControllerAccess access = Access();
            SpiSlotSession session(access, messages_, 0, kReadTexts, GrantPolicy::kUseFlashAnyway,
                                   {});
            EXPECT_EQ(session.identified(), c.identified);
            EXPECT_EQ(BusAskedFor(0), c.held_inside);
            if (c.ending == Ending::kEarlyRelease) {
                session.Release();
                EXPECT_EQ(BusAskedFor(0), false);
            }
        }
        EXPECT_EQ(BusAskedFor(0), false);
        EXPECT_EQ(messages_.lines, c.lines);
    }
}

// The worker's stop request stays in the session's own context; a chip's write gets a
// context of its own whose token nothing stops, so a write once begun runs to its end
// while every other wait of the session still answers the stop.
TEST_F(SpiSlotSessionTest, AWriteGetsAStopTokenOfItsOwnAndTheSessionKeepsTheWorkers) {
    Load(test::SimControllers({test::SimFlash("MX25L4006E", 0)}));
    const ControllerAccess access = Access();
    std::stop_source stop;
    SpiSlotSession session(access, messages_, 0, kReadTexts, GrantPolicy::kUseFlashAnyway,
                           stop.get_token());
    ASSERT_TRUE(session.identified());
    stop.request_stop();

    const SpiContext write = session.WriteContext();
    EXPECT_FALSE(write.stop.stop_possible());
    EXPECT_TRUE(session.context().stop.stop_requested());
    EXPECT_EQ(write.io, session.context().io);
    EXPECT_EQ(write.clock, session.context().clock);
}

TEST_F(SpiSlotSessionTest, TheVersionReportsTextsCarryTheSlot) {
    Load(test::SimControllers({R"("flash": null)", test::SimFlash("W25X40CL", 1)}));
    const ControllerAccess access = Access();
    {
        SpiSlotSession session(access, messages_, 0, kReportTexts, GrantPolicy::kUseFlashAnyway,
                               {});
    }
    {
        SpiSlotSession session(access, messages_, 1, kReportTexts, GrantPolicy::kUseFlashAnyway,
                               {});
    }
    EXPECT_EQ(messages_.lines, (std::vector<std::string>{
                                   "Can't detect SPI flash ROM dev 0 on ZEQ742X/R!!!",
                                   "Find a SPI flash ROM dev 1: W25X40CL, Capacity = 512 Kbytes"}));
    EXPECT_EQ(BusAskedFor(1), false);
}

}  // namespace
}  // namespace zeq
