// The command queue of a session that has no write thread (closed or half-open), and the
// batches that queue several operations as one request.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SessionFixture.h"

using namespace varnok_test;
using Brevan2011::BVParse::_STR_CMD;

// Send_DataToPort cuts raw bytes into commands of at most 512 bytes, each with a pause of 100, and
// sets the write event only when something was queued. For example, 1025 bytes become 512, 512 and
// 1. Zero bytes, or a null pointer even with a length of 10, queue nothing and leave the event
// clear.
TEST_F(SessionTest, RawDataIsCutInto512ByteCommands) {
    struct Case {
        const char* what;
        std::size_t length;
        bool nullData;
        std::vector<unsigned> commands;
    } cases[] = {
        {"512 bytes", 512, false, {512}},
        {"513 bytes", 513, false, {512, 1}},
        {"1024 bytes", 1024, false, {512, 512}},
        {"1025 bytes", 1025, false, {512, 512, 1}},
        {"0 bytes", 0, false, {}},
        {"null", 10, true, {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<EmGnss_Receiver> s(newSession());
        std::string bytes(c.length, '\0');
        // The pattern repeats every 251 bytes, and 512 is not a multiple of 251, so two 512-byte
        // commands that were swapped or repeated would not join back into the same string.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i % 251);
        }
        // The null case still passes its nonzero length, so this checks that the pointer alone
        // decides whether anything is queued.
        s->Send_DataToPort(c.nullData ? nullptr : bytesOf(bytes), static_cast<unsigned>(c.length));
        EXPECT_EQ(Probe::pendingLengths(*s), c.commands) << c.what;
        EXPECT_EQ(Probe::writeEventSet(*s), !c.commands.empty()) << c.what;
        std::string queued;
        // Joining the queued commands in order must give back the request byte for byte, which
        // proves both the split points and the order.
        for (const auto& cmd : Probe::pending(*s)) {
            EXPECT_EQ(cmd.pause, 100u);
            queued.append(reinterpret_cast<const char*>(cmd.data), cmd.length);
        }
        EXPECT_EQ(queued, c.nullData ? std::string() : bytes) << c.what;
    }
}

// The session is never opened, so it has no protocol object. Every command-building operation here
// leaves the queue empty and the write event clear. Port_SetBuf(100) leaves the read chunk at
// 2048, closing still succeeds, and no status callback fires.
TEST_F(SessionTest, WithoutAFacadeOnlyRawDataIsQueued) {
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    s->Send_Null_For_Wait_Interval(100);
    s->Send_DiffDataToGnss(bytesOf("abc"), 3);
    s->ReSetGnsMd(Brevan2011::BVParse::MAINBD_STXETX);
    s->ReSetMnfctr(Brevan2011::BVParse::GNSS_MNFCTR_OEM);
    s->Port_SetBuf(100);
    s->Port_SetBaud(115200);
    s->Set_RcrdData(true, dir_.file("never.bin").c_str());
    EXPECT_TRUE(Probe::pendingLengths(*s).empty());
    EXPECT_FALSE(Probe::writeEventSet(*s));
    EXPECT_EQ(Probe::readChunk(*s), 2048u);
    EXPECT_TRUE(s->Port_Close());
    EXPECT_TRUE(CallbackRecorder::instance().status().empty());
}

// Forty one-byte commands fill the queue. A 600-byte request needs two commands, so it is dropped
// as a whole rather than partly queued, yet the writer is still signalled.
TEST_F(SessionTest, AFullQueueDropsARequestWholeYetSignals) {
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    ASSERT_FALSE(s->Port_Open(closedLoopbackParam()));  // half-open: no write thread
    for (int i = 0; i < 40; ++i) {
        const unsigned char b = static_cast<unsigned char>('a' + i % 26);
        s->Send_DataToPort(&b, 1);
    }
    ASSERT_EQ(Probe::pendingLengths(*s).size(), 40u);
    // The event is cleared first so that the check below shows the dropped request raised the
    // signal itself.
    Probe::clearWriteEvent(*s);
    const std::string request(600, 'x');  // two commands
    s->Send_DataToPort(bytesOf(request), 600);
    EXPECT_EQ(Probe::pendingLengths(*s).size(), 40u);
    EXPECT_TRUE(Probe::writeEventSet(*s));

    // A null pause still fits while there is room, and is dropped when there is none.
    s->Send_Null_For_Wait_Interval(0);
    // The queue is still full, so the zero-length pause is dropped as well, and the count stays at
    // 40.
    EXPECT_EQ(Probe::pendingLengths(*s).size(), 40u);
}

// 38 pending plus the three commands of 1100 bytes (512, 512, 76) makes 41, more than the 40 the
// queue holds, so none of the three is queued. 1024 bytes make two commands, and 38 + 2 fills the
// queue exactly.
TEST_F(SessionTest, ThirtyEightPendingAndAThreeCommandRequestQueuesNone) {
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    ASSERT_FALSE(s->Port_Open(closedLoopbackParam()));
    for (int i = 0; i < 38; ++i) {
        const unsigned char b = 'q';
        s->Send_DataToPort(&b, 1);
    }
    const std::string request(1100, 'r');  // 512 + 512 + 76
    s->Send_DataToPort(bytesOf(request), 1100);
    EXPECT_EQ(Probe::pendingLengths(*s).size(), 38u);
    s->Send_DataToPort(bytesOf(request), 1024);  // two commands fit exactly
    EXPECT_EQ(Probe::pendingLengths(*s).size(), 40u);
}

// 40 × 512 + 1 = 20481 bytes need 41 commands, so the request is refused even on an empty queue,
// though the event is still set. 20480 bytes fill all 40 slots exactly.
TEST_F(SessionTest, RawDataLargerThanTheWholeQueueIsDroppedWhole) {
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    const std::string tooMuch(40 * 512 + 1, 'z');
    s->Send_DataToPort(bytesOf(tooMuch), static_cast<unsigned>(tooMuch.size()));
    EXPECT_TRUE(Probe::pendingLengths(*s).empty());
    EXPECT_TRUE(Probe::writeEventSet(*s));
    const std::string fits(40 * 512, 'y');
    s->Send_DataToPort(bytesOf(fits), static_cast<unsigned>(fits.size()));
    EXPECT_EQ(Probe::pendingLengths(*s).size(), 40u);
}

// A 256-character replay path makes Port_Open fail before any protocol object exists. The receiver
// type can still be set afterwards.
TEST_F(SessionTest, OverlongReplayPathIsRefused) {
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    const std::string tooLong(256, 'p');
    EXPECT_FALSE(s->Port_Open(tooLong.c_str()));
    EXPECT_FALSE(Probe::hasFacade(*s));  // refused before anything was made
    EXPECT_TRUE(
        s->setReceiverType(Brevan2011::BVParse::GNSS_MNFCTR_OEM, Brevan2011::BVParse::MAINBD_NMEA));
}

namespace {

// A half-open session of the old protocol with the library's own protocol object: a facade
// that builds real commands, no write thread to take them.
class BatchTest : public SessionTest {
protected:
    // The library's own protocol object builds real commands. Port_Open on the closed loopback
    // fails, but it leaves the facade in place with no write thread, so built commands stay
    // pending where the tests can read them.
    void SetUp() override {
        SessionTest::SetUp();
        UseScriptedProtocol(false);
        s.reset(new EmGnss_Receiver(Brevan2011::BVParse::GNSS_MNFCTR_VELTA,
                                    Brevan2011::BVParse::MAINBD_NOVATEL));
        ASSERT_FALSE(s->Port_Open(closedLoopbackParam()));
        ASSERT_TRUE(Probe::hasFacade(*s));
    }
    // Empties the queue, then queues `pending` one-byte commands, so each case starts from an
    // exact known count.
    void fill(std::size_t pending) {
        Probe::clearPending(*s);
        for (std::size_t i = 0; i < pending; ++i) {
            const unsigned char b = static_cast<unsigned char>('0' + i % 10);
            s->Send_DataToPort(&b, 1);
        }
        ASSERT_EQ(Probe::pendingLengths(*s).size(), pending);
    }
    // Three old-protocol queries of one command each.
    void threeQueries() {
        s->Send_DeviceInfo();
        s->Send_Battery();
        s->Send_DeviceInfo();
    }
    // Records what the three queries build outside any batch, which is the reference for what a
    // batch must queue. The queue is cleared before and after, so the capture starts empty and
    // leaves nothing behind.
    std::vector<_STR_CMD> builtAlone() {
        Probe::clearPending(*s);
        threeQueries();
        std::vector<_STR_CMD> cmds = Probe::pending(*s);
        Probe::clearPending(*s);
        return cmds;
    }

    std::unique_ptr<EmGnss_Receiver> s;
};

using Batch = EmGnss_Receiver::BatchResult;

// Compares length, pause and payload. The payload compare stops at the size of the data array, so
// a length larger than the array cannot read past it.
bool sameBytes(const _STR_CMD& a, const _STR_CMD& b) {
    return a.length == b.length && a.pause == b.pause &&
           std::equal(a.data, a.data + std::min<unsigned>(a.length, sizeof a.data), b.data);
}

}  // namespace

TEST_F(BatchTest, ABatchIsQueuedWholeAfterWhatIsPendingOrNotAtAll) {
    const std::vector<_STR_CMD> alone = builtAlone();
    ASSERT_EQ(alone.size(), 3u);
    struct Case {
        std::size_t pending;
        Batch result;
    } cases[] = {
        {0, Batch::Queued}, {37, Batch::Queued}, {38, Batch::Refused}, {40, Batch::Refused}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        fill(c.pending);
        const std::vector<_STR_CMD> before = Probe::pending(*s);
        // The refusal count is read before the batch, so each case checks only its own change.
        const std::uint64_t refused = s->Refused_Requests();
        Probe::clearWriteEvent(*s);
        // The body runs inside the batch, so its commands are held back and nothing is pending or
        // signalled until Send_Batch returns.
        EXPECT_EQ(s->Send_Batch([&] {
            threeQueries();
            // Nothing reaches the queue until the batch ends.
            EXPECT_EQ(Probe::pendingLengths(*s).size(), c.pending);
            EXPECT_FALSE(Probe::writeEventSet(*s));
        }),
                  c.result);
        const std::vector<_STR_CMD> after = Probe::pending(*s);
        // The writer is signalled whether the batch was queued or refused.
        EXPECT_TRUE(Probe::writeEventSet(*s));
        if (c.result == Batch::Refused) {
            EXPECT_EQ(after.size(), before.size());
            EXPECT_EQ(s->Refused_Requests(), refused + 1);  // one refusal for the whole batch
            continue;
        }
        EXPECT_EQ(s->Refused_Requests(), refused);
        ASSERT_EQ(after.size(), c.pending + 3);
        for (std::size_t i = 0; i < c.pending; ++i) {
            EXPECT_TRUE(sameBytes(after[i], before[i])) << i;  // what was queued stays ahead
        }
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(sameBytes(after[c.pending + i], alone[i])) << i;
        }
    }
}

// An inner batch joins the outer one: it reports Queued while nothing is pending yet, and both
// commands are queued together when the outer batch ends.
TEST_F(BatchTest, ANestedBatchJoinsAndAnOversizedPartSpoilsTheWhole) {
    fill(0);
    EXPECT_EQ(s->Send_Batch([&] {
        s->Send_DeviceInfo();
        EXPECT_EQ(s->Send_Batch([&] { s->Send_Battery(); }), Batch::Queued);
        EXPECT_TRUE(Probe::pendingLengths(*s).empty());
    }),
              Batch::Queued);
    EXPECT_EQ(Probe::pendingLengths(*s).size(), 2u);

    fill(0);
    const std::uint64_t refused = s->Refused_Requests();
    // 20481 bytes need 41 commands, more than the whole queue, so this part spoils the batch. The
    // DeviceInfo command built before it is dropped too, and only one refusal is counted.
    const std::string tooMuch(40 * 512 + 1, 'z');
    EXPECT_EQ(s->Send_Batch([&] {
        s->Send_DeviceInfo();
        s->Send_DataToPort(bytesOf(tooMuch), static_cast<unsigned>(tooMuch.size()));
    }),
              Batch::Refused);
    EXPECT_TRUE(Probe::pendingLengths(*s).empty());
    EXPECT_EQ(s->Refused_Requests(), refused + 1);

    // After a batch the operations queue on their own again.
    s->Send_Battery();
    EXPECT_EQ(Probe::pendingLengths(*s).size(), 1u);
}

// A batch that builds nothing is neither queued nor refused, whether the queue has room or not.
TEST_F(BatchTest, ABatchThatBuildsNothingSaysSoAndCountsNoRefusal) {
    // Zero and forty pending cover an empty queue and a full one. A batch that builds nothing
    // returns Empty in both, even when the queue has no room.
    for (const std::size_t pending : {std::size_t{0}, std::size_t{40}}) {
        SCOPED_TRACE(pending);
        fill(pending);
        const std::uint64_t refused = s->Refused_Requests();
        int ran = 0;
        EXPECT_EQ(s->Send_Batch([&] {
            ++ran;
            (void)s->Get_Radio_Power();  // a getter builds no command
        }),
                  Batch::Empty);
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(Probe::pendingLengths(*s).size(), pending);
        EXPECT_EQ(s->Refused_Requests(), refused);
    }
}

// The session was never opened. Send_Batch still runs the body once, reports Closed, queues
// nothing and counts no refusal.
TEST_F(SessionTest, ABatchOnAClosedSessionSaysSo) {
    std::unique_ptr<EmGnss_Receiver> s(newSession());
    int ran = 0;
    EXPECT_EQ(s->Send_Batch([&] {
        ++ran;
        s->Send_Battery();
    }),
              EmGnss_Receiver::BatchResult::Closed);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(Probe::pendingLengths(*s).empty());
    EXPECT_EQ(s->Refused_Requests(), 0u);
}
