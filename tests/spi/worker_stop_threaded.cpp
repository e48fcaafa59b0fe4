// A worker blocked in an SPI wait is released by a stop request from another
// thread. The fake clock stands still, so only the stop can end the wait.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/spi/spi_rig.h"

namespace zeq {
namespace {

// Passes calls to the fake and counts them, so the test can see the worker polling.
class CountingIo final : public IoLibrary {
  public:
    explicit CountingIo(IoLibrary& inner) : inner_(inner) {}
    uint32_t LoadZeqIODriver() override { return inner_.LoadZeqIODriver(); }
    uint32_t UnloadZeqIODriver() override { return inner_.UnloadZeqIODriver(); }
    uint32_t PCI_Read_DWORD(uint32_t b, uint32_t d, uint32_t f, uint32_t o) override {
        calls.fetch_add(1);
        return inner_.PCI_Read_DWORD(b, d, f, o);
    }
    uint32_t PCI_Write_DWORD(uint32_t b, uint32_t d, uint32_t f, uint32_t o, uint32_t v) override {
        calls.fetch_add(1);
        return inner_.PCI_Write_DWORD(b, d, f, o, v);
    }
    uint32_t PCI_Read_BYTE(uint32_t b, uint32_t d, uint32_t f, uint32_t o) override {
        return inner_.PCI_Read_BYTE(b, d, f, o);
    }
    uint32_t MapZeqIO(uint32_t p, uint32_t n) override { return inner_.MapZeqIO(p, n); }
    uint32_t UnmapZeqIO(uint32_t l, uint32_t n) override { return inner_.UnmapZeqIO(l, n); }
    uint32_t ReadMEM(uint32_t l, uint32_t n, void* b) override { return inner_.ReadMEM(l, n, b); }
    uint32_t WriteMEM(uint32_t l, uint32_t n, const void* v) override {
        return inner_.WriteMEM(l, n, v);
    }

    std::atomic<uint64_t> calls{0};

  private:
    IoLibrary& inner_;
};

class WorkerStopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig_.clock.set_step_per_read(0);
        rig_.Init();
        rig_.context.io = &counting_;
    }
    // Runs `wait` on a worker, stops it once it is polling, returns its status.
    template <class Wait>
    Status StopWhilePolling(Wait wait) {
        Status rc = kStatusOk;
        std::stop_source stop;
        rig_.context.stop = stop.get_token();
        std::thread worker([&] { rc = wait(); });
        while (counting_.calls.load() < 1000) std::this_thread::yield();
        stop.request_stop();
        worker.join();
        return rc;
    }
    test::SpiRig rig_;
    CountingIo counting_{rig_.io};
};

TEST_F(WorkerStopTest, GrantWaitEndsWithTimeoutAndWithdrawsTheRequest) {
    rig_.io.grant_never = true;
    EXPECT_EQ(StopWhilePolling([&] { return rig_.ctrl.SpiGetGrant(rig_.context, rig_.spi); }),
              kStatusTimeout);
    EXPECT_EQ(rig_.io.control() & (1u << 16), 0u);
    EXPECT_TRUE(rig_.out.str().empty());
}

TEST_F(WorkerStopTest, BusyWaitEndsWithTimeoutAndKeepsTheGrantForTheCaller) {
    ASSERT_EQ(rig_.ctrl.SpiGetGrant(rig_.context, rig_.spi), kStatusOk);
    rig_.io.stuck_busy = true;
    const uint8_t opcode = 0x05;
    EXPECT_EQ(StopWhilePolling([&] {
                  return rig_.ctrl.SpiWriteData(rig_.context, rig_.spi, std::span(&opcode, 1));
              }),
              kStatusTimeout);
    EXPECT_NE(rig_.io.control() & (1u << 16), 0u);
    EXPECT_TRUE(rig_.out.str().empty());
}

}  // namespace
}  // namespace zeq
