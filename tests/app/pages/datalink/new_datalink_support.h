/*
 * Test helpers for the data link page tests. NewReceiver stores the fake session's answer for one
 * Get_ call and then fires that item's change bit from another thread, so any read the bit sets
 * off finds the value already scripted. The free functions write the capability XML and load one
 * module type into the RadioConfig singleton, then undo that after each test. They also run timers
 * by hand: the page's object timers by id through a timer event, and its child QTimers named
 * "pageTick" by restarting them or by sending them their own event.
 */
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QAbstractEventDispatcher>
#include <QTimer>
#include <QTimerEvent>

#include <cstring>
#include <string>
#include <vector>

#include "device_manager.h"
#include "radio_config.h"
#include "register_pages.h"
#include "shell_harness.h"
#include "timer_scale.h"
#include "widget.h"

namespace varnok_test {

// What a new-protocol receiver's answers put in the device manager, scripted on the fake
// session and fired from another thread as the session would.
class NewReceiver {
public:
    // Keeps a reference, so the harness must outlive the receiver; the fixture declares h before
    // rx for this reason.
    explicit NewReceiver(ShellHarness& h) : h_(h) {}

    void mode(int m) {
        // The answer is stored before fire so that the read the fired bit sets off already has it.
        // The lambda captures m by value, so the caller's variable is not needed once mode
        // returns.
        h_.script().answer<void(QX_DATALINK_MODE_ENUM&)>(
            "Get_DataLink_Mode", [m](QX_DATALINK_MODE_ENUM& r) { r = QX_DATALINK_MODE_ENUM(m); });
        fire(0x20000u);
    }
    void powerStatus(int s) {
        h_.script().answer<void(QX_RADIO_POWER_STATUS_ENUM&)>(
            "Get_Radio_Power_Status",
            [s](QX_RADIO_POWER_STATUS_ENUM& r) { r = QX_RADIO_POWER_STATUS_ENUM(s); });
        fire(0x100u);
    }
    void protocol(int p) {
        h_.script().answer<void(QX_RADIO_PROTOCOL_ENUM&)>(
            "Get_Radio_Protocol",
            [p](QX_RADIO_PROTOCOL_ENUM& r) { r = QX_RADIO_PROTOCOL_ENUM(p); });
        fire(0x10u);
    }
    void frequency(float mhz) {
        h_.script().answer<float()>("Get_Radio_Frequency", [mhz] { return mhz; });
        fire(0x1u);
    }
    void power(unsigned int code) {
        h_.script().answer<unsigned int()>("Get_Radio_Power_V2", [code] { return code; });
        fire(0x2u);
    }
    void airBaud(unsigned int baud) {
        h_.script().answer<unsigned int()>("Get_Radio_Air_Baud", [baud] { return baud; });
        fire(0x8u);
    }
    void stepper(unsigned int code) {
        h_.script().answer<unsigned int()>("Get_Radio_Stepper", [code] { return code; });
        fire(0x4u);
    }
    void fec(unsigned char on) {
        h_.script().answer<unsigned char()>("Get_Radio_FEC", [on] { return on; });
        fire(NEW_LINK_FLAG_RADIO_FEC);
    }
    void sensitivity(unsigned char code) {
        h_.script().answer<unsigned char()>("Get_Radio_Sensitivity", [code] { return code; });
        fire(NEW_LINK_FLAG_RADIO_SENSITIVITY);
    }
    void autoPower(unsigned char on) {
        h_.script().answer<unsigned char()>("Get_Radio_Auto_Power_On", [on] { return on; });
        fire(NEW_LINK_FLAG_RADIO_AUTO_POWER);
    }
    // The struct is copied into the lambda, so the caller's callsign may go out of scope before
    // the page reads it.
    void callsign(const QX_RADIO_CALLSIGN_STRUCT& c) {
        h_.script().answer<void(QX_RADIO_CALLSIGN_STRUCT&)>(
            "Get_Radio_Callsign", [c](QX_RADIO_CALLSIGN_STRUCT& r) { r = c; });
        fire(0x800000u);
    }
    void serverType(int t) {
        h_.script().answer<void(QX_NETLINK_SERVER_TYPE_ENUM&)>(
            "Get_NetLink_Server_Type",
            [t](QX_NETLINK_SERVER_TYPE_ENUM& r) { r = QX_NETLINK_SERVER_TYPE_ENUM(t); });
        fire(0x800u);
    }
    void address(const QX_IP_ADDRESS_STRUCT& a) {
        h_.script().answer<void(QX_IP_ADDRESS_STRUCT&)>("Get_NetLink_Address",
                                                        [a](QX_IP_ADDRESS_STRUCT& r) { r = a; });
        fire(0x400u);
    }
    void source(const QX_CORS_DATA_SOURCE_STRUCT& s) {
        h_.script().answer<void(QX_CORS_DATA_SOURCE_STRUCT&)>(
            "Get_NetLink_Data_Source", [s](QX_CORS_DATA_SOURCE_STRUCT& r) { r = s; });
        fire(0x8000u);
    }
    void account(const QX_ACCOUNT_STRUCT& a) {
        h_.script().answer<void(QX_ACCOUNT_STRUCT&)>("Get_NetLink_Account",
                                                     [a](QX_ACCOUNT_STRUCT& r) { r = a; });
        fire(0x10000u);
    }
    void autoOpen(unsigned char on) {
        h_.script().answer<unsigned char()>("Get_NetLink_Auto_Open", [on] { return on; });
        fire(0x4000u);
    }
    // Posts the bit from the harness's other thread, then calls deliver so the page's reaction is
    // in place before fire returns and the test's next check runs.
    void fire(std::uint32_t bit) {
        h_.fireFromThread(6, bit);
        h_.deliver();
    }

private:
    // Not owned.
    ShellHarness& h_;
};

// Radio capability files: module 5 spans the three bands and can set everything (its FEC on
// by default), module 1 has nothing to choose, module 3 has one spacing.
inline std::string newRadioConfigText() {
    // Each <size> equals the number of entries in its array, and the <ID> values are not in order
    // (5, 1, 3, 2, 6). In the entry with applyall 0, the particular rates depend on protocol and
    // stepper together. For example, protocol 1 at stepper 125 lists only 4800, so a read rate of
    // 9600 has no item there; protocol 1 at stepper 250 lists 9600 and 19200.
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<radioconfig>
    <radios type="array">
        <size>5</size>
        <a1>
            <ID>5</ID>
            <name>Full</name>
            <minfreq>410</minfreq>
            <maxfreq>470</maxfreq>
            <power type="array"><size>2</size><a1><value>10</value></a1><a2><value>20</value></a2></power>
            <protocol type="array"><size>3</size>
                <a1><ID>1</ID><name>a</name></a1>
                <a2><ID>3</ID><name>b</name></a2>
                <a3><ID>4</ID><name>c</name></a3>
            </protocol>
            <stepper type="array"><size>2</size><a1><value>125</value></a1><a2><value>250</value></a2></stepper>
            <baudrate type="group">
                <applyall>1</applyall>
                <universal type="array"><size>2</size><a1><value>9600</value></a1><a2><value>19200</value></a2></universal>
            </baudrate>
            <sensitivity type="group"><supported>2</supported><value>1</value></sensitivity>
            <FEC type="group"><supported>2</supported><on>1</on></FEC>
            <COS type="group"><supported>2</supported><on>0</on></COS>
        </a1>
        <a2>
            <ID>1</ID>
            <name>Bare</name>
            <minfreq>450</minfreq>
            <maxfreq>470</maxfreq>
        </a2>
        <a3>
            <ID>3</ID>
            <name>OneSpacing</name>
            <minfreq>450</minfreq>
            <maxfreq>470</maxfreq>
            <protocol type="array"><size>2</size>
                <a1><ID>1</ID><name>a</name></a1>
                <a2><ID>2</ID><name>b</name></a2>
            </protocol>
            <stepper type="array"><size>1</size><a1><value>125</value></a1></stepper>
        </a3>
        <a4>
            <ID>2</ID>
            <name>RatesByProtocol</name>
            <minfreq>410</minfreq>
            <maxfreq>430</maxfreq>
            <protocol type="array"><size>2</size>
                <a1><ID>1</ID><name>a</name></a1>
                <a2><ID>2</ID><name>b</name></a2>
            </protocol>
            <stepper type="array"><size>2</size><a1><value>125</value></a1><a2><value>250</value></a2></stepper>
            <baudrate type="group">
                <applyall>0</applyall>
                <universal type="array"><size>2</size><a1><value>9600</value></a1><a2><value>19200</value></a2></universal>
                <particular type="array"><size>3</size>
                    <a1><protocol>1</protocol><stepper>125</stepper>
                        <bauds type="array"><size>1</size><a1><value>4800</value></a1></bauds></a1>
                    <a2><protocol>2</protocol><stepper>125</stepper>
                        <bauds type="array"><size>2</size><a1><value>2400</value></a1><a2><value>4800</value></a2></bauds></a2>
                    <a3><protocol>1</protocol><stepper>250</stepper>
                        <bauds type="array"><size>2</size><a1><value>9600</value></a1><a2><value>19200</value></a2></bauds></a3>
                </particular>
            </baudrate>
        </a4>
        <a5>
            <ID>6</ID>
            <name>Unnamed</name>
            <minfreq>450</minfreq>
            <maxfreq>470</maxfreq>
            <protocol type="array"><size>1</size><a1><ID>0</ID><name>z</name></a1></protocol>
            <stepper type="array"><size>1</size><a1><value>125</value></a1></stepper>
        </a5>
    </radios>
</radioconfig>
)";
}

// Loads a module type from the test capability file; false when the file was not written.
inline bool loadRadio(const ShellHarness& h, int type) {
    // The file is truncated on open, so every call rewrites the whole text. Any file an earlier
    // test left behind is replaced rather than appended to.
    const QString path = h.configsDir() + "/radioconfig.vnk";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    f.write(QByteArray::fromStdString(newRadioConfigText()));
    f.close();
    // Only a return of 0 from loadForType counts as loaded; any other code makes this false, the
    // same as a failed write.
    return RadioConfig::instance().loadForType(type, path.toStdString()) == 0;
}

// Clears the channel table of each of the three bands and the channel frequencies, then asks for
// type 0 from a path that does not exist. The next test therefore gets neither this test's
// channels nor the module file it wrote.
inline void resetRadio() {
    RadioConfig& r = RadioConfig::instance();
    for (int band = 0; band < 3; ++band) {
        r.setChannelTable({}, band);
    }
    r.setChannelFrequencies(nullptr, 0);
    r.clearReceived();
    r.loadForType(0, "/nonexistent/radioconfig.vnk");
}

// The timer of that id fires now, as the event loop would deliver it; no id, no event.
inline void fireTimer(QObject* target, int id) {
    // Timer ids start at 1, and queryTimerOf returns 0 when none is registered. Without this
    // check, that 0 would be sent as a bogus timer event.
    if (id < 1) {
        return;
    }
    // sendEvent runs the target's handler at once, before this returns. The timer stays
    // registered, so a repeating timer still fires later on its own.
    QTimerEvent e(id);
    QCoreApplication::sendEvent(target, &e);
}

// The query time-out the page base runs on the page (its one object timer); 0 when none.
inline int queryTimerOf(QObject* page) {
    // Lists only object timers started on page itself; its child QTimers are separate objects and
    // are not in this list. When several timers are registered, the first listed is taken.
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(page);
    return timers.isEmpty() ? 0 : timers.first().timerId;
}

// The page's pauses and polls on the timer scale run out now.
inline void firePageTicks(QObject* page) {
    // findChildren searches recursively here, unlike fireTick. start(0) makes each running tick
    // due on the next pass of the event loop, which processEvents then runs. It also leaves the
    // tick's interval at 0, so fireTick can no longer find it by its period. Ticks that are not
    // running stay stopped.
    for (QTimer* t : page->findChildren<QTimer*>(QStringLiteral("pageTick"))) {
        if (t->isActive()) {
            t->start(0);
        }
    }
    QCoreApplication::processEvents();
}

// The page's own timers (the base's query wait), fired now as the event loop would.
inline void fireOwnTimers(QObject* target) {
    // Asks the dispatcher of the target's own thread and fires every registered timer in the order
    // that dispatcher lists them.
    const auto timers =
        QAbstractEventDispatcher::instance(target->thread())->registeredTimers(target);
    for (const auto& t : timers) {
        fireTimer(target, t.timerId);
    }
}

// The page's running tick (a poll or a pause) of that period, fired now; false when none runs.
inline bool fireTick(QObject* page, int ms) {
    // Only direct children are searched. The period is compared after uiMs, so it must be given in
    // the same unscaled milliseconds the page uses. Only the first match fires. A single-shot
    // QTimer stops itself on that event before emitting timeout, so afterwards it no longer counts
    // as running.
    for (QTimer* t :
         page->findChildren<QTimer*>(QStringLiteral("pageTick"), Qt::FindDirectChildrenOnly)) {
        if (t->isActive() && t->interval() == Varnok::uiMs(ms)) {
            fireTimer(t, t->timerId());
            return true;
        }
    }
    return false;
}

// Returns the first action whose text matches exactly, or nullptr if none does. Callers that call
// trigger on the result straight away rely on the name being present.
inline QAction* actionNamed(Varnok::Widget* page, const QString& text) {
    for (QAction* a : page->actions()) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

}  // namespace varnok_test
