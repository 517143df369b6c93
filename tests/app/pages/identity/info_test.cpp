// The information pages of both protocols on the frame, with answers from another thread.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>
#include <utility>

#include "page_fixture.h"

namespace varnok_test {
namespace {

using Varnok::DeviceManagerTestAccess;

// These are the flags passed with fire(2, …) for the old protocol's device record, battery answer
// and GPRS answer.
constexpr std::uint32_t kOldDeviceInfo = 0x80000000u;
constexpr std::uint32_t kOldBattery = 0x40000000u;
constexpr std::uint32_t kOldGprs = 0x1000000u;

// The record is zeroed first, so each copied text is terminated, except receiverId, which is
// filled to the end. Exactly 4 firmware bytes are copied, so the firmware string must have at
// least 4 characters.
void scriptDevice(FakeScript& script, const char* firmware) {
    const std::string fw = firmware;
    script.answer<void(DEVICE_STR&)>("GetInfo_DevcInfo", [fw](DEVICE_STR& d) {
        std::memset(&d, 0, sizeof d);
        std::memset(d.receiverId, 'S', sizeof d.receiverId);  // unterminated
        std::memcpy(d.model, "P8", 3);
        std::memcpy(d.text44, "2026-03-04", 11);
        std::memcpy(d.firmwareVersion, fw.data(), 4);
        std::memcpy(d.text92, "PN-1", 5);
    });
}

void scriptBattery(FakeScript& script, int grade) {
    script.answer<int()>("Get_Battery_Grd", [grade] { return grade; });
}

using InfoTest = PageTest;

// Grades 0–10 show tens of percent, 11 shows "Charging" and 12 shows "External power supply". Type
// 1 is answered through fire(4, 0x1) and shows its result in leBattery. Type 0 uses the old
// battery flag and lineEdit_Baterry.
TEST_F(InfoTest, BatteryTextsOnBothPages) {
    const struct {
        int grade;
        const char* text;
    } cases[] = {
        {0, "0%"}, {7, "70%"}, {10, "100%"}, {11, "Charging"}, {12, "External power supply"}};
    for (int type : {0, 1}) {
        harness->connectAs(type);
        Varnok::Widget* page = show("Info");
        ASSERT_NE(page, nullptr);
        for (const auto& c : cases) {
            // Each visit waits for a battery answer.
            goBack();
            page = show("Info");
            scriptBattery(harness->script(), c.grade);
            fire(type == 1 ? 4 : 2, type == 1 ? 0x1u : kOldBattery);
            EXPECT_EQ(child(page, type == 1 ? "leBattery" : "lineEdit_Baterry")->text(), c.text)
                << "type " << type << " grade " << c.grade;
        }
        harness->disconnect();
    }
}

// Types 0 and 2 both fill the old-protocol fields, but only type 0 shows the GPRS row, even though
// its text is set in both cases.
TEST_F(InfoTest, OldProtocolFieldsAndTheGprsRowOnlyForTypeZero) {
    for (int type : {0, 2}) {
        harness->connectAs(type);
        scriptDevice(harness->script(), "8.20");
        harness->script().answer<double()>("GetInfo_Gprs_Version", [] { return 1.5; });
        Varnok::Widget* page = show("Info");
        harness->clearCalls();
        key(page, "Get")->trigger();
        // Get stays disabled from the moment it is triggered until its answers arrive.
        EXPECT_FALSE(key(page, "Get")->isEnabled());
        fire(2, kOldDeviceInfo);
        fire(2, kOldGprs);
        // The 22 'S' characters show that the unterminated receiverId is read only within its
        // field.
        EXPECT_EQ(child(page, "lineEdit_SN")->text(), QString(22, 'S'));
        EXPECT_EQ(child(page, "lineEdit_style")->text(), "P8");
        EXPECT_EQ(child(page, "lineEdit_produceDate")->text(), "2026-03-04");
        EXPECT_EQ(child(page, "lineEdit_version")->text(), "8.20");
        EXPECT_EQ(child(page, "lineEdit_PN")->text(), "PN-1");
        // The version 1.5 is shown with two decimals.
        EXPECT_EQ(child(page, "lineEdit_GPRSVersion")->text(), "1.50");
        EXPECT_EQ(child(page, "lineEdit_GPRSVersion")->isVisibleTo(page), type == 0);
        EXPECT_EQ(child<QWidget>(page, "label_GPRSVersion")->isVisibleTo(page), type == 0);
        harness->disconnect();
    }
}

// The battery answer to a visit lands even after a completed "Get".
TEST_F(InfoTest, EachVisitWaitsForItsOwnBattery) {
    harness->connectAs(0);
    scriptDevice(harness->script(), "8.20");
    Varnok::Widget* page = show("Info");
    scriptBattery(harness->script(), 3);
    key(page, "Get")->trigger();
    fire(2, kOldDeviceInfo);
    fire(2, kOldGprs);
    fire(2, kOldBattery);
    // Get comes back only after the device record, the GPRS answer and the battery answer have all
    // arrived.
    EXPECT_TRUE(key(page, "Get")->isEnabled());
    goBack();
    harness->clearCalls();
    page = show("Info");
    // Showing the page again sends exactly one battery request, even though the earlier Get has
    // already finished.
    EXPECT_EQ(harness->callsStartingWith("Send_Battery"), Strings{"Send_Battery()"});
    scriptBattery(harness->script(), 9);
    fire(2, kOldBattery);
    EXPECT_EQ(child(page, "lineEdit_Baterry")->text(), "90%");
}

// The timers an object and the objects under it hold now, by owner and id.
using TimerList = std::vector<std::pair<QObject*, int>>;
// The root is put in front because findChildren returns only descendants. Every timer is looked up
// on the dispatcher of the root's thread.
TimerList timersUnder(QObject* root) {
    TimerList all;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(root->thread());
    QList<QObject*> objects = root->findChildren<QObject*>();
    objects.prepend(root);
    for (QObject* o : objects) {
        for (const auto& t : dispatcher->registeredTimers(o)) {
            all.emplace_back(o, t.timerId);
        }
    }
    return all;
}

// The timers in `after` that were not in `before`.
TimerList startedSince(const TimerList& before, const TimerList& after) {
    // This is a linear search for each timer. That is enough for the handful of timers a page
    // holds.
    TimerList started;
    for (const auto& t : after) {
        if (std::find(before.begin(), before.end(), t) == before.end()) {
            started.push_back(t);
        }
    }
    return started;
}

// Runs out those timers now, as the event loop does when their time comes.
void expire(const TimerList& timers) {
    for (const auto& [owner, id] : timers) {
        // sendEvent hands the timer event straight to its owner, without waiting for the event
        // loop. deliver() then runs whatever work that handler queued.
        QTimerEvent event(id);
        QCoreApplication::sendEvent(owner, &event);
    }
    ShellHarness::deliver();
}

// The time-out runs when the test says, not when the clock says: an answer from another thread
// is applied whenever the event loop gets to it, which under load can be after any time-out, so
// the test never races one against the other.
TEST_F(InfoTest, TimeOutWarnsOnlyWhenNothingCame) {
    harness->connectAs(0);
    Varnok::Widget* page = show("Info");
    Varnok::setUiScale(1000.0);  // 3,000 s: no time-out runs by itself
    scriptBattery(harness->script(), 5);

    TimerList before = timersUnder(page);
    key(page, "Get")->trigger();
    // The timers that appear when Get is triggered are that query's time-out.
    TimerList query = startedSince(before, timersUnder(page));
    ASSERT_FALSE(query.empty());
    fire(2, kOldBattery);
    ASSERT_EQ(child(page, "lineEdit_Baterry")->text(), "50%");
    EXPECT_FALSE(key(page, "Get")->isEnabled());  // the device record is still awaited
    // The battery answer came but the device record did not. Running the time-out now still
    // re-enables Get, and no warning is shown.
    expire(query);
    EXPECT_TRUE(key(page, "Get")->isEnabled());
    EXPECT_TRUE(messages().empty());

    before = timersUnder(page);
    // This time nothing is fired, so the time-out warns. The "50%" shown earlier is gone.
    key(page, "Get")->trigger();
    query = startedSince(before, timersUnder(page));
    ASSERT_FALSE(query.empty());
    expire(query);
    EXPECT_TRUE(key(page, "Get")->isEnabled());
    EXPECT_EQ(messages(), std::vector<QString>{"Failed to get parameters!"});
    EXPECT_TRUE(child(page, "lineEdit_Baterry")->text().isEmpty());
}

TEST_F(InfoTest, SatelliteChannelKeyFollowsTheFirmware) {
    for (const char* fw : {"8.21", "8.22"}) {
        harness->connectAs(0);
        scriptDevice(harness->script(), fw);
        Varnok::Widget* page = show("Info");
        key(page, "Get")->trigger();
        fire(2, kOldDeviceInfo);
        // Firmware 8.22 turns on satellite channel control, while 8.21 leaves it off.
        const bool on = std::string(fw) == "8.22";
        EXPECT_EQ(dm()->hasSatelliteChannelControl(), on) << fw;
        // Editors are enabled first, so that the L2C key's state depends only on the firmware.
        page->setEditorsEnabled(true);
        EXPECT_EQ(key(page, "L2C")->isEnabled(), on) << fw;
        if (on) {
            key(page, "L2C")->trigger();
            // Moving to the next page is queued, so it has to be delivered before the current page
            // is checked.
            ShellHarness::deliver();
            EXPECT_EQ(frame->currentPage(), frame->page("SatelliteChannelControl"));
        }
        harness->disconnect();
    }
}

TEST_F(InfoTest, ResetSendsOnceAndHoldsTheBackKeyForThirtySeconds) {
    harness->connectAs(0);
    Varnok::Widget* page = show("Info");
    harness->clearCalls();
    key(page, "Reset")->trigger();
    // One Reset sends exactly one request. Both the back key and Get stay held while the reset
    // wait lasts.
    EXPECT_EQ(harness->callsStartingWith("Send_Gnss_Reset"), Strings{"Send_Gnss_Reset()"});
    EXPECT_FALSE(frame->backAction()->isEnabled());
    EXPECT_FALSE(key(page, "Get")->isEnabled());
    ShellHarness::deliver();
    EXPECT_FALSE(frame->backAction()->isEnabled());  // 30 s at full scale
    Varnok::setUiScale(0.0);
    goBack();  // leaving ends the wait at once
    EXPECT_TRUE(key(page, "Reset")->isEnabled());
}

TEST_F(InfoTest, NewProtocolQueriesThreeTimesPerVisitAndLeavingStopsTheWait) {
    harness->connectAs(1);
    harness->clearCalls();
    harness->script().answer<void(QX_SYSTEM_HARDWARE_INFO_STRUCT&)>(
        "Get_System_Hardware_Info", [](QX_SYSTEM_HARDWARE_INFO_STRUCT& h) {
            std::memset(h.text1, 'N', sizeof h.text1);
            std::memcpy(h.text2, "ABC", 4);
        });
    Varnok::Widget* page = show("Info");
    const Strings sent = harness->calls();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "Send_Battery()"), 1);
    // Each visit sends one battery request and two Send_System_ queries, three in all.
    EXPECT_EQ(harness->callsStartingWith("Send_System_").size(), 2u);
    fire(4, 0x2u);
    // text1 is filled without a terminator and shows 24 characters. The model text does not come
    // from the hardware record.
    EXPECT_EQ(child(page, "leSN")->text(), QString(24, 'N'));
    EXPECT_EQ(child(page, "lePN")->text(), "ABC");
    EXPECT_EQ(child(page, "leModel")->text(), "Pocket GNSS");
    // Get waits for the queries that are still outstanding.
    EXPECT_FALSE(key(page, "Get")->isEnabled());
    goBack();
    EXPECT_TRUE(key(page, "Get")->isEnabled());
    // The predicate never holds, so this simply waits 50 ms. An empty message list afterwards
    // shows that leaving raised no warning.
    ShellHarness::waitFor([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace varnok_test
