// The write path, closing and resetting, recording and traces, against a loopback TCP receiver.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "BVComm/PortPaths.h"
#include "BVDevice/ThreadTrace.h"
#include "FakeTcpPeer.h"
#include "SessionFixture.h"

using namespace varnok_test;
using namespace std::chrono_literals;
namespace BVParse = Brevan2011::BVParse;
using Brevan2011::BVDevice::ThreadTrace;

namespace {

// The arrival time of every byte the peer received, in order.
std::vector<FakeTcpPeer::Clock::time_point> byteTimes(const FakeTcpPeer& peer) {
    std::vector<FakeTcpPeer::Clock::time_point> times;
    for (const auto& a : peer.arrivals()) {
        times.insert(times.end(), a.bytes.size(), a.at);
    }
    return times;
}

long long msBetween(FakeTcpPeer::Clock::time_point a, FakeTcpPeer::Clock::time_point b) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

class TcpSessionTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(peer_.ok());
        session_.reset(newSession());
        ASSERT_TRUE(session_->Port_Open(peer_.param()));
        ASSERT_TRUE(peer_.waitConnected(5000));
    }
    void TearDown() override {
        session_.reset();
        SessionTest::TearDown();
    }
    FakeTcpPeer peer_;
    std::unique_ptr<EmGnss_Receiver> session_;
};

}  // namespace

TEST_F(TcpSessionTest, CommandsGoOutInOrderNeverCloserThanTheirPauses) {
    // Bounds from the moment of queueing: a byte never arrives before it was written, while the
    // gap between two arrival stamps shrinks whenever the peer's thread waits for the CPU.
    const auto queued = FakeTcpPeer::Clock::now();
    session_->Send_DataToPort(bytesOf("A"), 1);
    session_->Send_Null_For_Wait_Interval(300);
    session_->Send_DataToPort(bytesOf("B"), 1);
    session_->Send_DataToPort(bytesOf("C"), 1);
    session_->Send_Null_For_Wait_Interval(0);
    session_->Send_DataToPort(bytesOf("D"), 1);
    ASSERT_TRUE(peer_.waitReceived(4, 10000));
    EXPECT_EQ(peer_.received(), "ABCD");
    const auto t = byteTimes(peer_);
    EXPECT_GE(msBetween(queued, t[1]), 100 + 300);
    EXPECT_GE(msBetween(queued, t[2]), 100 + 300 + 100);
    EXPECT_GE(msBetween(queued, t[3]), 100 + 300 + 100 + 100 + 0);
}

TEST_F(TcpSessionTest, APauseAboveThreeSecondsIsCut) {
    // A pause of ten minutes: the next byte comes within the test's patience only if the pause
    // was cut (the bound is that patience, not a speed figure); it still waited its three seconds.
    const auto queued = FakeTcpPeer::Clock::now();
    session_->Send_DataToPort(bytesOf("A"), 1);
    session_->Send_Null_For_Wait_Interval(600000);
    session_->Send_DataToPort(bytesOf("B"), 1);
    ASSERT_TRUE(peer_.waitReceived(2, 60000))
        << "the byte after a ten-minute pause was still held after 60 s; got \"" << peer_.received()
        << '"';
    const auto t = byteTimes(peer_);
    EXPECT_GE(msBetween(queued, t[1]), 100 + 3000);
}

TEST_F(TcpSessionTest, LargeRawDataArrivesWhole) {
    std::string bytes(1500, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 13);
    }
    session_->Send_DataToPort(bytesOf(bytes), static_cast<unsigned>(bytes.size()));
    ASSERT_TRUE(peer_.waitReceived(bytes.size(), 10000));
    EXPECT_EQ(peer_.received(), bytes);
}

TEST_F(TcpSessionTest, RecordingKeepsEveryReceivedByte) {
    const std::string path = dir_.file("raw.bin");
    session_->Set_RcrdData(true, path.c_str());
    std::string stream;
    for (int i = 1; i <= 300; ++i) {
        stream += "noise" + scriptedRecord(static_cast<unsigned long>(i));
    }
    ASSERT_TRUE(peer_.send(stream));
    ASSERT_TRUE(CallbackRecorder::instance().waitData(300, 10000));
    session_->Set_RcrdData(false, nullptr);
    EXPECT_EQ(readFile(path), stream);
    const auto data = CallbackRecorder::instance().data();
    ASSERT_EQ(data.size(), 300u);
    for (std::size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(data[i].flags, i + 1);
    }
}

TEST_F(TcpSessionTest, CloseIsPromptDuringALongPauseAndABlockedRead) {
    // Some ninety seconds of pauses ahead of "B": a close that waited for them would outlast the
    // test's patience (the bound is that patience, not a speed figure).
    session_->Send_DataToPort(bytesOf("A"), 1);
    for (int i = 0; i < 30; ++i) {
        session_->Send_Null_For_Wait_Interval(3000);
    }
    session_->Send_DataToPort(bytesOf("B"), 1);
    ASSERT_TRUE(peer_.waitReceived(1, 5000)) << "\"A\" never reached the peer";
    // "A" is out: the write thread is in its pauses, the read thread waits for bytes.
    auto close = std::async(std::launch::async, [this] { return session_->Port_Close(); });
    ASSERT_EQ(close.wait_for(60s), std::future_status::ready)
        << "closing still waited for the queued pauses after 60 s";
    EXPECT_TRUE(close.get());
    EXPECT_FALSE(session_->IsPortOpen());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(peer_.received(), "A");  // the pending command went with the close
}

TEST_F(TcpSessionTest, DestroyingAnOpenSessionIsClean) {
    session_->Send_DataToPort(bytesOf("A"), 1);
    session_->Send_Null_For_Wait_Interval(3000);
    ASSERT_TRUE(peer_.send(scriptedRecord(1)));
    ASSERT_TRUE(peer_.waitReceived(1, 5000));
    session_.reset();
}

TEST_F(TcpSessionTest, ABoardResetWaitsForThePendingCommands) {
    // Timed on the session's side alone: the peer stamps a byte when its own thread gets the
    // CPU, which under load can be long after the session wrote it, so an arrival stamp says
    // nothing about when the reset may come.
    const auto queued = CallbackRecorder::Clock::now();
    session_->Send_DataToPort(bytesOf("1"), 1);
    session_->Send_DataToPort(bytesOf("2"), 1);
    session_->Send_DataToPort(bytesOf("3"), 1);
    session_->ReSetGnsMd(BVParse::MAINBD_NOVATEL);
    ASSERT_TRUE(CallbackRecorder::instance().waitStatus(1, 5000));
    ASSERT_TRUE(peer_.waitReceived(3, 5000));
    const auto status = CallbackRecorder::instance().status();
    ASSERT_EQ(status.size(), 1u);
    EXPECT_TRUE(status[0].flag);
    EXPECT_EQ(status[0].user, nullptr);
    EXPECT_EQ(status[0].thread, Probe::writeThread(*session_));
    EXPECT_EQ(peer_.received(), "123");
    // Each command is followed by its 100 ms pause, a timed wait that never ends early; a reset
    // that waits for all three and their pauses reports no sooner than 300 ms after they were
    // queued, one that jumps the queue within a few.
    EXPECT_GE(msBetween(queued, status[0].at), 3 * 100);
}

TEST_F(TcpSessionTest, MakerResetsWhileTheReceiverStreams) {
    std::atomic<bool> stop{false};
    std::thread streamer([&] {
        unsigned long n = 1;
        while (!stop) {
            peer_.send(scriptedRecord(n++) + "filler");
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int i = 0; i < 200; ++i) {
        session_->ReSetMnfctr(i % 2 == 0 ? BVParse::GNSS_MNFCTR_OEM : BVParse::GNSS_MNFCTR_VELTA);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(CallbackRecorder::instance().waitStatus(1, 5000));
    stop = true;
    streamer.join();
    EXPECT_TRUE(session_->Port_Close());
}

TEST_F(SessionTest, HeldCommandsGoOutAtTheFirstWriteEventAfterTheNextOpen) {
    FakeTcpPeer peer;
    ASSERT_TRUE(peer.ok());
    // Another maker's session: no keep-alive wakes the writer.
    std::unique_ptr<EmGnss_Receiver> s(
        new EmGnss_Receiver(BVParse::GNSS_MNFCTR_OEM, BVParse::MAINBD_NOVATEL));
    ASSERT_FALSE(s->Port_Open(closedLoopbackParam()));  // half-open: commands wait
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        const unsigned char b = static_cast<unsigned char>('a' + i);
        expected.push_back(static_cast<char>(b));
        s->Send_DataToPort(&b, 1);
    }
    ASSERT_TRUE(s->Port_Close());
    ASSERT_TRUE(s->Port_Open(peer.param()));
    ASSERT_TRUE(peer.waitConnected(5000));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(peer.received(), "");  // no write event yet
    s->Send_Null_For_Wait_Interval(0);
    ASSERT_TRUE(peer.waitReceived(expected.size(), 10000));
    EXPECT_EQ(peer.received(), expected);
}

TEST_F(SessionTest, OpenAndCloseAreTracedAsTickCommaTextRecords) {
    TempDir traceDir;
    const std::string before = Brevan2011::BVComm::LogDirectory();
    Brevan2011::BVComm::SetLogDirectory(traceDir.path());
    {
        std::unique_ptr<EmGnss_Receiver> s(newSession());
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(s->Port_Open(replay_.c_str()));
            ASSERT_TRUE(s->Port_Close());
        }
    }
    Brevan2011::BVComm::SetLogDirectory(before);

    // Splits "<digits>,<text>\r\n" records; a record that does not fit fails the test.
    const auto records = [&](int channel) {
        const std::string text = readFile(traceDir.path() + "/" + ThreadTrace::fileName(channel));
        std::vector<std::string> out;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t comma = text.find(',', pos);
            const std::size_t end = text.find("\r\n", pos);
            EXPECT_NE(comma, std::string::npos);
            EXPECT_NE(end, std::string::npos);
            if (comma == std::string::npos || end == std::string::npos || comma > end) {
                break;
            }
            const std::string tick = text.substr(pos, comma - pos);
            EXPECT_FALSE(tick.empty());
            EXPECT_EQ(tick.find_first_not_of("0123456789"), std::string::npos) << tick;
            out.push_back(text.substr(comma + 1, end - comma - 1));
            pos = end + 2;
        }
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(records(ThreadTrace::kMain),
              (V{"Start Threads ", "Close Port Begin ", "Close Port End", "Start Threads ",
                 "Close Port Begin ", "Close Port End", "Close Port Begin ", "Close Port End",
                 "~Device"}));
    EXPECT_EQ(records(ThreadTrace::kRead), (V{"read thread begin ", "read thread return ",
                                              "read thread begin ", "read thread return "}));
    EXPECT_EQ(records(ThreadTrace::kParse), (V{"parse thread begin ", "parse thread return ",
                                               "parse thread begin ", "parse thread return "}));
    EXPECT_EQ(records(ThreadTrace::kWrite), (V{"write thread begin ", "write thread return ",
                                               "write thread begin ", "write thread return "}));
}

TEST_F(SessionTest, ResetsWithTheLibrarysOwnProtocolObjects) {
    UseScriptedProtocol(false);
    FakeTcpPeer peer;
    ASSERT_TRUE(peer.ok());
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    ASSERT_TRUE(s->Port_Open(peer.param()));
    ASSERT_TRUE(peer.waitConnected(5000));
    std::atomic<bool> stop{false};
    std::thread streamer([&] {
        std::string noise;
        for (int i = 0; i < 700; ++i) {
            noise.push_back(static_cast<char>((i * 37) & 0xFF));
        }
        noise += "$$\r\n$GPGGA,1,2,3*00\r\n";
        // A send that stalls says so and ends the stream; the resets go on without it.
        while (!stop && peer.send(noise)) {
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int i = 0; i < 100; ++i) {
        s->ReSetMnfctr(i % 2 == 0 ? BVParse::GNSS_MNFCTR_OEM : BVParse::GNSS_MNFCTR_VELTA);
        if (i % 10 == 0) {
            s->ReSetGnsMd(i % 20 == 0 ? BVParse::MAINBD_NMEA : BVParse::MAINBD_NOVATEL);
        }
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(CallbackRecorder::instance().waitStatus(1, 5000));
    stop = true;
    streamer.join();
    EXPECT_TRUE(s->Port_Close());
    for (const auto& st : CallbackRecorder::instance().status()) {
        EXPECT_TRUE(st.flag);
    }
}

namespace flood {

// A receiver that sends faster than the parser takes its bytes, played inside the data
// callback: each message parsed puts one more into the ring, so the ring never empties.
constexpr unsigned kRingRecords = 8;
// Messages parsed while the request waits, past which the flood stops so that a parse pass
// that never lets go ends and the test can say so.
constexpr unsigned kGiveUpAfter = 50 * kRingRecords;

EmGnss_Receiver* session = nullptr;
std::atomic<bool> feeding{false};
std::atomic<bool> requestComing{false};
std::atomic<bool> neverQueued{false};
std::atomic<unsigned> parsedWhileQueued{0};
std::atomic<unsigned long> passWhenQueued{0};

void onData(std::uint32_t) {
    if (!feeding) {
        return;
    }
    if (requestComing) {
        // Hold the flood until the request is in line for the lock, so that a slow request
        // thread cannot let the parser run ahead of it.
        for (int polls = 0; Probe::dataLockWaiting(*session) == 0; ++polls) {
            if (polls == 60000) {
                neverQueued = true;
                feeding = false;
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
        if (parsedWhileQueued.fetch_add(1) == 0) {
            passWhenQueued = Probe::parsePasses(*session);
        }
        if (parsedWhileQueued >= kGiveUpAfter) {
            feeding = false;
            return;
        }
    }
    Probe::feedRing(*session, scriptedRecord(7));
}

}  // namespace flood

// The parse thread lets go of the data lock after each pass over what the ring held as the
// pass began, so a request waiting for it goes before the next pass, however fast the
// receiver sends.
TEST_F(TcpSessionTest, ARequestGetsTheParseLockWithinThePassInProgressOfAFlood) {
    flood::session = session_.get();
    flood::feeding = true;
    flood::requestComing = false;
    flood::neverQueued = false;
    flood::parsedWhileQueued = 0;
    CallbackRecorder::instance().setOnData(&flood::onData);
    std::string start;
    for (unsigned i = 0; i < flood::kRingRecords; ++i) {
        start += scriptedRecord(7);
    }
    ASSERT_TRUE(peer_.send(start));
    ASSERT_TRUE(CallbackRecorder::instance().waitData(20 * flood::kRingRecords, 30000))
        << "the flood never got going";

    flood::requestComing = true;
    unsigned long passAtTurn = 0;
    unsigned parsed = 0;
    {
        const auto hold = Probe::holdDataLock(*session_);
        passAtTurn = Probe::parsePasses(*session_);
        parsed = flood::parsedWhileQueued.load();
        flood::feeding = false;
        flood::requestComing = false;
    }
    CallbackRecorder::instance().setOnData(nullptr);
    ASSERT_FALSE(flood::neverQueued) << "the request never got in line for the lock";
    EXPECT_LE(parsed, flood::kRingRecords + 1)
        << "messages parsed while the request waited for the lock";
    if (parsed != 0) {
        EXPECT_EQ(passAtTurn, flood::passWhenQueued.load())
            << "parse passes begun while the request waited";
    }
}

// A burst larger than the receive ring while the parse thread is held up: the read thread
// keeps what the ring cannot take and the kernel the rest, so every record is delivered.
TEST_F(TcpSessionTest, ABurstBiggerThanTheRingWhileParsingStallsArrivesWhole) {
    std::string burst;
    for (unsigned long i = 1; burst.size() < 60 * 1024; ++i) {
        burst += scriptedRecord(i % 997 + 1) + "..";
    }
    // The count the session must report, taken from the bytes themselves.
    const std::size_t records =
        static_cast<std::size_t>(std::count(burst.begin(), burst.end(), '<'));
    std::thread sender;
    {
        const auto stall = Probe::holdDataLock(*session_);
        sender = std::thread([&] { EXPECT_TRUE(peer_.send(burst)); });
        // The ring fills and the read thread holds bytes back; nothing is parsed meanwhile.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (Probe::heldBack(*session_) == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_GT(Probe::heldBack(*session_), 0u);
        EXPECT_TRUE(CallbackRecorder::instance().data().empty());
    }
    sender.join();
    ASSERT_TRUE(CallbackRecorder::instance().waitData(records, 20000))
        << CallbackRecorder::instance().data().size() << " of " << records;
    const auto got = CallbackRecorder::instance().data();
    ASSERT_EQ(got.size(), records);
    unsigned long i = 1;
    for (const auto& d : got) {
        ASSERT_EQ(d.flags, i % 997 + 1) << "record " << i;
        ++i;
    }
}

// A full ring in which no whole message can be found gives up bytes from its front until one
// can; what follows is delivered.
TEST_F(TcpSessionTest, AFullRingWithoutAWholeMessageMovesOn) {
    const std::string endless = "<" + std::string(30000, '7');
    ASSERT_TRUE(peer_.send(endless + scriptedRecord(5) + scriptedRecord(6)));
    ASSERT_TRUE(CallbackRecorder::instance().waitData(2, 20000));
    const auto got = CallbackRecorder::instance().data();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].flags, 5u);
    EXPECT_EQ(got[1].flags, 6u);
}

// Closing with commands still queued says how many were not written.
TEST_F(TcpSessionTest, ACloseSaysHowManyQueuedCommandsItDiscards) {
    session_->Send_Null_For_Wait_Interval(3000);  // the writer sits in this pause
    for (int i = 0; i < 5; ++i) {
        session_->Send_DataToPort(bytesOf("x"), 1);
    }
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (Probe::pendingLengths(*session_).size() != 5 &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(Probe::pendingLengths(*session_).size(), 5u);
    EXPECT_TRUE(session_->Port_Close());
    const std::string log = readFile(Brevan2011::BVComm::LogDirectory() + "/runtime.log");
    EXPECT_NE(log.find("port closed: 5 queued commands not written"), std::string::npos) << log;
}
