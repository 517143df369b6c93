// Every new-protocol set a request sends waits for its response status, with nothing written
// for it; the connection's own set shows whether the receiver answers sets; a base position
// the receiver did not take is not what the next Set starts from.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device_test_support.h"

namespace varnok_test {
namespace {

using Varnok::DeviceManager;
using Varnok::RequestResult;
using Varnok::SetConfirmations;

std::vector<std::string> names(const std::vector<const char*>& items) {
    std::vector<std::string> out;
    for (const char* i : items) {
        out.emplace_back(i ? i : "?");
    }
    return out;
}

class SetWatch : public DeviceFixture {
protected:
    // The receiver's response status to a set, with the command id of the set's frame.
    void answerStatus(std::uint32_t id, int status) {
        fake.script->answer<void(QX_RESPONSE_STATUS_ENUM&, unsigned int&)>(
            "Get_Cmd_Setting_Response", [id, status](QX_RESPONSE_STATUS_ENUM& s, unsigned int& i) {
                s = static_cast<QX_RESPONSE_STATUS_ENUM>(status);
                i = id;
            });
        fireFromThread(fake.session(), 3, 0x80000000u);
        deliver();
    }
    void answerList() {
        fake.script->answer<void(BASE_POS_LIST_STRUCT&)>(
            "Get_Gnss_Base_Position_list", [](BASE_POS_LIST_STRUCT& l) {
                l.value = 5.0;
                l.limit = 3;
                l.list.push_back(BASE_POS_ENTRY{0.5, 2.0, 0});
            });
        fireFromThread(fake.session(), 3, 0x80000u);
        deliver();
    }
    // What the last request's sets set, in the order they went out; none when none waits.
    std::vector<std::string> waiting() {
        const unsigned ticket = dm->lastSetTicket();
        return ticket == 0 ? std::vector<std::string>{} : names(dm->setOutcome(ticket).unanswered);
    }
};

// The Sets that once waited for nothing: the network login's six sets, the base distance and
// the base list's Add, Delete and Clear. Queries and actions wait for nothing.
TEST_F(SetWatch, EverySetARequestSendsWaitsForItsStatus) {
    ASSERT_TRUE(connectTcp(1));
    answerList();
    const unsigned short type = 1;
    const QX_IP_ADDRESS_STRUCT address{};
    const QX_CORS_DATA_SOURCE_STRUCT source{};
    const QX_ACCOUNT_STRUCT account{};
    const struct {
        const char* name;
        std::function<void()> send;
        std::vector<std::string> items;
    } rows[] = {
        {"network login",
         [&] { taken(dm->setNetLinkSettings(&type, &address, &source, &account, 1)); },
         {"data link mode", "server type", "server address", "mount point",
          "user name and password", "auto login"}},
        {"base distance",
         [&] { taken(dm->setBaseDistance(7.5, std::nullopt)); },
         {"base position list"}},
        {"base list add",
         [&] { taken(dm->addBasePosition(0.25, 1.0, 3.0)); },
         {"base position list"}},
        {"base list delete", [&] { taken(dm->removeBasePosition(0)); }, {"base position list"}},
        {"base list clear", [&] { taken(dm->clearBasePositionList()); }, {"base position list"}},
        {"RTK Get", [&] { taken(dm->queryRtkSettings()); }, {}},
        {"radio switch", [&] { taken(dm->switchRadioPower(true)); }, {}},
        {"modem switch", [&] { taken(dm->sendModemPower(true)); }, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.send();
        EXPECT_EQ(waiting(), row.items);
    }
}

// A status is credited only to a set of its own command id.
TEST_F(SetWatch, AStatusOfAnotherIdConfirmsNothing) {
    ASSERT_TRUE(connectTcp(1));
    const unsigned char mask = 10;
    taken(Varnok::DeviceManagerTestAccess::request(
        *dm, [&](Varnok::ReceiverSession* s) { s->Send_Gnss_ElevMask(&mask); }));
    const unsigned ticket = dm->lastSetTicket();
    ASSERT_NE(ticket, 0u);
    dm->claimSet(ticket);
    answerStatus(0x0450, 1);
    EXPECT_EQ(dm->setOutcome(ticket).answered, 0u) << "the PDOP mask's status confirmed the "
                                                      "elevation mask";
    answerStatus(0x0451, 0);
    EXPECT_EQ(names(dm->setOutcome(ticket).refused), std::vector<std::string>{"elevation mask"});
}

// Over a serial link the connection's own set (the serial port direction) went out as the
// link opened: its status shows that the receiver answers sets, so a page's Set it leaves
// unanswered is told. Over TCP nothing went out before the page's Set.
TEST_F(SetWatch, TheConnectionsOwnSetShowsTheReceiverAnswersSets) {
    for (const bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "serial" : "TCP");
        dm->setDeviceType(1);
        if (serial) {
            ASSERT_TRUE(dm->connectDevice(0, 3, 115200, Varnok::SocketTarget{}));
        } else {
            ASSERT_TRUE(connectTcp(1));
        }
        EXPECT_FALSE(dm->answersSets());
        answerStatus(0x0108, 1);
        EXPECT_EQ(dm->answersSets(), serial);
        const unsigned char mask = 10;
        taken(Varnok::DeviceManagerTestAccess::request(
            *dm, [&](Varnok::ReceiverSession* s) { s->Send_Gnss_ElevMask(&mask); }));
        EXPECT_FALSE(dm->setOutcome(dm->lastSetTicket()).complete());
        EXPECT_TRUE(dm->closePort());
    }
}

class BaseSetCache : public SetWatch {
protected:
    void SetUp() override {
        SetWatch::SetUp();
        ASSERT_TRUE(connectTcp(1));
        fake.script->answer<void(const QX_GNSS_BASE_SET_STRUCT*)>(
            "Send_Gnss_Base_Position",
            [this](const QX_GNSS_BASE_SET_STRUCT* b) { sent.push_back(*b); });
        fake.script->answer<void(QX_GNSS_BASE_SET_STRUCT&)>(
            "Get_Gnss_Base_Position", [this](QX_GNSS_BASE_SET_STRUCT& r) { r = read; });
        fireFromThread(fake.session(), 3, NEW_GNSS_FLAG_BASE_SET);
        deliver();
    }
    std::optional<RequestResult> send(int mode, double lat = 0, double lon = 0, double height = 0) {
        const std::optional<RequestResult> r =
            dm->sendRtkSettings(mode, static_cast<QX_GNSS_DIFF_TYPE_ENUM>(6), std::nullopt, 10, 3,
                                lat, lon, height, {});
        if (dm->lastSetTicket() != 0) {
            dm->claimSet(dm->lastSetTicket());
        }
        return r;
    }
    // Every set of the RTK Set answered in order, the base position with its own status.
    void answerRtk(int baseStatus) {
        answerStatus(0x0452, baseStatus);
        answerStatus(0x0451, 1);
        answerStatus(0x0450, 1);
    }
    bool sentRead(std::size_t i) const {
        return i < sent.size() && sent[i].lat == read.lat && sent[i].lon == read.lon &&
               sent[i].height == read.height;
    }

    const QX_GNSS_BASE_SET_STRUCT read{2, 0.9730, 0.6566, 151.25};
    std::vector<QX_GNSS_BASE_SET_STRUCT> sent;
};

// A Manual Base position the receiver refused, then an Auto Base Set without Get: the
// reported coordinates go back, not the refused ones.
TEST_F(BaseSetCache, ARefusedBasePositionIsNotSentAgain) {
    taken(send(3, 0.5, 0.25, 10.0));
    answerRtk(0);
    taken(send(2));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sentRead(1)) << "the refused coordinates went out again: " << sent[1].lat;
}

// The same when a receiver known to answer sets left the base position unanswered.
TEST_F(BaseSetCache, AnUnconfirmedBasePositionIsNotSentAgain) {
    taken(send(2));
    answerRtk(1);
    taken(send(3, 0.5, 0.25, 10.0));
    taken(send(2));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sentRead(2));
}

// Taken, or from a receiver that never answers sets, the typed position is the one kept.
TEST_F(BaseSetCache, ATakenBasePositionIsKept) {
    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "taken" : "never answered");
        // A new connection: whether the receiver answers sets is learnt anew.
        EXPECT_TRUE(dm->closePort());
        ASSERT_TRUE(connectTcp(1));
        fireFromThread(fake.session(), 3, NEW_GNSS_FLAG_BASE_SET);
        deliver();
        sent.clear();
        taken(send(3, 0.5, 0.25, 10.0));
        if (answers) {
            answerRtk(1);
        }
        taken(send(2));
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent.back().lat, 0.5);
        EXPECT_EQ(sent.back().mode, 2);
    }
}

}  // namespace
}  // namespace varnok_test
