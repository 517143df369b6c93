/*
 * Tests MySocket over loopback. Incoming data arrives on the socket's own thread and either goes
 * to an ISocketReceiver or queues as packets, which Read, ReadString and GetPacket then take.
 * Because arrivals and connect results are asynchronous, tests poll with waitUntil rather than
 * sleeping a fixed time. TCP tests run against FakeTcpPeer, UDP tests against the raw UdpPeer, and
 * Listener covers accepting into a second MySocket. The lifetime tests destroy sockets while a
 * read or connect is pending, from inside their own callbacks and between quick reconnects, and
 * check that calls return and threads end.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BVComm/MySocket.h"
#include "FakeTcpPeer.h"
#include "ProcessThreads.h"

using Brevan2011::BVComm::ISocketReceiver;
using Brevan2011::BVComm::MySocket;
using varnok_test::FakeTcpPeer;
using namespace std::chrono_literals;

namespace {

// Polls every 2 ms. It returns false only when done is still false after the deadline, which is 5
// s unless given.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A loopback port with no listener behind it (the socket that found it is closed again).
std::uint16_t freePort(int type = SOCK_STREAM) {
    // Binding to port 0 makes the kernel choose an unused port, which getsockname reads back.
    // Another socket can take that port once fd is closed, which is why the listening tests try up
    // to five ports.
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class Recorder : public ISocketReceiver {
public:
    int OnReceive(const char* data, int length) override {
        std::lock_guard<std::mutex> guard(mutex_);
        // Returning 0 declines the data, and the socket then queues it. Returning 1 takes it, as
        // TakenDataIsNotQueued shows.
        if (!take) {
            return 0;
        }
        received_.append(data, static_cast<std::size_t>(length));
        return 1;
    }
    // Callbacks run on the socket's thread while the test thread reads these lists, hence the lock
    // on both sides.
    void OnConnect(int code) override {
        std::lock_guard<std::mutex> guard(mutex_);
        connects_.push_back(code);
    }
    void OnClose(int code) override {
        std::lock_guard<std::mutex> guard(mutex_);
        closes_.push_back(code);
    }
    std::vector<int> connects() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return connects_;
    }
    std::vector<int> closes() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return closes_;
    }
    std::string received() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return received_;
    }
    bool take = false;  // set before the socket connects

private:
    mutable std::mutex mutex_;
    std::vector<int> connects_;
    std::vector<int> closes_;
    std::string received_;
};

// A UDP socket on loopback for the far side.
class UdpPeer {
public:
    UdpPeer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~UdpPeer() { ::close(fd_); }
    std::uint16_t port() const { return port_; }
    // One datagram, or empty after a few seconds.
    std::string receive() {
        pollfd p{fd_, POLLIN, 0};
        // Waits up to 5000 ms. A timeout or a poll error gives an empty string, which fails the
        // caller's comparison.
        if (::poll(&p, 1, 5000) != 1) {
            return {};
        }
        char buf[2048];
        // The sender's address lands in last_, which reply answers, so reply needs a receive
        // before it.
        socklen_t len = sizeof(last_);
        const ssize_t n =
            ::recvfrom(fd_, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&last_), &len);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
    void reply(const std::string& bytes) {
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&last_),
                 sizeof(last_));
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_in last_{};
};

class MySocketTcp : public ::testing::Test {
protected:
    // The receiver is set before Connect so that OnConnect reaches rec_. SetUp then waits both for
    // OnConnect with 0 and for the peer to see the connection, so each test starts fully
    // connected.
    void SetUp() override {
        ASSERT_TRUE(peer_.ok());
        sock_.setDataReceiver(&rec_);
        ASSERT_TRUE(sock_.Create(MySocket::kTcp, 0));
        ASSERT_TRUE(sock_.Connect("127.0.0.1", peer_.port()));
        ASSERT_TRUE(waitUntil([this] { return !rec_.connects().empty(); }));
        ASSERT_EQ(rec_.connects(), std::vector<int>{0});
        ASSERT_TRUE(peer_.waitConnected(5000));
        ASSERT_TRUE(sock_.IsOpen());
    }

    FakeTcpPeer peer_;
    Recorder rec_;  // outlives the socket
    MySocket sock_;
};

// CrLf adds two bytes (5 in all), while Zero and Lf add one each (4). Format 3 is none of these:
// it sends nothing and returns 0. The peer therefore gets 5 + 4 + 4 + 3 = 16 bytes.
TEST_F(MySocketTcp, SendLineEndsLinesInTheChosenForm) {
    sock_.SetEolFormat(MySocket::kEolCrLf);
    EXPECT_EQ(sock_.SendLine("abc"), 5);
    sock_.SetEolFormat(MySocket::kEolZero);
    EXPECT_EQ(sock_.SendLine("abc"), 4);
    sock_.SetEolFormat(MySocket::kEolLf);
    EXPECT_EQ(sock_.SendLine("abc"), 4);
    sock_.SetEolFormat(3);
    EXPECT_EQ(sock_.SendLine("abc"), 0);
    sock_.SetEolFormat(MySocket::kEolCrLf);
    EXPECT_EQ(sock_.SendLine("z"), 3);
    ASSERT_TRUE(peer_.waitReceived(16, 5000));
    EXPECT_EQ(peer_.received(), std::string("abc\r\nabc\0abc\nz\r\n", 16));
}

TEST_F(MySocketTcp, ReadTakesWholePacketsThenTheFrontOfTheNext) {
    peer_.send("abc");
    // Waiting for the first packet before the second send keeps the two writes from arriving in
    // one read, which would make a single packet.
    ASSERT_TRUE(waitUntil([this] { return sock_.GetNumPackets() == 1; }));
    peer_.send("defg");
    ASSERT_TRUE(waitUntil([this] { return sock_.GetDataSize() == 7; }));
    EXPECT_EQ(sock_.GetNumPackets(), 2);
    EXPECT_EQ(sock_.GetPacketSize(), 3);

    char buf[8] = {};
    // Reading 5 from packets of 3 and 4 takes all of "abc" and "de" from the next, leaving one
    // packet "fg" of size 2. Reads with nothing queued, or with a null buffer, return 0.
    EXPECT_EQ(sock_.Read(buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "abcde");
    EXPECT_EQ(sock_.GetNumPackets(), 1);
    EXPECT_EQ(sock_.GetDataSize(), 2);
    EXPECT_EQ(sock_.GetPacketSize(), 2);
    EXPECT_EQ(sock_.ReadData(buf, sizeof(buf)), 2u);
    EXPECT_EQ(std::string(buf, 2), "fg");
    EXPECT_EQ(sock_.Read(buf, sizeof(buf)), 0);
    EXPECT_EQ(sock_.Read(nullptr, 4), 0);
    EXPECT_EQ(sock_.GetPacketSize(), 0);
}

TEST_F(MySocketTcp, ReadStringTakesALineAcrossPacketsAndLeavesTheRest) {
    peer_.send("ab");
    ASSERT_TRUE(waitUntil([this] { return sock_.GetNumPackets() == 1; }));
    peer_.send("c\r\nd");
    ASSERT_TRUE(waitUntil([this] { return sock_.GetDataSize() == 6; }));
    std::string line = "old";
    // The line is put together across "ab" and "c\r\nd", leaving "d". With no full line queued,
    // ReadString returns false and empties the string.
    ASSERT_TRUE(sock_.ReadString(line));
    EXPECT_EQ(line, "abc\r\n");
    EXPECT_EQ(sock_.GetDataSize(), 1);
    EXPECT_FALSE(sock_.ReadString(line));
    EXPECT_TRUE(line.empty());

    // The rest comes out from the start of the handed-over buffer.
    char* packet = nullptr;
    int length = 0;
    // GetPacket hands over a buffer allocated with new[], so the caller frees it with delete[].
    // With nothing queued, it returns false.
    ASSERT_TRUE(sock_.GetPacket(&packet, &length));
    ASSERT_EQ(length, 1);
    EXPECT_EQ(packet[0], 'd');
    delete[] packet;
    EXPECT_FALSE(sock_.GetPacket(&packet, &length));
    EXPECT_EQ(sock_.GetDataSize(), 0);

    sock_.SetEolFormat(MySocket::kEolZero);
    peer_.send(std::string("xy\0z", 4));
    ASSERT_TRUE(waitUntil([this] { return sock_.GetDataSize() == 4; }));
    // Under kEolZero the line stops at the NUL, which is consumed but not returned: four bytes in,
    // "xy" out and one byte ("z") left.
    ASSERT_TRUE(sock_.ReadString(line));
    EXPECT_EQ(line, "xy");
    EXPECT_EQ(sock_.GetDataSize(), 1);
}

// Each misuse sets its own code. Connecting or accepting while connected gives 10056, a null
// buffer or zero length gives 10014, ReConnect on TCP gives 10041 and Create on an open socket
// gives 10013.
TEST_F(MySocketTcp, ErrorNumbersOfAConnectedSocket) {
    EXPECT_FALSE(sock_.Connect("127.0.0.1", peer_.port()));
    EXPECT_EQ(sock_.GetLastError(), 10056);
    EXPECT_EQ(sock_.Send(nullptr, 3), -1);
    EXPECT_EQ(sock_.GetLastError(), 10014);
    EXPECT_EQ(sock_.Send("abc", 0), -1);
    EXPECT_EQ(sock_.GetLastError(), 10014);
    EXPECT_FALSE(sock_.ReConnect(1234));
    EXPECT_EQ(sock_.GetLastError(), 10041);
    EXPECT_FALSE(sock_.Create(MySocket::kTcp, 0));
    EXPECT_EQ(sock_.GetLastError(), 10013);
    EXPECT_FALSE(sock_.Accept(0, 1));
    EXPECT_EQ(sock_.GetLastError(), 10056);
}

// Before Create, Connect and Accept give 10038 and Send gives 10057, as a listening socket's Send
// does. After Create, an unconnected Send still gives 10057. Port 70000, a 256-character host or
// type 3 give 10022.
TEST(MySocketErrors, ErrorNumbersBeforeConnecting) {
    MySocket s;
    EXPECT_EQ(s.GetType(), 2u);
    EXPECT_EQ(s.GetSocketState(), MySocket::kClosed);
    EXPECT_EQ(s.Send("a", 1), -1);
    EXPECT_EQ(s.GetLastError(), 10057);
    EXPECT_EQ(s.WriteData("a", 1), 0u);
    EXPECT_FALSE(s.Connect("127.0.0.1", 80));
    EXPECT_EQ(s.GetLastError(), 10038);
    EXPECT_FALSE(s.Accept(0, 1));
    EXPECT_EQ(s.GetLastError(), 10038);
    EXPECT_FALSE(s.Create(3, 0));
    EXPECT_EQ(s.GetLastError(), 10022);

    ASSERT_TRUE(s.Create(MySocket::kTcp, 0));
    EXPECT_EQ(s.GetSocketState(), MySocket::kCreated);
    EXPECT_EQ(s.Send("a", 1), -1);
    EXPECT_EQ(s.GetLastError(), 10057);
    EXPECT_FALSE(s.Connect("127.0.0.1", 70000));
    EXPECT_EQ(s.GetLastError(), 10022);
    EXPECT_FALSE(s.Connect(std::string(256, 'a'), 80));
    EXPECT_EQ(s.GetLastError(), 10022);
    EXPECT_FALSE(s.Accept(70000, 1));
    EXPECT_EQ(s.GetLastError(), 10022);
    // Disconnect returns the socket to kClosed, and Create then works again on the same object.
    s.Disconnect();
    EXPECT_EQ(s.GetSocketState(), MySocket::kClosed);
    s.Disconnect();  // a second close does nothing
    EXPECT_TRUE(s.Create(MySocket::kUdp, 0));
    EXPECT_FALSE(s.ReConnect(1000)) << "not connected";
}

TEST(MySocketErrors, ARefusedConnectIsReportedThroughOnConnect) {
    Recorder rec;
    MySocket s;
    s.setDataReceiver(&rec);
    ASSERT_TRUE(s.Create(MySocket::kTcp, 0));
    // A TCP connect finishes in the background. Connect returns true, and the refusal arrives
    // later as OnConnect(10061), which also becomes the last error, before the socket closes
    // itself.
    ASSERT_TRUE(s.Connect("127.0.0.1", freePort()));
    ASSERT_TRUE(waitUntil([&rec] { return !rec.connects().empty(); }));
    EXPECT_EQ(rec.connects(), std::vector<int>{10061});
    EXPECT_EQ(s.GetLastError(), 10061);
    EXPECT_TRUE(waitUntil([&s] { return s.GetSocketState() == MySocket::kClosed; }));
    EXPECT_FALSE(s.IsOpen());
}

TEST_F(MySocketTcp, TheReceiverTakesDataAndHearsThePeerClose) {
    rec_.take = false;
    peer_.send("queued");
    // With take false the bytes stay queued. The peer's orderly close then reaches OnClose with 0
    // and leaves them in place.
    ASSERT_TRUE(waitUntil([this] { return sock_.GetDataSize() == 6; }));
    EXPECT_TRUE(rec_.received().empty());
    peer_.closeConnection();
    ASSERT_TRUE(waitUntil([this] { return !rec_.closes().empty(); }));
    EXPECT_EQ(rec_.closes(), std::vector<int>{0});
    EXPECT_EQ(sock_.GetSocketState(), MySocket::kClosed);
    EXPECT_EQ(sock_.GetDataSize(), 6) << "what was queued stays readable";
}

TEST(MySocketReceiver, TakenDataIsNotQueued) {
    FakeTcpPeer peer;
    Recorder rec;
    rec.take = true;
    MySocket s;
    s.setDataReceiver(&rec);
    ASSERT_TRUE(s.Create(MySocket::kTcp, 0));
    ASSERT_TRUE(s.Connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.waitConnected(5000));
    ASSERT_TRUE(waitUntil([&rec] { return !rec.connects().empty(); }));
    peer.send("hello");
    ASSERT_TRUE(waitUntil([&rec] { return rec.received() == "hello"; }));
    EXPECT_EQ(s.GetNumPackets(), 0);
    EXPECT_EQ(s.GetDataSize(), 0);
    s.setDataReceiver(nullptr);
}

TEST(MySocketUdp, ConnectSendEchoAndReConnect) {
    UdpPeer first;
    UdpPeer second;
    Recorder rec;
    MySocket s;
    s.setDataReceiver(&rec);
    ASSERT_TRUE(s.Create(MySocket::kUdp, 0));
    EXPECT_EQ(s.Send("early", 5), -1) << "no peer yet";
    ASSERT_TRUE(s.Connect("127.0.0.1", first.port()));
    // No waitUntil is needed here: a UDP connect completes inside Connect, so OnConnect(0) is
    // already recorded.
    EXPECT_EQ(rec.connects(), std::vector<int>{0});
    EXPECT_EQ(s.GetSocketState(), MySocket::kConnected);

    EXPECT_EQ(s.Send("ping", 4), 4);
    EXPECT_EQ(first.receive(), "ping");
    first.reply("pong");
    ASSERT_TRUE(waitUntil([&s] { return s.GetDataSize() == 4; }));
    char buf[8];
    ASSERT_EQ(s.Read(buf, sizeof(buf)), 4);
    EXPECT_EQ(std::string(buf, 4), "pong");

    // ReConnect aims the same socket at another port without a new Create. SendLine uses the CrLf
    // ending, 3 + 2 = 5 bytes.
    ASSERT_TRUE(s.ReConnect(second.port()));
    EXPECT_EQ(s.SendLine("two"), 5);
    EXPECT_EQ(second.receive(), "two\r\n");
    EXPECT_FALSE(s.ReConnect(70000));
}

TEST(MySocketUdp, ABoundSocketAnswersTheLastSender) {
    MySocket server;
    ASSERT_TRUE(server.Create(MySocket::kUdp, 0));
    std::uint16_t port = 0;
    for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
        const std::uint16_t candidate = freePort(SOCK_DGRAM);
        // On a UDP socket, Accept binds the port (kBound). A candidate taken since freePort closed
        // its socket fails, and the next one is tried.
        if (server.Accept(candidate, 0)) {
            port = candidate;
        }
    }
    ASSERT_NE(port, 0);
    EXPECT_EQ(server.GetSocketState(), MySocket::kBound);

    MySocket client;
    ASSERT_TRUE(client.Create(MySocket::kUdp, 0));
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    EXPECT_EQ(client.SendLine("hi"), 4);
    std::string line;
    ASSERT_TRUE(waitUntil([&] { return server.ReadString(line); }));
    EXPECT_EQ(line, "hi\r\n");
    // The bound socket has no fixed peer, so its reply goes to whoever sent the last datagram,
    // here the client.
    EXPECT_EQ(server.SendLine("back"), 6);
    ASSERT_TRUE(waitUntil([&] { return client.ReadString(line); }));
    EXPECT_EQ(line, "back\r\n");
}

// Hands every accepted connection to one service socket.
class Listener : public MySocket {
public:
    explicit Listener(MySocket& service) : service_(service) {}
    // Closing in the derived destructor, while the Listener part still exists, keeps OnAccept and
    // service_ usable for as long as the socket's thread can call them.
    ~Listener() override { CloseAndWait(); }
    bool OnAccept(int socket) override {
        // The accepted connection is handed to service, which the test then reads and writes
        // through. Returning true reports it as handled.
        service_.AcceptServiceSocket(socket);
        return true;
    }

private:
    MySocket& service_;
};

TEST(MySocketListen, OnAcceptAdoptsTheConnectionAndLinesGoBothWays) {
    MySocket service;  // outlives the listener, which calls into it
    Listener listener(service);
    ASSERT_TRUE(listener.Create(MySocket::kTcp, 0));
    std::uint16_t port = 0;
    for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
        const std::uint16_t candidate = freePort();
        if (listener.Accept(candidate, 5)) {
            port = candidate;
        }
    }
    ASSERT_NE(port, 0);
    EXPECT_EQ(listener.GetSocketState(), MySocket::kBound);
    EXPECT_EQ(listener.Send("x", 1), -1) << "a listening socket sends nothing";
    EXPECT_EQ(listener.GetLastError(), 10057);

    Recorder rec;
    MySocket client;
    client.setDataReceiver(&rec);
    ASSERT_TRUE(client.Create(MySocket::kTcp, 0));
    ASSERT_TRUE(client.Connect("localhost", port));
    ASSERT_TRUE(waitUntil([&rec] { return !rec.connects().empty(); }));
    EXPECT_EQ(rec.connects(), std::vector<int>{0});
    // The service socket is opened on the listener's thread after the accept, so the test polls
    // for it.
    ASSERT_TRUE(waitUntil([&service] { return service.IsOpen(); }));

    EXPECT_EQ(client.SendLine("hello"), 7);
    std::string line;
    ASSERT_TRUE(waitUntil([&] { return service.ReadString(line); }));
    EXPECT_EQ(line, "hello\r\n");
    EXPECT_EQ(service.SendLine("back"), 6);
    ASSERT_TRUE(waitUntil([&] { return client.ReadString(line); }));
    EXPECT_EQ(line, "back\r\n");
    client.setDataReceiver(nullptr);
}

TEST(MySocketLifetime, DestroyingASocketWithABlockedReadLeavesOthersWorking) {
    FakeTcpPeer quiet;
    FakeTcpPeer busy;
    // doomed's read blocks because quiet never sends. other's connection to busy must keep working
    // after doomed is destroyed.
    auto doomed = std::make_unique<MySocket>();
    ASSERT_TRUE(doomed->Create(MySocket::kTcp, 0));
    ASSERT_TRUE(doomed->Connect("127.0.0.1", quiet.port()));
    ASSERT_TRUE(quiet.waitConnected(5000));
    ASSERT_TRUE(waitUntil([&] { return doomed->IsOpen(); }));

    MySocket other;
    ASSERT_TRUE(other.Create(MySocket::kTcp, 0));
    ASSERT_TRUE(other.Connect("127.0.0.1", busy.port()));
    ASSERT_TRUE(busy.waitConnected(5000));
    ASSERT_TRUE(waitUntil([&] { return other.IsOpen(); }));

    // The blocked read is woken, not waited for: destroying returns (the bound is the test's
    // patience; a socket that waits for its read is left to its thread).
    auto destroyed = std::make_shared<std::promise<void>>();
    std::future<void> gone = destroyed->get_future();
    // The detached thread owns both the socket and the promise. A destructor that hangs past 60 s
    // fails the assertion without freeing anything that thread still uses.
    std::thread([destroyed, s = std::move(doomed)]() mutable {
        s.reset();
        destroyed->set_value();
    }).detach();
    ASSERT_EQ(gone.wait_for(60s), std::future_status::ready)
        << "destroying a socket still waited for its blocked read after 60 s";

    busy.send("still");
    ASSERT_TRUE(waitUntil([&] { return other.GetDataSize() == 5; }));
    EXPECT_EQ(other.Send("ok", 2), 2);
    EXPECT_TRUE(busy.waitReceived(2, 5000));
}

TEST(MySocketLifetime, DestroyingASocketThatIsStillConnectingReturns) {
    MySocket s;
    ASSERT_TRUE(s.Create(MySocket::kTcp, 0));
    // Unroutable: the connect either fails at once or hangs until the socket is shut down.
    s.Connect("10.255.255.1", 9);
    std::this_thread::sleep_for(20ms);
    // The connect is cut short, not waited for: the system gives up on it only after about two
    // minutes (the bound is the test's patience, not a speed figure).
    auto disconnect = std::async(std::launch::async, [&s] { s.Disconnect(); });
    EXPECT_EQ(disconnect.wait_for(60s), std::future_status::ready)
        << "Disconnect was still waiting for the connect after 60 s";
    disconnect.wait();
    // After Disconnect returns, the state must settle at kClosed.
    EXPECT_TRUE(waitUntil([&s] { return s.GetSocketState() == MySocket::kClosed; }));
}

TEST(MySocketLifetime, SendingToAResetPeerRaisesNoSignal) {
    struct sigaction current {};
    ::sigaction(SIGPIPE, nullptr, &current);
    // If SIGPIPE were ignored or handled, a send to a reset peer could not end the process, and
    // the test would prove nothing.
    ASSERT_EQ(current.sa_handler, SIG_DFL) << "SIGPIPE must still end the process for this test";
    FakeTcpPeer peer;
    MySocket s;
    ASSERT_TRUE(s.Create(MySocket::kTcp, 0));
    ASSERT_TRUE(s.Connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.waitConnected(5000));
    ASSERT_TRUE(waitUntil([&] { return s.IsOpen(); }));
    // After the reset, 4096-byte sends are repeated until one fails, since the first ones may
    // still be taken into the local send buffer.
    peer.resetConnection();
    const std::string chunk(4096, 'x');
    // Without MSG_NOSIGNAL one of these sends would end the process with SIGPIPE.
    EXPECT_TRUE(waitUntil([&] { return s.Send(chunk) == -1; }));
    // Which error shows depends on whether the read thread closed the socket first; that close
    // may land between two reads of the error, so it is read once.
    const int error = s.GetLastError();
    EXPECT_TRUE(error == 0 || error == 10054 || error == 10057) << error;
}

// Deletes its socket from inside one of the socket's callbacks, as an owner that drops its
// connection on a message does.
class DeletingReceiver : public ISocketReceiver {
public:
    enum When { kOnReceive, kOnClose };
    DeletingReceiver(MySocket* socket, When when) : socket_(socket), when_(when) {}
    int OnReceive(const char*, int) override {
        if (when_ == kOnReceive) {
            deleteSocket();
        }
        return 1;
    }
    void OnConnect(int) override {}
    void OnClose(int) override {
        if (when_ == kOnClose) {
            deleteSocket();
        }
    }
    bool deleted() const { return deleted_.load(); }

private:
    // Nothing of this receiver is touched after deleted_ is set: the test frees it then.
    void deleteSocket() {
        MySocket* socket = socket_;
        // The exchange lets only the first call delete the socket; a later callback finds claimed_
        // set and touches nothing.
        if (!claimed_.exchange(true)) {
            delete socket;
            deleted_ = true;
        }
    }
    MySocket* socket_;
    When when_;
    std::atomic<bool> claimed_{false};
    std::atomic<bool> deleted_{false};
};

// A subclass that deletes itself on its first message.
class SelfDeletingSocket : public MySocket {
public:
    explicit SelfDeletingSocket(std::atomic<bool>& deleted) : deleted_(deleted) {}
    // Here the destructor runs on the socket's own thread, called from OnReceive, and the flag is
    // set only after CloseAndWait returns.
    ~SelfDeletingSocket() override {
        CloseAndWait();
        deleted_ = true;
    }
    // This overrides MySocket's own handler, which gets the data when no receiver is set. The
    // using line keeps MySocket's other OnReceive overloads visible, since declaring this one
    // would otherwise hide them.
    bool OnReceive(const char*, int) override {
        delete this;
        return true;
    }
    using MySocket::OnReceive;

private:
    std::atomic<bool>& deleted_;
};

// The read thread returns from the callback into a freed object unless it ends at once; the
// sanitizers report any touch, and the thread must be gone afterwards.
TEST(MySocketLifetime, ASocketDeletedFromItsOwnCallbackEndsItsThread) {
    const char* cases[] = {"receiver deletes in OnReceive", "receiver deletes in OnClose",
                           "subclass deletes itself"};
    // Cases 0 and 2 get "bye" to trigger OnReceive, and in case 1 the peer closes to trigger
    // OnClose.
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(cases[c]);
        FakeTcpPeer peer;
        ASSERT_TRUE(peer.ok());
        // The count is taken before the socket exists. Once the socket is deleted, the count must
        // fall back to at most this, showing that its read thread ended.
        const int baseline = varnok_test::baselineThreadCount();
        std::atomic<bool> subclassDeleted{false};
        MySocket* sock = c == 2 ? new SelfDeletingSocket(subclassDeleted) : new MySocket();
        std::unique_ptr<DeletingReceiver> rec;
        if (c < 2) {
            rec = std::make_unique<DeletingReceiver>(
                sock, c == 0 ? DeletingReceiver::kOnReceive : DeletingReceiver::kOnClose);
            sock->setDataReceiver(rec.get());
        }
        ASSERT_TRUE(sock->Create(MySocket::kTcp, 0));
        ASSERT_TRUE(sock->Connect("127.0.0.1", peer.port()));
        ASSERT_TRUE(peer.waitConnected(5000));
        if (c == 1) {
            peer.closeConnection();
        } else {
            ASSERT_TRUE(peer.send("bye"));
        }
        ASSERT_TRUE(waitUntil([&] { return c == 2 ? subclassDeleted.load() : rec->deleted(); }));
        // At most the baseline: a runtime helper counted then may have ended since.
        EXPECT_TRUE(waitUntil([&] { return varnok_test::processThreadCount() <= baseline; }))
            << varnok_test::processThreadCount() << " threads, " << baseline << " before";
    }
}

TEST(MySocketLifetime, ASocketReconnectsAtOnceAfterAClose) {
    FakeTcpPeer peer;
    MySocket s;
    // Each of the 20 rounds sends "x\r\n", 3 bytes, so the peer must see 20 × 3 = 60 bytes in
    // total.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(s.Create(MySocket::kTcp, 0)) << "round " << i;
        // The read thread of the last round may still be ending: it must not block this one.
        ASSERT_TRUE(s.Connect("127.0.0.1", peer.port()))
            << "round " << i << " " << s.GetLastError();
        ASSERT_TRUE(waitUntil([&] { return s.IsOpen(); })) << "round " << i;
        EXPECT_EQ(s.SendLine("x"), 3);
        s.Disconnect();
    }
    EXPECT_TRUE(peer.waitReceived(60, 5000));
}

}  // namespace
