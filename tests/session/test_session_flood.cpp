// Numbered messages through a whole session in a flood, over loopback TCP and a
// pseudo-terminal: every one reaches the data callback once and in order, across reads, parse
// passes and a ring that fills.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "BVComm/PortPaths.h"
#include "FakeTcpPeer.h"
#include "PtyPair.h"
#include "SessionFixture.h"

using namespace varnok_test;

namespace {

class SessionFlood : public SessionTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(SessionFlood, NumberedMessagesArriveAllOnceInOrder) {
    const bool tcp = GetParam();
    constexpr std::uint32_t kCount = 100000;
    std::string stream;
    for (std::uint32_t n = 1; n <= kCount; ++n) {
        stream += scriptedRecord(n);
    }
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        CallbackRecorder::instance().reset();
        FakeTcpPeer peer;
        PtyPair pty;
        ASSERT_TRUE(peer.ok());
        ASSERT_TRUE(pty.ok());
        std::unique_ptr<EmGnss_Receiver> s(newSession());
        if (tcp) {
            ASSERT_TRUE(s->Port_Open(peer.param()));
            ASSERT_TRUE(peer.waitConnected(5000));
        } else {
            Brevan2011::BVComm::SetComPortPath(22, pty.slavePath());
            Brevan2011::BVComm::PARAM_COM p;
            p.port = 22;
            ASSERT_TRUE(s->Port_Open(p));
        }
        // In large writes, as fast as the line takes them; stops at the first write that
        // fails or once the wait below gave up, so a stalled session fails the test instead of
        // hanging it.
        std::atomic<bool> abort{false};
        std::atomic<std::size_t> sentBytes{0};
        std::thread sender([&] {
            for (std::size_t at = 0; at < stream.size() && !abort.load(); at += 60000) {
                const std::string part = stream.substr(at, 60000);
                if (!(tcp ? peer.send(part) : pty.writeMaster(part, 30000, &abort))) {
                    return;
                }
                sentBytes += part.size();
            }
        });
        const bool all = CallbackRecorder::instance().waitData(kCount, 60000);
        abort = true;
        const bool closed = s->Port_Close();  // ends a TCP send the session no longer takes
        sender.join();
        const auto data = CallbackRecorder::instance().data();
        EXPECT_TRUE(all) << data.size() << " of " << kCount << " messages came; "
                         << sentBytes.load() << " of " << stream.size() << " bytes sent";
        std::string first;
        for (std::size_t i = 0; i < data.size() && first.empty(); ++i) {
            if (data[i].flags != i + 1) {
                first = "message " + std::to_string(i) + " carried " +
                        std::to_string(data[i].flags) + ", expected " + std::to_string(i + 1);
            }
        }
        EXPECT_EQ(first, "");
        EXPECT_EQ(data.size(), kCount);
        EXPECT_TRUE(closed);
    }
}

INSTANTIATE_TEST_SUITE_P(PtyAndTcp, SessionFlood, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Tcp" : "Pty");
                         });
