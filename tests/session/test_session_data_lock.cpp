// The session's parse lock: granted in the order asked, recursive, and a waiter that gives up
// leaves the line without stopping those behind it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "SessionDataLock.h"

using Brevan2011::BVDevice::SessionDataLock;
using namespace std::chrono_literals;

namespace {

// Polls until the lock has n waiters; false after a generous bound.
bool waitForWaiters(const SessionDataLock& lock, unsigned n) {
    // Polls once per millisecond for at most 30000 rounds, so about thirty seconds before giving
    // up.
    for (int i = 0; i < 30000; ++i) {
        if (lock.waiting() == n) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

}  // namespace

TEST(SessionDataLock, WaitersAreServedInTheOrderTheyAskedAndTheHolderReentersAtOnce) {
    SessionDataLock lock;
    // This thread now holds the lock three times: two lock calls and the try_lock below; each
    // needs its own unlock.
    lock.lock();
    lock.lock();  // reentered
    EXPECT_TRUE(lock.try_lock());
    std::mutex orderMutex;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    for (int id = 0; id < 4; ++id) {
        waiters.emplace_back([&, id] {
            std::lock_guard<SessionDataLock> hold(lock);
            std::lock_guard<std::mutex> guard(orderMutex);
            order.push_back(id);
        });
        // Each waiter is started only after the previous one is counted in line, so the queue
        // order is 0, 1, 2, 3 by construction.
        ASSERT_TRUE(waitForWaiters(lock, static_cast<unsigned>(id + 1)))
            << "waiter " << id << " never got in line";
    }
    // Someone waits: a newcomer's try goes behind nobody.
    EXPECT_FALSE(std::async(std::launch::async, [&] { return lock.try_lock(); }).get());
    lock.unlock();
    // After two of the three unlocks the lock is still held once, so no waiter can have left yet.
    lock.unlock();
    EXPECT_EQ(lock.waiting(), 4u) << "still held once";
    lock.unlock();
    for (auto& t : waiters) {
        t.join();
    }
    // The waiters must have run in exactly the order they joined the line.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(SessionDataLock, AWaiterThatGivesUpLeavesTheLineAndThoseBehindItStillGetTheLock) {
    SessionDataLock lock;
    lock.lock();
    std::atomic<bool> giveUp{false};
    auto quitter = std::async(std::launch::async,
                              [&] { return lock.lockUnless([&] { return giveUp.load(); }, 1ms); });
    ASSERT_TRUE(waitForWaiters(lock, 1)) << "the first waiter never got in line";
    std::atomic<bool> got{false};
    std::thread patient([&] {
        std::lock_guard<SessionDataLock> hold(lock);
        got = true;
    });
    ASSERT_TRUE(waitForWaiters(lock, 2)) << "the second waiter never got in line";
    // The quitter is first in line and the patient thread is behind it, so giving up must leave
    // only the patient thread waiting.
    giveUp = true;
    EXPECT_FALSE(quitter.get());
    EXPECT_EQ(lock.waiting(), 1u);
    lock.unlock();
    patient.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(lock.waiting(), 0u);
    // The patient thread has released the lock by now, so the lock is free.
    EXPECT_TRUE(lock.try_lock()) << "the ticket given up must not hold the lock";
    lock.unlock();
}
