// Busy while an erase, program or status write runs: a few status reads in
// `instant` timing, the part's typical time on the injected clock in `datasheet`.
#include <gtest/gtest.h>

#include "tests/zeqio_unit/spi_window_driver.h"

namespace zeq::test {
namespace {

TEST(FlashTiming, InstantEraseIsBusyForAFewStatusReadsAndRefusesCommandsMeanwhile) {
    OneChipMachine m(R"({"part":"MX25L4006E","timing":"instant"})");
    SpiWindow& spi = *m.spi;
    spi.WriteEnable();
    spi.Command({0xC7});
    spi.WriteEnable();  // refused: the erase runs
    // Each of the kInstantBusyReads status reads sees only the busy bit. The next one shows ready,
    // and the refused write enable above is the single refused_busy count.
    for (uint32_t i = 0; i < zeqio::sim::kInstantBusyReads; ++i) EXPECT_EQ(spi.Status(), 0x01) << i;
    EXPECT_EQ(spi.Status(), 0x00);
    EXPECT_EQ(m.counters().chip.refused_busy, 1u);
}

TEST(FlashTiming, DatasheetEraseIsBusyForThePartsTypicalTime) {
    struct Case {
        const char* flash;
        std::vector<uint8_t> unprotect;
        uint8_t erase;
        uint64_t busy_ms;
    };
    // busy_ms is each part's typical erase time. Only the 25VF040B case first sends its unprotect
    // bytes and writes status 0x00.
    for (const Case& c : {Case{R"({"part":"25VF040B","timing":"datasheet"})", {0x50}, 0x60, 35},
                          Case{R"({"part":"M25P40","timing":"datasheet"})", {}, 0xC7, 4500},
                          Case{R"({"part":"M25P10","timing":"datasheet"})", {}, 0xC7, 1125}}) {
        SCOPED_TRACE(c.flash);
        OneChipMachine m(c.flash);
        SpiWindow& spi = *m.spi;
        if (!c.unprotect.empty()) {
            spi.Command(c.unprotect);
            spi.Command({0x01, 0x00});
            // The status write is busy too, and 100 ms on the clock lets it end so the write
            // enable is not refused.
            m.clock.advance(100);
        }
        spi.WriteEnable();
        spi.Command({c.erase});
        EXPECT_EQ(spi.Status() & 0x01, 0x01);
        // This leaves the part one millisecond short, e.g. 4499 of 4500 ms for the M25P40. Only
        // the final advance of 1 ends the erase.
        m.clock.advance(c.busy_ms - 1);
        EXPECT_EQ(spi.Status() & 0x01, 0x01);
        EXPECT_EQ(spi.Status() & 0x01, 0x01) << "status reads alone do not end it";
        m.clock.advance(1);
        EXPECT_EQ(spi.Status(), 0x00);
    }
}

TEST(FlashTiming, EraseThatNeverFinishesStaysBusyAndLeavesTheContents) {
    for (const char* timing : {"instant", "datasheet"}) {
        SCOPED_TRACE(timing);
        OneChipMachine m(
            std::string(
                R"({"part":"MX25L4006E","faults":{"erase_never_finishes":true},"timing":")") +
            timing + "\"}");
        // With all zeros, a finished erase would show as 0xFF.
        m.PowerUpWith(std::string(512 * 1024, '\x00'));
        m.spi->WriteEnable();
        m.spi->Command({0xC7});
        // An hour on the injected clock, far past any listed part's erase time.
        m.clock.advance(3'600'000);
        EXPECT_EQ(m.spi->WaitReady(1000) & 0x01, 0x01);
        EXPECT_EQ(m.spi->Read(0, 2), (std::vector<uint8_t>{0xFF, 0xFF}))
            << "reads are refused while busy";
        m.Reload();  // power cycle
        // After the power cycle the zeros are untouched, so the erase that never finished changed
        // nothing.
        EXPECT_EQ(m.spi->Read(0, 2), (std::vector<uint8_t>{0x00, 0x00}));
    }
}

}  // namespace
}  // namespace zeq::test
