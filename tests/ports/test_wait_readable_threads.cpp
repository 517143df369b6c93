// The ports' wait for input: bytes end it as they come, a quiet line waits out its bound, and
// the reader's exit event (an eventfd) or a close ends a wait without a bound at once.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "BVComm/ComPort.h"
#include "BVComm/FilePort.h"
#include "BVComm/PortPaths.h"
#include "BVComm/SockPort.h"
#include "FakeTcpPeer.h"
#include "PtyPair.h"

using namespace Brevan2011::BVComm;
using namespace std::chrono_literals;

namespace {

// A serial port on a pseudo-terminal or a TCP port on a loopback peer, and its far end.
class Line {
public:
    // tcp_ picks which far end is used. Both pty_ and peer_ are built in every case, but only one
    // of them is driven.
    explicit Line(bool tcp) : tcp_(tcp) {}
    bool open() {
        if (tcp_) {
            auto sock = std::make_unique<SockPort>();
            PARAM_SOCK p = peer_.param();
            // If the peer is not ready, the condition stops before Initialize, so no connect is
            // tried. waitConnected makes sure the peer has accepted before anything is sent.
            if (!peer_.ok() || sock->Initialize(&p) != 0 || !peer_.waitConnected(5000)) {
                return false;
            }
            // port_ is set only after a full open, so the destructor uninitializes only a port
            // that was opened.
            port_ = std::move(sock);
            return true;
        }
        if (!pty_.ok()) {
            return false;
        }
        // COM 14 is mapped to the pty slave; the destructor's ClearPortPaths removes the mapping
        // again.
        SetComPortPath(14, pty_.slavePath());
        PARAM_COM p;
        p.port = 14;
        auto com = std::make_unique<ComPort>();
        if (com->Initialize(&p) != 0) {
            return false;
        }
        port_ = std::move(com);
        return true;
    }
    // Bytes written at the far end, to the peer socket or the pty master, arrive as input on
    // port().
    void send(const std::string& bytes) {
        if (tcp_) {
            peer_.send(bytes);
        } else {
            pty_.writeMaster(bytes);
        }
    }
    IPortInstance& port() { return *port_; }
    // Uninitialize runs in the body, before the members are destroyed in reverse order: port_
    // first, then peer_, then pty_.
    ~Line() {
        if (port_) {
            port_->Uninitialize();
        }
        ClearPortPaths();
    }

private:
    bool tcp_;
    varnok_test::PtyPair pty_;
    varnok_test::FakeTcpPeer peer_;
    std::unique_ptr<IPortInstance> port_;
};

// The parameter is false for a serial line on a pty and true for TCP on loopback.
class WaitReadable : public ::testing::TestWithParam<bool> {};

struct EventFd {
    // The counter starts at zero, so the fd is not readable until signal(). EFD_NONBLOCK keeps
    // signal() from blocking.
    EventFd() : fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~EventFd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Adding one to the counter makes the fd readable. The (void)! discards the write result.
    void signal() const {
        const std::uint64_t one = 1;
        (void)!::write(fd, &one, sizeof(one));
    }
    int fd;
};

}  // namespace

TEST_P(WaitReadable, BytesEndTheWaitAndAQuietLineWaitsOutItsBound) {
    Line line(GetParam());
    ASSERT_TRUE(line.open());
    EventFd exit;
    ASSERT_GE(exit.fd, 0);
    // With a 20 ms bound and no input, the wait times out.
    EXPECT_EQ(line.port().WaitReadable(20, exit.fd), IPortInstance::kWaitTimedOut);
    // A bound of -1 means no bound at all. The wait runs on another thread, so the send below is
    // what ends it.
    auto wait =
        std::async(std::launch::async, [&] { return line.port().WaitReadable(-1, exit.fd); });
    line.send("abc");
    ASSERT_EQ(wait.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(wait.get(), IPortInstance::kWaitReadable);
    char buffer[16] = {0};
    std::string got;
    // The three bytes may arrive over several reads, so the loop keeps waiting and reading until
    // all three are in or a wait fails.
    while (got.size() < 3 &&
           line.port().WaitReadable(5000, exit.fd) == IPortInstance::kWaitReadable) {
        const unsigned n = line.port().ReadData(buffer, sizeof(buffer));
        got.append(buffer, n);
    }
    EXPECT_EQ(got, "abc");
}

TEST_P(WaitReadable, TheExitEventEndsAWaitOnAQuietLineAtOnce) {
    Line line(GetParam());
    ASSERT_TRUE(line.open());
    EventFd exit;
    ASSERT_GE(exit.fd, 0);
    auto wait =
        std::async(std::launch::async, [&] { return line.port().WaitReadable(-1, exit.fd); });
    EXPECT_EQ(wait.wait_for(100ms), std::future_status::timeout) << "a quiet line waits";
    exit.signal();
    // A std::async future's destructor blocks until its task ends. If the wait did not return,
    // Uninitialize wakes it so the test can still finish.
    const bool ended = wait.wait_for(5s) == std::future_status::ready;
    if (!ended) {
        line.port().Uninitialize();  // let the test end
    }
    ASSERT_TRUE(ended) << "the exit event did not end the wait";
    EXPECT_EQ(wait.get(), IPortInstance::kWaitWoken);
}

TEST_P(WaitReadable, ACloseEndsAWaitOnAQuietLine) {
    Line line(GetParam());
    ASSERT_TRUE(line.open());
    // An exit fd of -1 means there is no exit event, so only the close can end this wait.
    auto wait = std::async(std::launch::async, [&] { return line.port().WaitReadable(-1, -1); });
    EXPECT_EQ(wait.wait_for(100ms), std::future_status::timeout);
    line.port().Uninitialize();
    ASSERT_EQ(wait.wait_for(5s), std::future_status::ready);
    // Any result except a timeout is accepted, since the close may be reported in more than one
    // way.
    EXPECT_NE(wait.get(), IPortInstance::kWaitTimedOut);
    char buffer[4];
    // Once closed, a read returns 0 and the port reports itself not open.
    EXPECT_EQ(line.port().ReadData(buffer, sizeof(buffer)), 0u);
    EXPECT_FALSE(line.port().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(SerialAndTcp, WaitReadable, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The instances are named Serial and Tcp.
                             return std::string(info.param ? "Tcp" : "Serial");
                         });

// The file replay paces itself in its reads: it has no wait, and says so at once.
TEST(WaitReadableFile, TheReplayHasNoWait) {
    // A FilePort that was never initialized still answers at once with kWaitUnsupported.
    FilePort port;
    EXPECT_EQ(port.WaitReadable(-1, -1), IPortInstance::kWaitUnsupported);
}
