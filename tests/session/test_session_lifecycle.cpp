// Opening, closing and the session's states, driven by replay files, a pseudo-terminal and a
// loopback TCP receiver.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "SessionTestHooks.h"
#include "FakeTcpPeer.h"
#include "ProcessThreads.h"
#include "PtyPair.h"
#include "SessionFixture.h"

using namespace varnok_test;
using namespace std::chrono_literals;
namespace BVParse = Brevan2011::BVParse;

TEST_F(SessionTest, StatesAndWhatEachAllows) {
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    EXPECT_TRUE(s->Port_Close());  // never opened
    EXPECT_FALSE(s->IsPortOpen());

    ASSERT_TRUE(s->Port_Open(replay_.c_str()));
    EXPECT_TRUE(s->IsPortOpen());
    EXPECT_EQ(Probe::portKind(*s), 3);
    EXPECT_FALSE(s->Port_Open(replay_.c_str()));
    EXPECT_FALSE(s->Port_Open(closedLoopbackParam()));
    EXPECT_TRUE(s->IsPortOpen());
    EXPECT_FALSE(s->setReceiverType(BVParse::GNSS_MNFCTR_OEM, BVParse::MAINBD_NMEA));

    struct Buf {
        unsigned value, expected;
    } bufs[] = {{2048, 2048}, {4096, 2048}, {2047, 2047}, {0, 0}, {2048, 0}, {512, 512}};
    for (const Buf& b : bufs) {
        s->Port_SetBuf(b.value);
        EXPECT_EQ(Probe::readChunk(*s), b.expected) << b.value;
    }
    s->Port_SetBaud(115200);  // not a serial session: nothing happens

    EXPECT_TRUE(s->Port_Close());
    EXPECT_FALSE(s->IsPortOpen());
    EXPECT_EQ(Probe::portKind(*s), 3);  // kept after closing
    EXPECT_TRUE(s->setReceiverType(BVParse::GNSS_MNFCTR_OEM, BVParse::MAINBD_NMEA));
    EXPECT_TRUE(s->Port_ReOpen(replay_.c_str()));
    EXPECT_TRUE(s->IsPortOpen());
}

TEST_F(SessionTest, FailedTcpOpenLeavesItHalfOpenUntilClosed) {
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    EXPECT_FALSE(s->Port_Open(closedLoopbackParam()));
    EXPECT_FALSE(s->IsPortOpen());
    EXPECT_TRUE(Probe::hasFacade(*s));
    EXPECT_FALSE(s->Port_Open(replay_.c_str()));
    EXPECT_FALSE(s->setReceiverType(BVParse::GNSS_MNFCTR_OEM, BVParse::MAINBD_NMEA));
    EXPECT_TRUE(s->Port_Close());
    EXPECT_FALSE(Probe::hasFacade(*s));
    EXPECT_TRUE(s->Port_Open(replay_.c_str()));
}

namespace {

// Port_Close on a thread of its own: false when it has not returned after a generous wait.
// The thread is then left behind with the session, so that the test fails instead of hanging.
bool closeReturns(EmGnss_Receiver& s) {
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> closed = done->get_future();
    std::thread([&s, done] { done->set_value(s.Port_Close()); }).detach();
    return closed.wait_for(30s) == std::future_status::ready && closed.get();
}

}  // namespace

// Whatever stops a thread from starting (no thread left, no memory), and whichever of the three
// it is, the open is undone whole and the threads already started leave, so a close returns.
TEST_F(SessionTest, AThreadThatCannotStartUndoesTheOpen) {
    using Brevan2011::BVDevice::ThreadStartFault;
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    for (ThreadStartFault fault : {ThreadStartFault::OutOfThreads, ThreadStartFault::OutOfMemory}) {
        for (int which : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message()
                         << (fault == ThreadStartFault::OutOfMemory ? "no memory" : "no thread")
                         << " for thread " << which);
            Brevan2011::BVDevice::FailSessionThreadStart(which, fault);
            bool opened = true;
            try {
                opened = s->Port_Open(replay_.c_str());
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the open threw: " << e.what();
            }
            EXPECT_FALSE(opened);
            if (!closeReturns(*s)) {
                s.release();  // still waited on by the close left behind
                FAIL() << "Port_Close still waits for the threads of the failed start";
            }
            EXPECT_FALSE(s->IsPortOpen());
            EXPECT_FALSE(Probe::hasFacade(*s));  // not half-open: everything undone
        }
    }
    Brevan2011::BVDevice::FailSessionThreadStart(0);
    EXPECT_TRUE(s->Port_Open(replay_.c_str()));
}

TEST_F(SessionTest, EachRecordReachesTheDataCallbackOnceOnTheParseThread) {
    writeFile(replay_, "junk<5>x<6><7>");
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    ASSERT_TRUE(s->Port_Open(replay_.c_str()));
    s->RegisterCbs_Receiver(nullptr, nullptr);  // ignored while open
    ASSERT_TRUE(CallbackRecorder::instance().waitData(3, 5000));
    const auto parseThread = Probe::parseThread(*s);
    std::this_thread::sleep_for(700ms);  // the replay sits at its end: nothing more comes
    const auto data = CallbackRecorder::instance().data();
    ASSERT_EQ(data.size(), 3u);
    for (std::size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(data[i].flags, 5u + i);
        EXPECT_EQ(data[i].category, BVParse::MSG_GNSS_DATA);
        EXPECT_EQ(data[i].user, nullptr);  // the session registers no user data
        EXPECT_EQ(data[i].thread, parseThread);
    }
}

TEST_F(SessionTest, NullPathReplaysTheStoredPath) {
    writeFile(replay_, "<9>");
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    EXPECT_FALSE(s->Port_Open(static_cast<const char*>(nullptr)));  // nothing stored yet
    EXPECT_TRUE(s->Port_Close());
    ASSERT_TRUE(s->Port_Open(replay_.c_str()));
    ASSERT_TRUE(CallbackRecorder::instance().waitData(1, 5000));
    ASSERT_TRUE(s->Port_Close());
    ASSERT_TRUE(s->Port_Open(static_cast<const char*>(nullptr)));
    ASSERT_TRUE(CallbackRecorder::instance().waitData(2, 5000));
    EXPECT_EQ(CallbackRecorder::instance().data()[1].flags, 9u);
}

TEST_F(SessionTest, SerialSessionOnAPseudoTerminal) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Brevan2011::BVComm::SetComPortPath(21, pty.slavePath());
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    Brevan2011::BVComm::PARAM_COM com;
    com.port = 21;
    ASSERT_TRUE(s->Port_Open(com));
    EXPECT_EQ(Probe::portKind(*s), 0);

    pty.writeMaster("<11>");
    ASSERT_TRUE(CallbackRecorder::instance().waitData(1, 5000));
    EXPECT_EQ(CallbackRecorder::instance().data()[0].flags, 11u);

    s->Send_DataToPort(bytesOf("RG,B0\r\n"), 7);
    EXPECT_EQ(pty.readMaster(7, 5000), "RG,B0\r\n");

    termios t{};
    s->Port_SetBaud(14400);  // not offered: ignored
    ASSERT_EQ(::tcgetattr(pty.slave(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
    s->Port_SetBaud(115200);
    ASSERT_EQ(::tcgetattr(pty.slave(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B115200));

    ASSERT_TRUE(s->Port_Close());
    s->Port_SetBaud(57600);  // the port is gone: must not be reached
}

TEST_F(SessionTest, BluetoothSessionUsesTheBluetoothPath) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Brevan2011::BVComm::SetBluetoothPortPath(4, pty.slavePath());
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    Brevan2011::BVComm::PARAM_BT bt;
    bt.port = 4;
    ASSERT_TRUE(s->Port_Open(bt));
    EXPECT_EQ(Probe::portKind(*s), 1);
    pty.writeMaster("<3>");
    EXPECT_TRUE(CallbackRecorder::instance().waitData(1, 5000));
}

TEST_F(SessionTest, CloseFromTheSessionsOwnThreadIsRefused) {
    static EmGnss_Receiver* session = nullptr;
    static std::atomic<int> closeResult{-1};
    closeResult = -1;
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    session = s.get();
    CallbackRecorder::instance().setOnData([](std::uint32_t) {
        closeResult = session->Port_Close() ? 1 : 0;
        session->Port_Open(static_cast<const char*>(nullptr));
    });
    ASSERT_TRUE(s->Port_Open(replay_.c_str()));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (closeResult.load() < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(closeResult.load(), 0);
    EXPECT_TRUE(s->IsPortOpen());
    EXPECT_TRUE(s->Port_Close());
}

namespace {

// The session a callback deletes, as an owner that drops its session on an answer does.
std::atomic<EmGnss_Receiver*> doomed{nullptr};
std::atomic<bool> doomedGone{false};

void deleteDoomed() {
    if (EmGnss_Receiver* s = doomed.exchange(nullptr)) {
        delete s;
        doomedGone = true;
    }
}

void deleteOnData(BVParse::Msg_Type, std::uint32_t, const void*) {
    deleteDoomed();
}

void deleteOnStatus(bool, const void*) {
    deleteDoomed();
}

void deleteOnLinkLost(void*) {
    deleteDoomed();
}

// A receiver on loopback TCP that acts the moment it accepts a connection: it streams records
// until the other side goes, or closes the connection. The first connection and the later ones
// may be treated differently. (A reset so early may reach the connect before it is through and
// fail the open instead.)
class AtOncePeer {
public:
    enum Act { Stream, Close };

    AtOncePeer(Act first, Act later) : first_(first), later_(later) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            ::listen(listenFd_, 4) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            return;
        }
        param_.address = htonl(INADDR_LOOPBACK);
        param_.port = ntohs(a.sin_port);
        for (unsigned i = 1; i <= 64; ++i) {
            records_ += scriptedRecord(i);
        }
        thread_ = std::thread([this] { run(); });
    }
    ~AtOncePeer() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (listenFd_ >= 0) {
            ::close(listenFd_);
        }
    }
    AtOncePeer(const AtOncePeer&) = delete;
    AtOncePeer& operator=(const AtOncePeer&) = delete;

    bool ok() const { return thread_.joinable(); }
    Brevan2011::BVComm::PARAM_SOCK param() const { return param_; }

private:
    void run() {
        for (int served = 0; !stop_;) {
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0) {
                continue;
            }
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            if ((served++ == 0 ? first_ : later_) == Stream) {
                stream(fd);
            }
            ::close(fd);
        }
    }
    void stream(int fd) {
        for (std::size_t at = 0; !stop_;) {
            const ssize_t n =
                ::send(fd, records_.data() + at, records_.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                at = (at + static_cast<std::size_t>(n)) % records_.size();
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 5);
            } else {
                return;  // the other side went
            }
        }
    }

    const Act first_;
    const Act later_;
    int listenFd_ = -1;
    Brevan2011::BVComm::PARAM_SOCK param_;
    std::string records_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The receiver's end of a pseudo-terminal acting the moment the port opens: it streams records
// (those written before the open are flushed by it, the next ones arrive at once), or hangs up
// as soon as the port's open flushes the line, which the master sees in packet mode.
class PtyAtOnce {
public:
    PtyAtOnce(PtyPair& pty, bool hangUp) : pty_(pty) {
        for (unsigned i = 1; i <= 64; ++i) {
            records_ += scriptedRecord(i);
        }
        int one = 1;
        if (hangUp && ::ioctl(pty.master(), TIOCPKT, &one) != 0) {
            return;
        }
        thread_ = std::thread([this, hangUp] { hangUp ? watch() : stream(); });
    }
    ~PtyAtOnce() { stop(); }
    PtyAtOnce(const PtyAtOnce&) = delete;
    PtyAtOnce& operator=(const PtyAtOnce&) = delete;

    bool ok() const { return thread_.joinable(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    void stream() {
        for (std::size_t at = 0; !stop_;) {
            const ssize_t n = ::write(pty_.master(), records_.data() + at, records_.size() - at);
            if (n > 0) {
                at = (at + static_cast<std::size_t>(n)) % records_.size();
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{pty_.master(), POLLOUT, 0};
                ::poll(&p, 1, 1);
            } else {
                return;
            }
        }
    }
    void watch() {
        while (!stop_) {
            pollfd p{pty_.master(), POLLIN | POLLPRI, 0};
            if (::poll(&p, 1, 5) <= 0) {
                continue;
            }
            unsigned char packet[256];
            const ssize_t n = ::read(pty_.master(), packet, sizeof(packet));
            if (n > 0 && packet[0] != TIOCPKT_DATA) {
                pty_.closeMaster();  // a status packet: the open flushed the line
                return;
            }
        }
    }

    PtyPair& pty_;
    std::string records_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

enum class Line { Replay, Tcp, Pty, TcpAtOnce, PtyAtOnce };

// Deletion faults show only now and then under ThreadSanitizer: each table runs this often in
// one test, so a fault seen one run in four fails the test nearly always.
constexpr int kDeletionRounds = 16;

}  // namespace

// Deleted on its own parse thread (data callback), write thread (status callback of a reset) or
// read thread (link lost), over a replay file, loopback TCP and a pseudo-terminal, with the
// deletion armed before the open: the other threads end, the one inside the callback unwinds
// without touching the freed session, and none is left behind. A peer that streams or hangs up
// the moment the port opens brings the callback while the open may still be starting threads.
TEST_F(SessionTest, ASessionDeletedInItsOwnCallbackEndsAllItsThreads) {
    static const BVParse::_CALLBACKS_RECEIVER onData = {&deleteOnData, nullptr};
    static const BVParse::_CALLBACKS_RECEIVER onStatus = {nullptr, &deleteOnStatus};
    enum class In { Data, Status, LinkLost };
    struct Case {
        const char* what;
        In in;
        Line line;
    } cases[] = {
        // The replay's first bytes come with its first pause done (half a second): one round.
        {"data callback, replay", In::Data, Line::Replay},
        {"status callback, replay", In::Status, Line::Replay},
        {"data callback, TCP", In::Data, Line::Tcp},
        {"status callback, TCP", In::Status, Line::Tcp},
        {"link lost, TCP", In::LinkLost, Line::Tcp},
        {"data callback, pty", In::Data, Line::Pty},
        {"status callback, pty", In::Status, Line::Pty},
        {"link lost, pty", In::LinkLost, Line::Pty},
        {"data callback, TCP peer streaming at once", In::Data, Line::TcpAtOnce},
        {"link lost, TCP peer closing at once", In::LinkLost, Line::TcpAtOnce},
        {"data callback, pty streaming at once", In::Data, Line::PtyAtOnce},
        {"link lost, pty hung up at once", In::LinkLost, Line::PtyAtOnce},
    };
    std::string records;
    for (int i = 0; i < 500; ++i) {
        records += scriptedRecord(1);  // a replay read every 500 ms brings more
    }
    for (int round = 0; round < kDeletionRounds; ++round) {
        for (const Case& c : cases) {
            if (round != 0 && c.in == In::Data && c.line == Line::Replay) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << c.what << ", round " << round);
            writeFile(replay_, records);
            FakeTcpPeer peer;
            PtyPair pty;
            ASSERT_TRUE(peer.ok());
            ASSERT_TRUE(pty.ok());
            const AtOncePeer::Act act = c.in == In::Data ? AtOncePeer::Stream : AtOncePeer::Close;
            AtOncePeer atOnce(act, act);
            ASSERT_TRUE(atOnce.ok());
            std::unique_ptr<PtyAtOnce> ptyAtOnce;
            if (c.line == Line::PtyAtOnce) {
                ptyAtOnce = std::make_unique<PtyAtOnce>(pty, c.in == In::LinkLost);
                ASSERT_TRUE(ptyAtOnce->ok());
            }
            Brevan2011::BVComm::SetComPortPath(21, pty.slavePath());
            Brevan2011::BVComm::PARAM_COM com;
            com.port = 21;
            const int baseline = baselineThreadCount();
            doomedGone = false;
            auto* s = new EmGnss_Receiver(BVParse::GNSS_MNFCTR_VELTA, BVParse::MAINBD_NOVATEL);
            s->RegisterCbs_Receiver(c.in == In::Data     ? &onData
                                    : c.in == In::Status ? &onStatus
                                                         : nullptr,
                                    nullptr);
            if (c.in == In::LinkLost) {
                s->RegisterCb_LinkLost(&deleteOnLinkLost, nullptr);
            }
            doomed = s;  // armed before the open: a callback may delete it from the first byte
            switch (c.line) {
                case Line::Replay:
                    ASSERT_TRUE(s->Port_Open(replay_.c_str()));
                    break;
                case Line::Tcp:
                    ASSERT_TRUE(s->Port_Open(peer.param()));
                    break;
                case Line::TcpAtOnce:
                    ASSERT_TRUE(s->Port_Open(atOnce.param()));
                    break;
                case Line::Pty:
                case Line::PtyAtOnce:
                    ASSERT_TRUE(s->Port_Open(com));
                    break;
            }
            // From here on s may be gone, except where only the test's own action triggers the
            // callback.
            switch (c.in) {
                case In::Data:
                    if (c.line == Line::Tcp) {
                        ASSERT_TRUE(peer.waitConnected(5000));
                        ASSERT_TRUE(peer.send(scriptedRecord(1) + scriptedRecord(2)));
                    } else if (c.line == Line::Pty) {
                        pty.writeMaster(scriptedRecord(1) + scriptedRecord(2));
                    }
                    break;
                case In::Status:
                    if (c.line == Line::Tcp) {
                        ASSERT_TRUE(peer.waitConnected(5000));
                    }
                    s->ReSetGnsMd(BVParse::MAINBD_NOVATEL);
                    break;
                case In::LinkLost:
                    if (c.line == Line::Tcp) {
                        ASSERT_TRUE(peer.waitConnected(5000));
                        peer.closeConnection();
                    } else if (c.line == Line::Pty) {
                        pty.closeMaster();
                    }
                    break;
            }
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (!doomedGone.load() && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(2ms);
            }
            ASSERT_TRUE(doomedGone.load()) << "the callback never came";
            if (ptyAtOnce) {
                ptyAtOnce->stop();
            }
            // At most the baseline: a runtime helper counted then may have ended since.
            while (processThreadCount() > baseline && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(2ms);
            }
            ASSERT_LE(processThreadCount(), baseline) << "a thread of the deleted session is left";
        }
    }
}

namespace {

// What the first data callback of a watched session found.
struct FirstLook {
    std::atomic<EmGnss_Receiver*> watched{nullptr};
    bool open = false;
    bool onParseThread = false;
    bool writerStarted = false;
    bool reopened = true;
    std::atomic<bool> seen{false};
};
FirstLook firstLook;

void lookOnData(BVParse::Msg_Type, std::uint32_t, const void*) {
    EmGnss_Receiver* s = firstLook.watched.exchange(nullptr);
    if (s == nullptr) {
        return;
    }
    firstLook.open = s->IsPortOpen();
    firstLook.onParseThread = Probe::parseThread(*s) == std::this_thread::get_id();
    firstLook.writerStarted = Probe::writeThread(*s) != std::thread::id();
    firstLook.reopened = s->Port_Open(static_cast<const char*>(nullptr));
    firstLook.seen = true;
}

}  // namespace

// Callbacks may come before the open has returned (a peer that streams at once), but the first
// finds the session whole: open, its threads started, and a second open refused. Under
// ThreadSanitizer a callback let in before the opener is done with the session shows as a race.
TEST_F(SessionTest, TheFirstCallbackFindsTheOpenComplete) {
    static const BVParse::_CALLBACKS_RECEIVER onData = {&lookOnData, nullptr};
    for (int round = 0; round < kDeletionRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        AtOncePeer peer(AtOncePeer::Stream, AtOncePeer::Stream);
        ASSERT_TRUE(peer.ok());
        firstLook.seen = false;
        std::unique_ptr<EmGnss_Receiver> s(
            new EmGnss_Receiver(BVParse::GNSS_MNFCTR_VELTA, BVParse::MAINBD_NOVATEL));
        s->RegisterCbs_Receiver(&onData, nullptr);
        firstLook.watched = s.get();
        ASSERT_TRUE(s->Port_Open(peer.param()));
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (!firstLook.seen.load() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_TRUE(firstLook.seen.load()) << "the first data callback never came";
        EXPECT_TRUE(firstLook.open);
        EXPECT_TRUE(firstLook.onParseThread);
        EXPECT_TRUE(firstLook.writerStarted);
        EXPECT_FALSE(firstLook.reopened);
        EXPECT_TRUE(s->Port_Close());
    }
}

namespace {

// A callback that drops its session and opens a new one in its place, as an owner that
// reconnects does.
struct Replacement {
    std::atomic<EmGnss_Receiver*> fresh{nullptr};
    // Makes the new session in the old one's block, as an allocator may.
    bool sameBlock = false;
    Brevan2011::BVComm::PARAM_SOCK to;
    // What the new session's calls answered inside the callback: Port_Open, Wait_Room,
    // Wait_Written, Port_Close, Port_ReOpen (bit set: true); -1 until then.
    std::atomic<int> answers{-1};
    // Callbacks of the new session.
    std::atomic<int> freshCalls{0};
};
Replacement replacement;

void replaceDoomed();

void replaceOnData(BVParse::Msg_Type, std::uint32_t, const void*) {
    replaceDoomed();
}

void replaceOnLinkLost(void*) {
    replaceDoomed();
}

const BVParse::_CALLBACKS_RECEIVER replaceCallbacks = {&replaceOnData, nullptr};

void replaceDoomed() {
    EmGnss_Receiver* old = doomed.exchange(nullptr);
    if (old == nullptr) {
        ++replacement.freshCalls;
        return;
    }
    EmGnss_Receiver* s = nullptr;
    if (replacement.sameBlock) {
        old->~EmGnss_Receiver();
        s = new (old) EmGnss_Receiver(BVParse::GNSS_MNFCTR_VELTA, BVParse::MAINBD_NOVATEL);
    } else {
        delete old;
        s = new EmGnss_Receiver(BVParse::GNSS_MNFCTR_VELTA, BVParse::MAINBD_NOVATEL);
    }
    s->RegisterCbs_Receiver(&replaceCallbacks, nullptr);
    s->RegisterCb_LinkLost(&replaceOnLinkLost, nullptr);
    replacement.fresh = s;
    int answers = 0;
    answers |= s->Port_Open(replacement.to) ? 1 : 0;
    answers |= s->Wait_Room(1, 5000) ? 2 : 0;
    answers |= s->Wait_Written(5000) ? 4 : 0;
    answers |= s->Port_Close() ? 8 : 0;
    answers |= s->Port_ReOpen(replacement.to) ? 16 : 0;
    replacement.answers = answers;
}

}  // namespace

// Deleted in its data or link-lost callback, with a new session made and opened there: the
// thread belongs to no session any more, so the new one (in the old one's block or not) opens,
// waits, closes and reopens as on any other thread, and runs its own callbacks.
TEST_F(SessionTest, ASessionDeletedInItsCallbackCanBeReplacedThere) {
    struct Case {
        const char* what;
        bool onData;
    } cases[] = {
        {"data callback, TCP peer streaming at once", true},
        {"link lost, TCP peer closing the first connection at once", false},
    };
    for (int round = 0; round < kDeletionRounds; ++round) {
        for (const Case& c : cases) {
            for (bool sameBlock : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << c.what << (sameBlock ? ", same block" : "") << ", round " << round);
                AtOncePeer peer(c.onData ? AtOncePeer::Stream : AtOncePeer::Close,
                                AtOncePeer::Stream);
                ASSERT_TRUE(peer.ok());
                const int baseline = baselineThreadCount();
                replacement.fresh = nullptr;
                replacement.sameBlock = sameBlock;
                replacement.to = peer.param();
                replacement.answers = -1;
                replacement.freshCalls = 0;
                auto* s = new EmGnss_Receiver(BVParse::GNSS_MNFCTR_VELTA, BVParse::MAINBD_NOVATEL);
                if (c.onData) {
                    s->RegisterCbs_Receiver(&replaceCallbacks, nullptr);
                } else {
                    s->RegisterCb_LinkLost(&replaceOnLinkLost, nullptr);
                }
                doomed = s;
                ASSERT_TRUE(s->Port_Open(peer.param()));
                const auto until = std::chrono::steady_clock::now() + 10s;
                // A new session that did not open runs no callback: its answers are enough then.
                while ((replacement.answers.load() < 0 ||
                        (replacement.answers.load() == 31 && replacement.freshCalls.load() == 0)) &&
                       std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(2ms);
                }
                EmGnss_Receiver* fresh = replacement.fresh.exchange(nullptr);
                ASSERT_NE(fresh, nullptr) << "the callback never came";
                const int answers = replacement.answers.load();
                const int freshCalls = replacement.freshCalls.load();
                delete fresh;
                ASSERT_EQ(answers, 31) << "bits: open 1, room 2, written 4, close 8, reopen 16";
                ASSERT_GT(freshCalls, 0) << "the new session ran no callback";
                while (processThreadCount() > baseline &&
                       std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(2ms);
                }
                ASSERT_LE(processThreadCount(), baseline) << "a session thread is left";
            }
        }
    }
}
