// The hub: each event code emits exactly its signal, with its argument read at emission.
#include <map>

#include "device_answers.h"
#include "device_test_support.h"

namespace varnok_test {
namespace {

using Varnok::DeviceManagerTestAccess;
using Varnok::DeviceObserver;

class Hub : public DeviceFixture {};

// Sweeps every code from -1 to 80, one step past each end of the table, so the edges are tested
// too. Each listed code must record exactly its one signal, and every other code must record
// nothing. The nine silent codes are -1, 0, 3, 24, 25, 26, 38, 66 and 80, which leaves the 73
// rows.
TEST_F(Hub, EveryCodeFromZeroToEightyEmitsExactlyItsSignal) {
    // The stores are set to distinct non-default values before the sweep. Each argument in the
    // expected strings then shows that the value was read from the store when the signal went out.
    auto& cache = DeviceManagerTestAccess::cache(*dm);
    cache.batteryGrade = 6;
    cache.staticFileLength = 4096;
    // 0x305 is 773, which is why the response row expects deviceResponse(773,2).
    cache.responseCommandId = 0x305;
    cache.responseStatus = 2;
    cache.fileRecordAutoOpen = 1;
    cache.pdopMask = 9;
    cache.wifiAutoOpen = true;
    cache.modemAutoPower = true;
    cache.modemAutoDial = false;
    cache.radioModuleType = 5;
    cache.radioAutoPower = true;
    // The working status and the failure text go through their own setters rather than the cache;
    // the failure text comes back as the argument of code 79.
    DeviceManagerTestAccess::setWorkingStatus(*dm, 3);
    dm->reportFailure("Disk full");

    // Codes 27 and 28 share one signal and differ only in its bool argument, true for 27 and false
    // for 28.
    const std::map<int, std::string> expected = {
        {1, "batteryLife(6)"},
        {2, "workingStatus(3)"},
        {4, "deviceInfo()"},
        {5, "staticPointInfo()"},
        {6, "gprsVersion()"},
        {7, "wirelessParamters()"},
        {8, "wirelessStatus()"},
        {9, "wirelessError()"},
        {10, "loginMode()"},
        {11, "corsInfo()"},
        {12, "sourceTable()"},
        {13, "radioProtocol()"},
        {14, "radioFreq()"},
        {15, "radioPower()"},
        {16, "radioInfo()"},
        {17, "radioFreqRange()"},
        {18, "radioBaudrate()"},
        {19, "radioSensitive()"},
        {20, "radioFreqStep()"},
        {21, "radioFEC()"},
        {22, "radioCallsign()"},
        {23, "elevMask()"},
        {27, "oemTypeChanged(true)"},
        {28, "oemTypeChanged(false)"},
        {29, "deviceClosed()"},
        {30, "connectionFailed()"},
        {31, "staticFileDir()"},
        {32, "staticFileData()"},
        {33, "staticFileLength(4096)"},
        {34, "position()"},
        {35, "deviceResponse(773,2)"},
        {36, "firmwareInfo()"},
        {37, "hardwareInfo()"},
        {39, "fileRecordStatus()"},
        {40, "fileRecordAutoOpen(true)"},
        {41, "fileRecordParam()"},
        {42, "diffType()"},
        {43, "basePos()"},
        {44, "pdopMask(9)"},
        {45, "wifiMode()"},
        {46, "wifiParams()"},
        {47, "wifiStatus()"},
        {48, "wifiAutoPower(true)"},
        {49, "dialParams()"},
        {50, "modemPowerStatus()"},
        {51, "modemAutoPower(true)"},
        {52, "modemDialStatus()"},
        {53, "modemAutoDial(false)"},
        {54, "modemBandMode()"},
        {55, "radioType(5)"},
        {56, "radioAutoPower(true)"},
        {57, "radioPowerStatus()"},
        {58, "radioChannelList()"},
        {59, "radioChannelListAll()"},
        {60, "serverType()"},
        {61, "serverAddress()"},
        {62, "serverDataSource()"},
        {63, "serverAccount()"},
        {64, "dataLinkMode()"},
        {65, "comBaud()"},
        {67, "ioConfigs()"},
        {68, "basePosList()"},
        {69, "basePosDifference()"},
        {70, "channelTypes()"},
        {71, "channelFreqs()"},
        {72, "nmeaConfigs()"},
        {73, "wifiShare()"},
        {74, "wifiAutoShare()"},
        {75, "modemWorkMode()"},
        {76, "csdStatus()"},
        {77, "csdParams()"},
        {78, "linkLost()"},
        {79, "requestFailed(Disk full)"},
    };
    // 73 of the 82 codes swept have a row, so a row added or dropped by mistake shows up in this
    // count first.
    EXPECT_EQ(expected.size(), 73u);
    for (int code = -1; code <= 80; ++code) {
        SCOPED_TRACE(code);
        // Cleared for every code so each check sees only what that one notifyEvent call emitted.
        hub->clear();
        // notifyEvent is called on the observer singleton directly, without going through the
        // manager, so this checks the hub's own code table.
        DeviceObserver::instance()->notifyEvent(code);
        auto it = expected.find(code);
        if (it == expected.end()) {
            EXPECT_TRUE(hub->events().empty());
        } else {
            EXPECT_EQ(hub->events(), std::vector<std::string>{it->second});
        }
    }
}

// announce both stores the code and emits. An unknown code such as 66 is still stored as eventCode
// but emits nothing. Only batteryLife is recorded here, with 0 because this test leaves the
// battery grade untouched. announceCurrentEvent replays the stored code, so 29 yields deviceClosed
// twice.
TEST_F(Hub, AnnounceStoresTheCodeAndAnnounceCurrentEventRepeatsIt) {
    dm->announce(1);
    dm->announce(66);
    EXPECT_EQ(dm->eventCode(), 66);
    EXPECT_EQ(hub->events(), std::vector<std::string>{"batteryLife(0)"});
    dm->announce(29);
    dm->announceCurrentEvent();
    EXPECT_EQ(hub->named("deviceClosed").size(), 2u);
}

TEST_F(Hub, TheHubDeclaresTheSignalsNoCodeEmits) {
    // Reads the signals through Qt's meta-object, so a signal counts even when no code emits it.
    const QMetaObject* mo = DeviceObserver::instance()->metaObject();
    for (const char* s :
         {"radioType()", "serverStatus()", "initRadioChannelList()", "radioType(int)"}) {
        EXPECT_GE(mo->indexOfSignal(s), 0) << s;
    }
    int count = 0;
    // Starting at methodOffset skips the methods declared by base classes, so the total of 90
    // counts only the observer's own signals.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        count += mo->method(i).methodType() == QMetaMethod::Signal ? 1 : 0;
    }
    EXPECT_EQ(count, 90);
}

// A code emits only its own signal: the value signals beside them come from the answers that
// stored the values (value_route_test), never from a hub row reading a store back.
TEST_F(Hub, NoCodeSendsAValue) {
    // Non-zero values in stores that several codes report on. A row that read one of them back
    // into a value signal would make values() non-empty.
    auto& cache = DeviceManagerTestAccess::cache(*dm);
    cache.loginMode = 1;
    cache.elevMask = 15;
    cache.radioFrequency = 455.5;
    cache.radioPower = 5;
    // Unlike the first sweep, this one goes through announce on the manager and checks the value
    // recorder rather than the event recorder.
    for (int code = 0; code <= 80; ++code) {
        SCOPED_TRACE(code);
        hub->clear();
        dm->announce(code);
        EXPECT_TRUE(hub->values().empty());
    }
}

// An answer row that names an event the hub has no signal for would be announced in silence.
TEST_F(Hub, EveryEventTheAnswerRowsNameEmitsOneSignal) {
    using Varnok::HubEvent;
    // Gathers every event named by the answer tables of the seven message categories, plus both
    // connection rows. Each one is then announced through the manager.
    std::vector<HubEvent> events;
    for (int category : {MSG_GNSS_DATA, MSG_OLD_REPLY, MSG_NEW_CLASS_3, MSG_NEW_CLASS_4,
                         MSG_NEW_CLASS_5, MSG_NEW_CLASS_6, MSG_OLD_REPLY_EX}) {
        const Varnok::AnswerTable* table = Varnok::DeviceAnswers::table(category);
        ASSERT_NE(table, nullptr) << category;
        for (std::size_t i = 0; i < table->count; ++i) {
            // A row with a zero bit is reported too, by its category and row index.
            EXPECT_NE(table->rows[i].bit, 0u) << category << " row " << i;
            events.push_back(table->rows[i].event);
        }
    }
    for (bool changed : {true, false}) {
        // connectionRow gives one row for a changed connection and one for an unchanged
        // connection; the events of both are checked.
        events.push_back(Varnok::DeviceAnswers::connectionRow(changed).event);
    }
    for (HubEvent e : events) {
        SCOPED_TRACE(Varnok::toCode(e));
        hub->clear();
        dm->announce(e);
        // announce also takes the enum form, and the code it stores must equal toCode of that
        // event.
        EXPECT_EQ(dm->eventCode(), Varnok::toCode(e));
        // HubEvent::None is the only event allowed to emit nothing; every other event must emit
        // exactly one signal.
        EXPECT_EQ(hub->events().size(), e == HubEvent::None ? 0u : 1u);
    }
}

// A page: counts the hub's signals in its slots.
class Listener : public QObject {
    Q_OBJECT
public:
    // Number of onBattery calls; the queued test expects 1 after the first delivery and 2 after
    // the second.
    int battery = 0;
    int closed = 0;
    // Id of the thread that last ran onBattery, compared with the test thread's id.
    Qt::HANDLE thread = nullptr;
public slots:
    void onBattery(int) {
        ++battery;
        thread = QThread::currentThreadId();
    }
    void onClosed() { ++closed; }
};

// Both deviceClosed connections are accepted, so connecting the same pair twice is not refused. A
// signature the observer does not declare returns false. After disconnectSignal, deviceClosed
// reaches the page through neither connection, while batteryLife still does.
TEST_F(Hub, QueuedConnectionsRunInTheReceiversThreadAndDisconnectCutsOneSignal) {
    Listener page;
    DeviceObserver* o = DeviceObserver::instance();
    ASSERT_TRUE(Varnok::connectQueued(o, &page, SIGNAL(batteryLife(int)), SLOT(onBattery(int))));
    ASSERT_TRUE(Varnok::connectQueued(o, &page, SIGNAL(deviceClosed()), SLOT(onClosed())));
    ASSERT_TRUE(Varnok::connectQueued(o, &page, SIGNAL(deviceClosed()), SLOT(onClosed())));
    EXPECT_FALSE(Varnok::connectQueued(o, &page, SIGNAL(noSuchSignal()), SLOT(onClosed())));
    // No slot runs inside announce; the queued call waits until deliver() runs.
    dm->announce(1);
    EXPECT_EQ(page.battery, 0);  // queued, not direct
    deliver();
    EXPECT_EQ(page.battery, 1);
    // The page belongs to the test thread, so the queued slot must run there.
    EXPECT_EQ(page.thread, QThread::currentThreadId());

    // Cuts both deviceClosed connections to the page at once: closed stays 0 after code 29.
    EXPECT_TRUE(Varnok::disconnectSignal(o, SIGNAL(deviceClosed()), &page));
    dm->announce(29);
    dm->announce(1);
    deliver();
    EXPECT_EQ(page.closed, 0);
    // Battery went from 1 to 2, so disconnecting one signal leaves the page's other connection in
    // place.
    EXPECT_EQ(page.battery, 2);
}

}  // namespace
}  // namespace varnok_test

#include "device_observer_test.moc"
