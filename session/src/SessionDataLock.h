// The session's parse lock: recursive, and granted in the order it was asked for. The parse
// thread lets go between two passes and asks again behind whoever waits meanwhile, so a reset,
// a write or a page's request waits at most for the pass in progress, however fast the
// receiver sends.
//
// Not cancel-safe: a thread cancelled while in line keeps its ticket, and every later taker
// would wait for it for good. The project never cancels a thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace Brevan2011 {
namespace BVDevice {

class SessionDataLock {
public:
    SessionDataLock() = default;
    SessionDataLock(const SessionDataLock&) = delete;
    SessionDataLock& operator=(const SessionDataLock&) = delete;

    void lock() {
        std::unique_lock<std::mutex> guard(mutex_);
        if (reentered()) {
            return;
        }
        const std::uint64_t ticket = next_++;
        turn_.wait(guard, [&] { return serving_ == ticket; });
        take();
    }

    // Only when nobody holds the lock or waits for it (or this thread holds it).
    bool try_lock() {
        std::lock_guard<std::mutex> guard(mutex_);
        if (reentered()) {
            return true;
        }
        if (next_ != serving_) {
            return false;
        }
        ++next_;
        take();
        return true;
    }

    // Waits in line like lock(), asking giveUp() every pollMs (under the lock's own mutex:
    // giveUp must not take this lock); on a true answer leaves the line and returns false.
    template <class GiveUp>
    bool lockUnless(GiveUp giveUp, std::chrono::milliseconds pollMs) {
        std::unique_lock<std::mutex> guard(mutex_);
        if (reentered()) {
            return true;
        }
        const std::uint64_t ticket = next_++;
        while (serving_ != ticket) {
            if (giveUp()) {
                left_.push_back(ticket);
                return false;
            }
            turn_.wait_for(guard, pollMs);
        }
        take();
        return true;
    }

    void unlock() {
        std::unique_lock<std::mutex> guard(mutex_);
        if (depth_ == 0 || --depth_ != 0) {
            return;
        }
        owner_ = std::thread::id();
        advance();
        // Notified before the mutex goes: the next holder may delete the session and this
        // lock with it as soon as it runs, so nothing here is touched after the release.
        if (next_ != serving_) {
            turn_.notify_all();
        }
    }

    // Threads waiting in line now (for the tests).
    unsigned waiting() const {
        std::lock_guard<std::mutex> guard(mutex_);
        const std::uint64_t inLine = next_ - serving_ - (depth_ != 0 ? 1 : 0);
        return static_cast<unsigned>(inLine - left_.size());
    }

private:
    bool reentered() {
        if (depth_ != 0 && owner_ == std::this_thread::get_id()) {
            ++depth_;
            return true;
        }
        return false;
    }
    void take() {
        owner_ = std::this_thread::get_id();
        depth_ = 1;
    }
    // The next ticket's turn, past those that left the line.
    void advance() {
        ++serving_;
        for (bool skipped = true; skipped;) {
            skipped = false;
            for (std::size_t i = 0; i < left_.size(); ++i) {
                if (left_[i] == serving_) {
                    left_[i] = left_.back();
                    left_.pop_back();
                    ++serving_;
                    skipped = true;
                    break;
                }
            }
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable turn_;
    std::thread::id owner_;
    unsigned depth_ = 0;
    // Tickets handed out, and the one whose turn it is (held while depth_ is not 0).
    std::uint64_t next_ = 0;
    std::uint64_t serving_ = 0;
    // Tickets of threads that gave up waiting; skipped when their turn comes.
    std::vector<std::uint64_t> left_;
};

}  // namespace BVDevice
}  // namespace Brevan2011
