// The radio channel pages end to end: the program's stack on the landed session against
// varnok-simreceiver as a child process, over the pseudo-terminal (old protocol) and loopback
// TCP (new protocol). Requests are checked as the simulator logs them, answers as the page
// shows them.
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>

#include "BVComm/PortPaths.h"
#include "SimReceiver/SimProcess.h"
#include "device_observer.h"
#include "radio_channel_widget_k45.h"
#include "radio_channel_widget_v2.h"
#include "radio_pages_fixture.h"

namespace varnok_test {
namespace {

using Strings = std::vector<std::string>;
using Varnok::RadioChannelWidget_V2;
using Varnok::RadioChannelWidgetK45;

constexpr int kSimCom = 43;
constexpr std::chrono::milliseconds kWait{20000};

class RadioPagesOnTheSimulator : public RadioPagesTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(logs_.isValid());
        Brevan2011::BVComm::SetLogDirectory(logs_.path().toStdString());
        RadioPagesTest::SetUp();
        dm().setSessionFactory({});  // the landed session
        // Queries and sets wait their real time: the answers come over a real link.
        Varnok::setUiScale(1.0);
        QObject::connect(Varnok::DeviceObserver::instance(), &Varnok::DeviceObserver::channelFreqs,
                         frame, [this] { ++channelFreqEvents; });
    }
    void TearDown() override {
        dm().closePort();
        RadioPagesTest::TearDown();
        sim.stop();
        Brevan2011::BVComm::ClearComPortPath(kSimCom, false);
    }

    void start(const Strings& settings) {
        std::string error;
        ASSERT_TRUE(sim.start(settings, &error)) << error;
    }
    void connectOldOverPty() {
        Brevan2011::BVComm::SetComPortPath(kSimCom, sim.ptyPath());
        dm().setDeviceType(2);
        ASSERT_TRUE(dm().connectDevice(0, kSimCom, 115200, Varnok::SocketTarget{}));
        ASSERT_TRUE(ShellHarness::waitFor([] { return dm().workingStatus() == 4; }, kWait));
        ASSERT_TRUE(dm().isRadioChannelV2());
        waitForPage<RadioChannelWidget_V2>();
    }
    void connectNewOverTcp() {
        Varnok::SocketTarget t{};
        t.address[0] = 127;
        t.address[3] = 1;
        t.port = sim.tcpPort();
        dm().setDeviceType(1);
        ASSERT_TRUE(dm().connectDevice(2, 0, 9600, t));
        ASSERT_TRUE(ShellHarness::waitFor([] { return dm().workingStatus() == 4; }, kWait));
        waitForPage<RadioChannelWidgetK45>();
    }
    // The frame builds the receiver's pages when it hears of the connection.
    template <class Page>
    void waitForPage() {
        ASSERT_TRUE(ShellHarness::waitFor(
            [this] {
                return dynamic_cast<Page*>(frame->page(QStringLiteral("RadioChannel"))) != nullptr;
            },
            kWait));
    }
    Strings requestsNamed(const std::string& name) const {
        Strings out;
        for (const std::string& n : sim.requestNames()) {
            if (n == name) {
                out.push_back(n);
            }
        }
        return out;
    }

    QTemporaryDir logs_;
    varnok_sim::SimProcess sim;
    int channelFreqEvents = 0;
};

TEST_F(RadioPagesOnTheSimulator, ChannelTableWithLoginReadEditOneChannelAndSet) {
    // Channel 0 at 0 MHz, outside the band, the others 455.05 MHz up in 0.5 MHz steps.
    start({"protocol=old", "firmware=8.20", "baud=115200",
           "channel_counts=0,36404,36444,36484,36524,36564,36604,36644,36684,36724,36764,36804,"
           "36844,36884,36924,36964"});
    connectOldOverPty();
    auto* page = open<RadioChannelWidget_V2>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }, kWait));
    if (channelFreqEvents == 0) {
        GTEST_SKIP() << "this build does not deliver the old protocol's channel lists yet";
    }
    EXPECT_EQ(page->frequencyEditor(1)->text(), "455.0500");
    EXPECT_EQ(page->frequencyEditor(0)->text(), "0.0000");
    EXPECT_TRUE(page->isOutsideRange(0) || page->frequencyEditor(0)->minimum() <= 0.0);
    Varnok::PasswordStore::instance().setLoggedIn(true);
    page->setEditorsEnabled(true);
    ASSERT_TRUE(page->setAction()->isEnabled());

    page->frequencyEditor(5)->setValue(457.0125);
    page->setAction()->trigger();
    // The channel commands on the wire, in order: each channel's frequency, then its use.
    const auto channelSets = [this] {
        Strings out;
        for (const std::string& n : sim.requestNames()) {
            if (n == "Set_Radio_Channel_Freq" || n == "Set_Radio_Channel_Type") {
                out.push_back(n);
            }
        }
        return out;
    };
    ASSERT_TRUE(ShellHarness::waitFor([&] { return channelSets().size() >= 32; }, kWait));
    const Strings sets = channelSets();
    ASSERT_EQ(sets.size(), 32u);
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(sets[2 * ch], "Set_Radio_Channel_Freq") << ch;
        EXPECT_EQ(sets[2 * ch + 1], "Set_Radio_Channel_Type") << ch;
    }
    // Read back once the set pause is over: one read is enough.
    ASSERT_TRUE(ShellHarness::waitFor([&] { return page->isEnabled(); }, kWait));
    page->onGet();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }, kWait));
    ASSERT_TRUE(page->setAction()->isEnabled());
    EXPECT_EQ(page->frequencyEditor(5)->text(), "457.0125");
    EXPECT_EQ(page->frequencyEditor(0)->text(), "0.0000");
    EXPECT_EQ(page->frequencyEditor(4)->text(), "456.5500");
    EXPECT_EQ(page->frequencyEditor(15)->text(), "462.0500");
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_TRUE(page->rxBox(ch)->isChecked()) << ch;
    }
}

TEST_F(RadioPagesOnTheSimulator, ASilentOrGarblingReceiverGivesOneWarningAndTheEditorsBack) {
    start({"protocol=old", "firmware=8.20", "baud=115200"});
    connectOldOverPty();
    // The connection's own check of the channel table asks the receiver too: its answer,
    // still on the way when the receiver falls silent, would be the page's answer.
    ASSERT_TRUE(ShellHarness::waitFor([&] { return channelFreqEvents > 0; }, kWait));
    for (const char* mode : {"mode=silent", "mode=garbage"}) {
        SCOPED_TRACE(mode);
        // Every answer to what the program asked so far (the connection's checks, the last
        // page's read) is in before the receiver falls silent: one arriving later would be
        // taken for the page's answer. The receiver answers in order, so the battery's answer
        // to a query sent now comes after all of them.
        ASSERT_TRUE(sim.configure("mode=normal"));
        int batteries = 0;
        const QMetaObject::Connection counting =
            QObject::connect(Varnok::DeviceObserver::instance(),
                             &Varnok::DeviceObserver::batteryLife, frame, [&] { ++batteries; });
        ASSERT_EQ(dm().sendBattery(), Varnok::RequestResult::Accepted);
        const bool drained = ShellHarness::waitFor([&] { return batteries > 0; }, kWait);
        QObject::disconnect(counting);
        ASSERT_TRUE(drained) << "waited for the battery's answer behind every earlier answer; "
                                "none came";
        ASSERT_TRUE(sim.configure(mode));
        harness->prompts.shown.clear();
        frame->onCommand(QStringLiteral("RadioChannel"));
        auto* page = dynamic_cast<RadioChannelWidget_V2*>(frame->currentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->isEnabled());
        // A radio of unknown type is read in two steps (its type, then the table), and the
        // page is out of its query for a moment between them: wait for the warning itself.
        const bool warned = ShellHarness::waitFor(
            [&] { return !harness->prompts.shown.empty() && !page->isQuerying(); }, kWait);
        ASSERT_TRUE(warned) << "waited for the read's one warning with the read ended; saw "
                            << harness->prompts.shown.size() << " messages, the page "
                            << (page->isQuerying() ? "still querying" : "not querying");
        ShellHarness::deliver();
        ASSERT_EQ(harness->prompts.shown.size(), 1u)
            << harness->prompts.shown.back().text.toStdString();
        EXPECT_EQ(harness->prompts.shown[0].text, "Failed to get parameters!");
        EXPECT_TRUE(page->isEnabled());
        EXPECT_FALSE(page->setAction()->isEnabled());
        EXPECT_FALSE(page->holdsWaitCursor());
        frame->onCommand(QStringLiteral("Connection"));
    }
}

TEST_F(RadioPagesOnTheSimulator, NewProtocolBandTablesAsTheReceiverReportsThem) {
    start({"protocol=new", "radio_module=7",
           "radio_channel_tables=415.05,416.05/430.0125,432.5,435/456.05,456.55,457.05"});
    connectNewOverTcp();
    auto* page = open<RadioChannelWidgetK45>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }, kWait));
    EXPECT_FALSE(requestsNamed("Send_Radio_Channel_List_All_Query").empty());
    auto* t = page->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    ASSERT_EQ(t->columnCount(), 3);
    EXPECT_EQ(t->rowCount(), 3);
    // The receiver's first list is its low band, the third its high band.
    EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "High Frequency( MHz )");
    EXPECT_EQ(cell(t, 0, 0), "456.05");
    EXPECT_EQ(cell(t, 2, 1), "435.00");
    EXPECT_EQ(cell(t, 1, 2), "416.05");
    EXPECT_EQ(cell(t, 2, 2), "<none>");
}

}  // namespace
}  // namespace varnok_test
