// The read thread's keep-alive and its wait for input. The keep-alive's cadence is shared by
// the whole library, so these tests run in a process of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BVComm/PortPaths.h"
#include "SessionTestHooks.h"
#include "BVParse/Em_Gnss.h"
#include "FakeTcpPeer.h"
#include "PtyPair.h"
#include "SessionFixture.h"

using namespace varnok_test;
using namespace std::chrono_literals;
using namespace Brevan2011::BVParse;
namespace BVDevice = Brevan2011::BVDevice;

namespace {

constexpr int kCom = 24;
using Clock = std::chrono::steady_clock;

struct Fired {
    unsigned long pass;
    Clock::time_point at;
};

std::mutex firedMutex;
std::vector<Fired> fired;  // each keep-alive, as the read thread sends it
// Every keep-alive the tests of this process have seen, never cleared.
std::atomic<unsigned long> firedInProcess{0};

void onKeepAlive(unsigned long pass) {
    std::lock_guard<std::mutex> guard(firedMutex);
    fired.push_back({pass, Clock::now()});
    ++firedInProcess;
}

std::vector<Fired> firedSoFar() {
    std::lock_guard<std::mutex> guard(firedMutex);
    return fired;
}

// Waits for count keep-alives in all, draining what the session writes into wire.
bool waitFired(std::size_t count, PtyPair& pty, std::string& wire, int timeoutMs = 30000) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (firedSoFar().size() < count) {
        if (Clock::now() > until) {
            return false;
        }
        wire += pty.readMaster(1 << 16, 5);
    }
    return true;
}

// Gaps in milliseconds between the keep-alives from index from on.
std::vector<long long> gapsMs(const std::vector<Fired>& f, std::size_t from) {
    std::vector<long long> gaps;
    for (std::size_t i = from + 1; i < f.size(); ++i) {
        gaps.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(f[i].at - f[i - 1].at).count());
    }
    return gaps;
}

std::string printed(const std::vector<long long>& v) {
    std::string s;
    for (long long x : v) {
        s += std::to_string(x) + " ";
    }
    return s;
}

// The "RG,B200" / "RG,B0" request as the facade builds it.
std::string request200(bool on) {
    Em_Gnss g(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    Cmd_List cmds;
    g.Get_200Data(cmds, on);
    std::string s;
    for (const _STR_CMD& c : cmds) {
        s.append(reinterpret_cast<const char*>(c.data), c.length);
    }
    return s;
}

std::size_t countOf(const std::string& hay, const std::string& needle) {
    if (needle.empty()) {
        return 0;
    }
    std::size_t n = 0;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

// The cadence of 170 read passes of 1 ms, kept by the wall clock: on a quiet line (where the
// read loop waits longer between reads) and on a busy one (where it reads back to back) alike.
TEST(SessionKeepAlive, CadenceFollowsTheWallClockUntilSwitchedOff) {
    UseScriptedProtocol(false);
    {
        std::lock_guard<std::mutex> guard(firedMutex);
        fired.clear();
    }
    // The cadence is library-wide: after another session of this process the first keep-alive
    // comes once the period of that one's last is up, not at the first pass.
    const bool firstOfProcess = firedInProcess.load() == 0;
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Brevan2011::BVComm::SetComPortPath(kCom, pty.slavePath());
    BVDevice::SetKeepAliveHook(&onKeepAlive);
    Brevan2011::BVComm::PARAM_COM param;
    param.port = kCom;

    // Another maker: never.
    {
        EmGnss_Receiver oem(GNSS_MNFCTR_OEM, MAINBD_NOVATEL);
        ASSERT_TRUE(oem.Port_Open(param));
        // The read thread still looks every period, in case the keep-alive is switched on.
        const auto until = Clock::now() + 10s;
        while (Probe::readPasses(oem) < 5 && Clock::now() < until) {
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_GE(Probe::readPasses(oem), 5u);
        EXPECT_TRUE(oem.Port_Close());
        EXPECT_TRUE(firedSoFar().empty());
    }

    EmGnss_Receiver s(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    ASSERT_TRUE(s.Port_Open(param));
    std::string wire;

    // Quiet line: the first pass of the process sends, then it goes on (the gaps stay near
    // 170 ms: the idle benchmark prints that figure).
    ASSERT_TRUE(waitFired(6, pty, wire));
    if (firstOfProcess) {
        EXPECT_EQ(firedSoFar()[0].pass, 1u);
    }

    // Busy line: reads come back to back, yet the keep-alive does not come faster.
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        while (feeding.load()) {
            pty.writeMaster(std::string(64, '\x55'));
            std::this_thread::sleep_for(1ms);
        }
    });
    const std::size_t busyFrom = firedSoFar().size();
    ASSERT_TRUE(waitFired(busyFrom + 6, pty, wire));
    const std::vector<long long> busy = gapsMs(firedSoFar(), busyFrom);
    long long sum = 0;
    for (long long gap : busy) {
        sum += gap;
    }
    EXPECT_GE(sum / static_cast<long long>(busy.size()), 150)
        << "busy line gaps: " << printed(busy);
    feeding = false;
    feeder.join();

    // Off: one "RG,B0", then silence for three periods.
    s.Send_200Data(false);
    const std::size_t firedAtOff = firedSoFar().size();
    const auto quietUntil = Clock::now() + 3 * 170ms;
    while (Clock::now() < quietUntil) {
        wire += pty.readMaster(1 << 16, 20);
    }
    wire += pty.readMaster(1 << 16, 200);
    EXPECT_EQ(firedSoFar().size(), firedAtOff);
    // Everything the session wrote so far: one "RG,B200" per keep-alive, then one "RG,B0" after
    // the last of them.
    const std::string on = request200(true);
    const std::string off = request200(false);
    ASSERT_FALSE(on.empty());
    ASSERT_FALSE(off.empty());
    EXPECT_EQ(countOf(wire, on), firedAtOff);
    EXPECT_EQ(countOf(wire, off), 1u);
    EXPECT_GT(wire.rfind(off), wire.rfind(on));

    // On again while someone holds dataLock for longer than a period, as the pass-through switch
    // does: the read thread goes on reading and sends the keep-alive once the lock is free.
    s.Send_200Data(true);
    const std::size_t firedAtOn = firedSoFar().size();
    {
        // A due renewal waits in line for at most a period, then the thread reads and tries
        // again: 5 passes are over five periods.
        const auto hold = Probe::holdDataLock(s);
        const unsigned long passes = Probe::readPasses(s);
        const auto until = Clock::now() + 30s;
        while (Probe::readPasses(s) < passes + 5 && Clock::now() < until) {
            wire += pty.readMaster(1 << 16, 5);
        }
        EXPECT_GE(Probe::readPasses(s), passes + 5) << "the read thread waited for dataLock";
        EXPECT_EQ(firedSoFar().size(), firedAtOn);
    }
    EXPECT_TRUE(waitFired(firedAtOn + 1, pty, wire));

    // And with the pass-through switch going back and forth meanwhile.
    std::thread switcher([&] {
        for (int i = 0; i < 2; ++i) {
            s.Send_QxMdl(1);
            s.Send_QxMdl(2);
        }
    });
    switcher.join();
    EXPECT_TRUE(s.Port_Close());
    BVDevice::SetKeepAliveHook(nullptr);
}

// A renewal waiting behind a long pause: the next one falls due meanwhile but is not queued
// a second time, and goes out once the first has. A slow queue no longer fills with renewals.
TEST(SessionKeepAlive, AtMostOneRenewalWaitsInTheQueue) {
    UseScriptedProtocol(false);
    {
        std::lock_guard<std::mutex> guard(firedMutex);
        fired.clear();
    }
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Brevan2011::BVComm::SetComPortPath(kCom + 1, pty.slavePath());
    BVDevice::SetKeepAliveHook(&onKeepAlive);
    Brevan2011::BVComm::PARAM_COM param;
    param.port = kCom + 1;
    EmGnss_Receiver s(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    ASSERT_TRUE(s.Port_Open(param));
    std::string wire;
    ASSERT_TRUE(waitFired(1, pty, wire));
    s.Send_Null_For_Wait_Interval(3000);  // the writer sits in this pause
    const std::size_t firedAtPause = firedSoFar().size();
    ASSERT_TRUE(waitFired(firedAtPause + 1, pty, wire));
    {
        // A due renewal held back is tried again every 10 ms: 40 passes are over two periods.
        const unsigned long passes = Probe::readPasses(s);
        const auto until = Clock::now() + 10s;
        while (Probe::readPasses(s) < passes + 40 && Clock::now() < until) {
            wire += pty.readMaster(1 << 16, 5);
        }
        ASSERT_GE(Probe::readPasses(s), passes + 40);
    }
    const std::string on = request200(true);
    std::size_t queued = 0;
    for (const _STR_CMD& c : Probe::pending(s)) {
        queued += std::string(reinterpret_cast<const char*>(c.data), c.length) == on ? 1 : 0;
    }
    EXPECT_EQ(queued, 1u);
    EXPECT_EQ(firedSoFar().size(), firedAtPause + 1);
    // The renewal that stayed due follows once the queued one is out.
    EXPECT_TRUE(waitFired(firedAtPause + 2, pty, wire));
    EXPECT_TRUE(s.Port_Close());
    BVDevice::SetKeepAliveHook(nullptr);
    Brevan2011::BVComm::ClearPortPaths();
}

// Switched off while a due renewal waits in line for dataLock: the renewal that gets the lock
// after the switch does not go out, so the receiver keeps "off" and no renewal follows it.
TEST(SessionKeepAlive, ARenewalWaitingForTheLockWhenSwitchedOffStaysUnsent) {
    UseScriptedProtocol(false);
    {
        std::lock_guard<std::mutex> guard(firedMutex);
        fired.clear();
    }
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Brevan2011::BVComm::SetComPortPath(kCom + 2, pty.slavePath());
    BVDevice::SetKeepAliveHook(&onKeepAlive);
    Brevan2011::BVComm::PARAM_COM param;
    param.port = kCom + 2;
    EmGnss_Receiver s(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    ASSERT_TRUE(s.Port_Open(param));
    std::string wire;
    ASSERT_TRUE(waitFired(1, pty, wire));
    std::size_t firedAtOff = 0;
    {
        const auto hold = Probe::holdDataLock(s);
        // The next renewal falls due and waits in line behind this hold.
        const auto until = Clock::now() + 30s;
        while (Probe::dataLockWaiting(s) == 0 && Clock::now() < until) {
            wire += pty.readMaster(1 << 16, 5);
        }
        ASSERT_GT(Probe::dataLockWaiting(s), 0u) << "no renewal waited for dataLock";
        firedAtOff = firedSoFar().size();
        s.Send_200Data(false);  // the lock is recursive: taken again on this thread
    }
    // Five passes are over five periods once the line is quiet.
    const unsigned long passes = Probe::readPasses(s);
    const auto until = Clock::now() + 30s;
    while (Probe::readPasses(s) < passes + 5 && Clock::now() < until) {
        wire += pty.readMaster(1 << 16, 5);
    }
    ASSERT_GE(Probe::readPasses(s), passes + 5) << "the read thread stopped passing";
    EXPECT_TRUE(s.Wait_Written(10000)) << "waited for the queue to empty";
    wire += pty.readMaster(1 << 16, 200);
    EXPECT_EQ(firedSoFar().size(), firedAtOff) << "a renewal went out after the switch";
    const std::string on = request200(true);
    const std::string off = request200(false);
    ASSERT_NE(wire.rfind(off), std::string::npos) << "no \"off\" was written";
    EXPECT_TRUE(wire.rfind(on) == std::string::npos || wire.rfind(on) < wire.rfind(off))
        << "a renewal followed the switch on the wire";
    EXPECT_TRUE(s.Port_Close());
    BVDevice::SetKeepAliveHook(nullptr);
    Brevan2011::BVComm::ClearPortPaths();
}

// dataLock held for long, as a pass-through switch holds it: a new-protocol receiver takes
// no renewal, so its read thread never joins the line for one and its passes go on. Counted
// in the times it was seen joining the line over 15 passes.
TEST(SessionKeepAlive, ANewProtocolReadThreadNeverWaitsForTheDataLock) {
    UseScriptedProtocol(false);
    struct Case {
        const char* what;
        MAINBD_OEM_TYPE board;
        unsigned mostTimesInLine;
    } cases[] = {
        {"new protocol", MAINBD_NEWPROTOCOL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        Brevan2011::BVComm::SetComPortPath(kCom + 5, pty.slavePath());
        Brevan2011::BVComm::PARAM_COM param;
        param.port = kCom + 5;
        EmGnss_Receiver s(GNSS_MNFCTR_VELTA, c.board);
        ASSERT_TRUE(s.Port_Open(param));
        unsigned timesInLine = 0;
        unsigned long passes = 0;
        {
            // Nothing comes in and nothing is asked for: only the read thread can join the line.
            const auto hold = Probe::holdDataLock(s);
            const unsigned long from = Probe::readPasses(s);
            const auto until = Clock::now() + 60s;
            bool inLine = false;
            for (;;) {
                const bool nowInLine = Probe::dataLockWaiting(s) != 0;
                timesInLine += nowInLine && !inLine ? 1 : 0;
                inLine = nowInLine;
                passes = Probe::readPasses(s) - from;
                if ((passes >= 15 && !inLine) || Clock::now() > until) {
                    break;
                }
                std::this_thread::sleep_for(1ms);
            }
        }
        EXPECT_GE(passes, 15u) << "the read thread's passes while dataLock was held";
        EXPECT_LE(timesInLine, c.mostTimesInLine) << "times in line in " << passes << " passes";
        EXPECT_TRUE(s.Port_Close());
    }
    Brevan2011::BVComm::ClearPortPaths();
}

namespace {

// One end of a link that the test drives: a pseudo-terminal's master or a loopback TCP peer.
class Link {
public:
    explicit Link(bool tcp) : tcp_(tcp) {}
    bool open(EmGnss_Receiver& s, int com) {
        if (tcp_) {
            return peer_.ok() && s.Port_Open(peer_.param()) && peer_.waitConnected(5000);
        }
        if (!pty_.ok()) {
            return false;
        }
        Brevan2011::BVComm::SetComPortPath(com, pty_.slavePath());
        Brevan2011::BVComm::PARAM_COM param;
        param.port = static_cast<std::uint8_t>(com);
        return s.Port_Open(param);
    }
    // False when the bytes did not all go: a failed write, abort set, or a session that took
    // nothing for a long while.
    bool send(const std::string& bytes, const std::atomic<bool>* abort = nullptr) {
        return tcp_ ? peer_.send(bytes) : pty_.writeMaster(bytes, 30000, abort);
    }
    // Takes what the session wrote (the TCP peer reads on its own).
    void drain(int waitMs) {
        if (tcp_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        } else {
            pty_.readMaster(1 << 16, waitMs);
        }
    }

private:
    bool tcp_;
    PtyPair pty_;
    FakeTcpPeer peer_;
};

class KeepAliveOnALink : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        UseScriptedProtocol(false);
        std::lock_guard<std::mutex> guard(firedMutex);
        fired.clear();
    }
    void TearDown() override {
        BVDevice::SetKeepAliveHook(nullptr);
        Brevan2011::BVComm::ClearPortPaths();
    }
};

// Renewals within [from, until), and how many of them had another one less than half a
// period after them (a burst).
struct Counted {
    std::size_t renewals = 0;
    std::size_t bursts = 0;
};
Counted countRenewals(Clock::time_point from, Clock::time_point until) {
    const std::vector<Fired> f = firedSoFar();
    const auto half = std::chrono::milliseconds(EmGnss_Receiver::kKeepAliveMs / 2);
    Counted c;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i].at < from || f[i].at >= until) {
            continue;
        }
        ++c.renewals;
        c.bursts += i + 1 < f.size() && f[i + 1].at < f[i].at + half ? 1 : 0;
    }
    return c;
}

}  // namespace

// Counted against the clock over a few seconds, on a quiet line and on one that carries bytes
// every millisecond: one renewal per period, never two in a row.
TEST_P(KeepAliveOnALink, OneRenewalPerPeriodQuietOrBusy) {
    const bool tcp = GetParam();
    Link link(tcp);
    BVDevice::SetKeepAliveHook(&onKeepAlive);
    EmGnss_Receiver s(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    ASSERT_TRUE(link.open(s, kCom + 2));
    const auto firstUntil = Clock::now() + 10s;
    while (firedSoFar().empty() && Clock::now() < firstUntil) {
        link.drain(5);
    }
    ASSERT_FALSE(firedSoFar().empty());
    constexpr auto kWindow = 3s;
    const long long periods =
        std::chrono::milliseconds(kWindow).count() / EmGnss_Receiver::kKeepAliveMs;  // 17
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy line" : "quiet line");
        std::atomic<bool> feeding{busy};
        std::thread feeder([&] {
            while (feeding.load()) {
                link.send(std::string(64, '\x55'));
                std::this_thread::sleep_for(1ms);
            }
        });
        const auto from = Clock::now();
        while (Clock::now() < from + kWindow) {
            link.drain(20);
        }
        feeding = false;
        feeder.join();
        const Counted c = countRenewals(from, from + kWindow);
        // No more than the period allows; at least half of it on a loaded machine.
        EXPECT_LE(c.renewals, static_cast<std::size_t>(periods + 1));
        EXPECT_GE(c.renewals, static_cast<std::size_t>(periods / 2));
        EXPECT_EQ(c.bursts, 0u) << c.renewals << " renewals";
    }
    EXPECT_TRUE(s.Port_Close());
}

// The read thread waits in the port for input: a burst is read as it arrives, not when the
// next keep-alive wakes the thread. Counted against the keep-alive's own clock: many bursts,
// each sent once the one before was parsed, go through between two renewals.
TEST_P(KeepAliveOnALink, BurstsAreReadAsTheyArriveBetweenTwoRenewals) {
    const bool tcp = GetParam();
    Link link(tcp);
    CallbackRecorder::instance().reset();
    UseScriptedProtocol(true);
    BVDevice::SetKeepAliveHook(&onKeepAlive);
    std::unique_ptr<EmGnss_Receiver> s(new EmGnss_Receiver(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL));
    static const int user = 0;
    s->RegisterCbs_Receiver(CallbackRecorder::callbacks(), &user);
    ASSERT_TRUE(link.open(*s, kCom + 3));
    std::size_t best = 0;
    for (int round = 0; round < 5 && best < 5; ++round) {
        // Start right after a renewal, so nearly a whole period lies ahead.
        const std::size_t at = firedSoFar().size();
        const auto until = Clock::now() + 10s;
        while (firedSoFar().size() == at && Clock::now() < until) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_GT(firedSoFar().size(), at);
        const std::size_t renewals = firedSoFar().size();
        std::size_t read = 0;
        while (firedSoFar().size() == renewals && read < 20) {
            const std::size_t seen = CallbackRecorder::instance().data().size();
            link.send(scriptedRecord(4));
            if (!CallbackRecorder::instance().waitData(seen + 1, 5000)) {
                break;
            }
            read += firedSoFar().size() == renewals ? 1 : 0;
        }
        best = std::max(best, read);
    }
    EXPECT_GE(best, 5u) << "bursts read between two renewals";
    EXPECT_TRUE(s->Port_Close());
    UseScriptedProtocol(false);
}

namespace {

std::atomic<unsigned long> slowSeen{0};

// A data callback as slow as a parser that cannot keep up with the line.
void slowData(Msg_Type, std::uint32_t, const void*) {
    std::this_thread::sleep_for(15ms);
    ++slowSeen;
}

}  // namespace

// A flood the parser cannot keep up with: the parse thread asks for dataLock again after each
// pass, and the renewal, waiting in line, goes out between two passes. Counted in renewals
// against passes: each pass here outlasts a period, so one falls due during each.
TEST_P(KeepAliveOnALink, RenewalsGoOutBetweenPassesOfAFloodTheParserCannotKeepUpWith) {
    const bool tcp = GetParam();
    Link link(tcp);
    UseScriptedProtocol(true);
    BVDevice::SetKeepAliveHook(&onKeepAlive);
    static const _CALLBACKS_RECEIVER slow = {&slowData, nullptr};
    EmGnss_Receiver s(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    s.RegisterCbs_Receiver(&slow, nullptr);
    ASSERT_TRUE(link.open(s, kCom + 4));
    // About 20 messages to a full ring, a pass of some 300 ms.
    std::string chunk;
    for (int i = 0; i < 16; ++i) {
        chunk += scriptedRecord(1) + std::string(1021, '.');
    }
    std::atomic<bool> flooding{true};
    std::atomic<bool> abort{false};
    std::atomic<bool> sendFailed{false};
    // No more than about three rings ahead of the parser: the ring stays full, and the line's
    // buffers hold little more, so the flood ends soon once stopped. Stops at the first send
    // that fails, and a stalled session fails the waits below instead of hanging the test.
    slowSeen = 0;
    std::thread flooder([&] {
        unsigned long sent = 0;
        while (flooding.load()) {
            if (sent < slowSeen.load() + 60) {
                if (!link.send(chunk, &abort)) {
                    sendFailed = !abort.load();
                    return;
                }
                sent += 16;
            } else {
                std::this_thread::sleep_for(1ms);
            }
        }
    });
    const auto until = Clock::now() + 60s;
    const auto passesReach = [&](unsigned long n) {
        while (Probe::parsePasses(s) < n && Clock::now() < until && !sendFailed.load()) {
            std::this_thread::sleep_for(5ms);
        }
        return Probe::parsePasses(s) >= n;
    };
    // Counted once the ring has filled and passes come back to back.
    EXPECT_TRUE(passesReach(Probe::parsePasses(s) + 3)) << "the flood was not parsed";
    const std::size_t firedFrom = firedSoFar().size();
    const unsigned long passFrom = Probe::parsePasses(s);
    EXPECT_TRUE(passesReach(passFrom + 12)) << Probe::parsePasses(s) - passFrom << " passes";
    const std::size_t renewals = firedSoFar().size() - firedFrom;
    const unsigned long passes = Probe::parsePasses(s) - passFrom;
    flooding = false;
    abort = true;
    const bool closed = s.Port_Close();  // ends a TCP send the session no longer takes
    flooder.join();
    EXPECT_FALSE(sendFailed.load()) << "the session stopped taking the flood";
    EXPECT_GE(renewals, passes / 2) << renewals << " renewals in " << passes << " passes";
    EXPECT_TRUE(closed);
    UseScriptedProtocol(false);
}

INSTANTIATE_TEST_SUITE_P(PtyAndTcp, KeepAliveOnALink, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Tcp" : "Pty");
                         });
