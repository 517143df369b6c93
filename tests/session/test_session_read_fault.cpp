// A serial line whose read() fails (an adapter gone bad while bytes are queued): the port ends
// and the session tells its link-lost notification once. The read calls of this executable go
// through a wrapper (linked with --wrap=read) that can make the port's reads fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "BVComm/PortPaths.h"
#include "PtyPair.h"
#include "SessionFixture.h"

using namespace varnok_test;
using namespace std::chrono_literals;

namespace {

// The pseudo-terminal slave whose reads fail while armed (empty: none).
std::mutex failingMutex;
std::string failingPath;
std::atomic<bool> armed{false};

bool readsFail(int fd) {
    if (!armed.load()) {
        return false;
    }
    char name[256] = {0};
    if (::ttyname_r(fd, name, sizeof(name)) != 0) {
        return false;
    }
    std::lock_guard<std::mutex> guard(failingMutex);
    return failingPath == name;
}

struct LossRecord {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    static void onLost(void* user) {
        auto* self = static_cast<LossRecord*>(user);
        {
            std::lock_guard<std::mutex> guard(self->mutex);
            ++self->count;
        }
        self->changed.notify_all();
    }
    bool waitCount(int n, std::chrono::milliseconds within) {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, within, [&] { return count >= n; });
    }
    int seen() {
        std::lock_guard<std::mutex> guard(mutex);
        return count;
    }
};

}  // namespace

extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);
extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    if (readsFail(fd)) {
        errno = EIO;
        return -1;
    }
    return __real_read(fd, buffer, count);
}

TEST_F(SessionTest, AFailingSerialReadEndsThePortAndTellsTheSessionOnce) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    {
        std::lock_guard<std::mutex> guard(failingMutex);
        failingPath = pty.slavePath();
    }
    LossRecord loss;
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    s->RegisterCb_LinkLost(&LossRecord::onLost, &loss);
    Brevan2011::BVComm::SetComPortPath(23, pty.slavePath());
    Brevan2011::BVComm::PARAM_COM p;
    p.port = 23;
    ASSERT_TRUE(s->Port_Open(p));
    // Bytes before the fault still arrive.
    pty.writeMaster(scriptedRecord(4));
    ASSERT_TRUE(CallbackRecorder::instance().waitData(1, 5000));
    EXPECT_EQ(loss.seen(), 0);
    armed = true;
    pty.writeMaster(scriptedRecord(5));  // queued, but its read fails
    EXPECT_TRUE(loss.waitCount(1, 5s)) << "a failing read left the port open";
    EXPECT_FALSE(s->IsPortOpen());
    armed = false;
    EXPECT_TRUE(s->Port_Close());
    EXPECT_EQ(loss.seen(), 1);
}
