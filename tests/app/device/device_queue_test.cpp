// The command queue seen from the device manager, on the landed session over loopback TCP:
// what the user asks for on the way out reaches the wire before the port closes.
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <string>

#include "BVComm/PortPaths.h"
#include "FakeTcpPeer.h"
#include "SimReceiver/SimProcess.h"
#include "device_test_support.h"

namespace varnok_test {
namespace {

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class QueueOverTcp : public DeviceFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(logs_.isValid());
        Brevan2011::BVComm::SetLogDirectory(logs_.path().toStdString());
        DeviceFixture::SetUp();
        dm->setSessionFactory({});  // the landed session
        ASSERT_TRUE(peer.ok());
        Varnok::SocketTarget target{};
        target.address[0] = 127;
        target.address[3] = 1;
        target.port = peer.port();
        dm->setManufacturer(2);
        dm->setDeviceType(0);  // the old protocol, whose commands pause 100-200 ms each
        ASSERT_TRUE(dm->connectDevice(2, 0, 9600, target));
        ASSERT_TRUE(peer.waitConnected(5000));
    }
    void TearDown() override {
        dm->closePort();
        DeviceFixture::TearDown();
    }

    QTemporaryDir logs_;
    FakeTcpPeer peer;
};

class PowerOffOnExit : public QueueOverTcp, public ::testing::WithParamInterface<int> {};

TEST_P(PowerOffOnExit, ReachesTheWireBeforeTheClose) {
    const int ahead = GetParam();
    for (int i = 0; i < ahead; ++i) {
        taken(dm->send200Data(true));  // "RG,B200", 100 ms each
    }
    EXPECT_TRUE(dm->powerOffReceiver());
    EXPECT_TRUE(dm->closePort());
    // What was written before the close arrives, however late the peer reads it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string wire = peer.received();
    while (wire.find("$$SG") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        peer.waitReceived(wire.size() + 1, 50);
        wire = peer.received();
    }
    ASSERT_NE(wire.find("$$SG"), std::string::npos) << ahead << " ahead, " << wire.size();
    // Everything queued ahead went out first.
    EXPECT_GE(countOf(wire.substr(0, wire.find("$$SG")), "$$RG"), static_cast<std::size_t>(ahead));
}

INSTANTIATE_TEST_SUITE_P(Ahead, PowerOffOnExit, ::testing::Values(0, 10, 39));

class QueueOnTheSimulator : public DeviceFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(logs_.isValid());
        Brevan2011::BVComm::SetLogDirectory(logs_.path().toStdString());
        DeviceFixture::SetUp();
        dm->setSessionFactory({});  // the landed session
    }
    void TearDown() override {
        dm->closePort();
        DeviceFixture::TearDown();
    }
    void connectOld(const std::vector<std::string>& settings) {
        std::string error;
        ASSERT_TRUE(sim.start(settings, &error)) << error;
        Varnok::SocketTarget target{};
        target.address[0] = 127;
        target.address[3] = 1;
        target.port = sim.tcpPort();
        dm->setManufacturer(2);
        dm->setDeviceType(0);
        ASSERT_TRUE(dm->connectDevice(2, 0, 9600, target));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dm->workingStatus() == 4; }, 15000));
    }
    std::size_t requestsNamed(const std::string& prefix) const {
        std::size_t n = 0;
        for (const std::string& name : sim.requestNames()) {
            n += name.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    QTemporaryDir logs_;
    varnok_sim::SimProcess sim;
};

// The keep-alive renews while a long set drains at 200 ms a command: at most one renewal waits
// in the queue, so the page's read-back right after the set is taken whole (none of it
// refused) and its channel lists go out.
TEST_F(QueueOnTheSimulator, AGetAfterA32CommandSetGoesOut) {
    connectOld({"protocol=old", "firmware=8.20"});
    for (int ch = 0; ch < 16; ++ch) {
        taken(dm->setRadioChannelFreq(ch, 455.05 + 0.5 * ch, static_cast<Channel_Space>(0)));
        taken(dm->setRadioChannelType(ch, static_cast<Rdo_Channel_Type>(0)));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsNamed("Set_Radio_Channel_") >= 32; }, 30000));
    const std::size_t before = sim.requestNames().size();
    const std::uint64_t refusedBefore = dm->refusedRequests();
    taken(  // A read-back of seven requests: the channel lists and what the info pages ask.
        dm->queryRadioChannelList(true, true));
    taken(dm->sendBattery());
    taken(dm->queryDeviceInfo());
    taken(dm->queryStaticPoint());
    taken(dm->queryNmeaOutputConfigs());
    EXPECT_EQ(dm->refusedRequests(), refusedBefore) << "the read-back was refused";
    const auto askedSince = [&](const std::string& name) {
        const std::vector<std::string> names = sim.requestNames();
        return std::count(names.begin() + static_cast<long>(std::min(before, names.size())),
                          names.end(), name);
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return askedSince("Query_Radio_ChannelList_Freq") == 1 &&
                   askedSince("Query_Radio_ChannelList_Type") == 1;
        },
        5000))
        << [&] {
               std::string out;
               const std::vector<std::string> names = sim.requestNames();
               for (std::size_t i = before; i < names.size(); ++i) {
                   out += names[i] + " ";
               }
               return out;
           }();
}

// A Set that the full queue cannot take whole is refused whole: the caller learns it, and none
// of its seven commands reaches the receiver, also once the queue has drained.
TEST_F(QueueOnTheSimulator, ASetRefusedByAFullQueuePutsNothingOnTheWire) {
    connectOld({"protocol=old", "firmware=8.20"});
    const std::size_t settingsBefore = requestsNamed("Set_DevcInfo");
    // Fill the queue (200 ms a command) until it refuses a one-command request.
    std::size_t filled = 0;
    while (filled < 200 && dm->setRadioChannelFreq(static_cast<int>(filled % 16), 455.05,
                                                   static_cast<Channel_Space>(0)) ==
                               Varnok::RequestResult::Accepted) {
        ++filled;
    }
    ASSERT_LT(filled, 200u);
    EXPECT_EQ(dm->setRtkSettings(1, 0, 1, 1, 10, GNSS_FRQ_1), Varnok::RequestResult::QueueFull);
    // Everything taken goes out; a request made after it follows it onto the wire.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return requestsNamed("Set_Radio_Channel_") >= filled; }, 30000));
    const std::size_t batteries = requestsNamed("Send_Battery");
    ASSERT_EQ(dm->sendBattery(), Varnok::RequestResult::Accepted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsNamed("Send_Battery") > batteries; }, 10000));
    EXPECT_EQ(requestsNamed("Set_DevcInfo"), settingsBefore);
}

// Each request says what became of it: taken by the session, or no session to take it.
TEST_F(QueueOnTheSimulator, ARequestWithoutAnOpenSessionSaysSo) {
    connectOld({"protocol=old", "firmware=8.20"});
    EXPECT_EQ(dm->sendBattery(), Varnok::RequestResult::Accepted);
    EXPECT_EQ(dm->setRtkSettings(1, 0, 1, 1, 10, GNSS_FRQ_1), Varnok::RequestResult::Accepted);
    ASSERT_TRUE(dm->closePort());
    EXPECT_EQ(dm->sendBattery(), Varnok::RequestResult::NoSession);
    EXPECT_EQ(dm->setRtkSettings(1, 0, 1, 1, 10, GNSS_FRQ_1), Varnok::RequestResult::NoSession);
}

}  // namespace
}  // namespace varnok_test
