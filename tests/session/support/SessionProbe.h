/*
 * Reads an EmGnss_Receiver's private members for the tests: the queued commands, the write event,
 * thread ids, counters and port settings. Each accessor takes the lock the session uses for that
 * state: the queue lock for the command list, the data guard for the facade pointer, the port
 * mutex for the COM parameters. Atomics are read with load(), so probes can run while the
 * session's threads are live. feedRing and holdDataLock act on the session instead: one injects
 * received bytes, the other holds the parse lock so a test can see which calls wait for it.
 */
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BVDevice/EmGnss_Receiver.h"
#include "BVParse/Em_Gnss.h"
#include "SessionDataLock.h"

namespace Brevan2011 {
namespace BVDevice {

// Reads a session's private state for the tests.
class EmGnss_ReceiverProbe {
public:
    static std::vector<unsigned> pendingLengths(EmGnss_Receiver& s) {
        BVParse::Em_CrtSect_Lock lock(&s.queueLock_);
        std::vector<unsigned> lengths;
        for (const _STR_CMD& c : s.cmdList_) {
            lengths.push_back(c.length);
        }
        return lengths;
    }
    // Copies the queue under the queue lock, so the caller can inspect it while the session keeps
    // working.
    static std::vector<_STR_CMD> pending(EmGnss_Receiver& s) {
        BVParse::Em_CrtSect_Lock lock(&s.queueLock_);
        return std::vector<_STR_CMD>(s.cmdList_.begin(), s.cmdList_.end());
    }
    static void clearPending(EmGnss_Receiver& s) {
        BVParse::Em_CrtSect_Lock lock(&s.queueLock_);
        s.cmdList_.clear();
    }
    static bool writeEventSet(EmGnss_Receiver& s) {
        return s.events_.isSet(EmGnss_Receiver::kWrite);
    }
    static void clearWriteEvent(EmGnss_Receiver& s) { s.events_.reset(EmGnss_Receiver::kWrite); }
    static unsigned readChunk(EmGnss_Receiver& s) { return s.readChunk_.load(); }
    static std::thread::id writeThread(EmGnss_Receiver& s) { return s.writeThread_.get_id(); }
    static std::thread::id parseThread(EmGnss_Receiver& s) { return s.parseThread_.get_id(); }
    static bool hasFacade(EmGnss_Receiver& s) {
        EmGnss_Receiver::DataGuard lock(s.dataLock_);
        return s.gnss_ != nullptr;
    }
    static int portKind(EmGnss_Receiver& s) { return s.portKind_.load(); }
    static int storedComBaud(EmGnss_Receiver& s) {
        std::lock_guard<std::mutex> guard(s.portMutex_);
        return s.comParam_.baud;
    }
    static unsigned long readPasses(EmGnss_Receiver& s) { return s.readPasses_.load(); }
    static unsigned heldBack(EmGnss_Receiver& s) { return s.heldBack_.load(); }
    static bool keepAliveOn(EmGnss_Receiver& s) { return s.keepAliveOn_.load(); }
    static bool writerWantsDataLock(EmGnss_Receiver& s) { return s.writerWantsDataLock_.load(); }
    static unsigned long parsePasses(EmGnss_Receiver& s) { return s.parsePasses_.load(); }
    // Threads waiting in line for the parse lock.
    static unsigned dataLockWaiting(EmGnss_Receiver& s) { return s.dataLock_.waiting(); }
    // Appends bytes to the receive ring as the read thread does; the count taken.
    static unsigned feedRing(EmGnss_Receiver& s, const std::string& bytes) {
        return s.RcvData(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned>(bytes.size()));
    }
    // Holds the session's parse lock for the guard's lifetime.
    static std::unique_lock<EmGnss_Receiver::DataLock> holdDataLock(EmGnss_Receiver& s) {
        // The lock is taken here and released when the returned unique_lock is destroyed, so the
        // caller decides how long the session's parse lock stays held.
        return std::unique_lock<EmGnss_Receiver::DataLock>(s.dataLock_);
    }
};

}  // namespace BVDevice
}  // namespace Brevan2011
