// The job lock's turns: slot order whatever order the workers arrive in, a turn
// passed on by a worker that leaves, and a waiting worker that leaves at once when
// asked to stop.
#include "ops/job_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using zeq::JobLock;
using zeq::JobLockHold;
using namespace std::chrono_literals;

// Each worker takes the lock for its slot and notes it; arrival orders vary from
// slot order to its reverse.
TEST(JobLock, GoesToTheEnteredSlotsInSlotOrderWhateverOrderTheyArriveIn) {
    const std::vector<std::vector<int>> arrivals = {
        {0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}, {1, 3}, {3, 0}};
    for (const auto& arrival : arrivals) {
        JobLock lock;
        std::vector<int> slots = arrival;
        std::sort(slots.begin(), slots.end());
        for (int slot : slots) lock.Enqueue(slot);
        std::mutex mu;
        std::vector<int> order;
        std::vector<std::jthread> workers;
        for (int slot : arrival) {
            workers.emplace_back([&, slot](std::stop_token stop) {
                ASSERT_TRUE(lock.Acquire(slot, stop));
                JobLockHold hold(lock);
                std::lock_guard l(mu);
                order.push_back(slot);
            });
            std::this_thread::sleep_for(1ms);  // the later arrivals find the earlier waiting
        }
        // Joined before they are destroyed: a jthread's destructor requests its stop,
        // which would turn away a slot still waiting for its turn.
        for (std::jthread& worker : workers) worker.join();
        EXPECT_EQ(order, slots);
    }
}

// Slot 1 waits behind slot 0 and is stopped: it leaves at once, without the lock, and
// slot 2 gets its turn when slot 0 is done. A slot that never started (withdrawn)
// holds nobody back either.
TEST(JobLock, AWorkerThatLeavesPassesItsTurnOn) {
    JobLock lock;
    for (int slot : {0, 1, 2, 3}) lock.Enqueue(slot);
    ASSERT_TRUE(lock.Acquire(0, {}));
    std::stop_source stop1;
    auto one = std::async(std::launch::async, [&] { return lock.Acquire(1, stop1.get_token()); });
    auto two = std::async(std::launch::async, [&] {
        const bool held = lock.Acquire(2, {});
        if (held) lock.Release();
        return held;
    });
    EXPECT_EQ(one.wait_for(50ms), std::future_status::timeout);
    stop1.request_stop();
    ASSERT_EQ(one.wait_for(10s),
              std::future_status::ready);  // at once, while slot 0 still holds it
    EXPECT_FALSE(one.get());
    EXPECT_EQ(two.wait_for(20ms), std::future_status::timeout);
    lock.Withdraw(3);
    lock.Release();
    ASSERT_EQ(two.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(two.get());
    // Every turn was used or given up: a later run's slot 3 goes at once.
    lock.Enqueue(3);
    EXPECT_TRUE(lock.Acquire(3, {}));
    lock.Release();
}

// A worker whose stop was asked before it waits leaves at once, even when it is not
// its turn, and its turn is not waited for.
TEST(JobLock, AStopAskedBeforeTheWaitEndsItWithoutTheLock) {
    JobLock lock;
    lock.Enqueue(0);
    lock.Enqueue(1);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(lock.Acquire(1, stop.get_token()));  // slot 0's turn: it does not wait
    EXPECT_TRUE(lock.Acquire(0, {}));
    lock.Release();
}

}  // namespace
