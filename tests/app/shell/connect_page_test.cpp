// The connection page offscreen over the recording fake session: the form per method and
// device, the attempts it starts, the inputs it refuses, how attempts end, and the station
// bookkeeping.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "BVComm/PortPaths.h"
#include "com_port_map.h"
#include "connect.h"
#include "connect_fixtures.h"
#include "connect_page_fixture.h"
#include "connecting_progress.h"
#include "connection_params_config.h"
#include "device_observer.h"
#include "device_test_support.h"
#include "logic_context.h"
#include "shell_harness.h"
#include "ui_connect.h"

namespace varnok_test {
namespace {

using Varnok::Connect;
using Varnok::DeviceManager;
using Varnok::DeviceObserver;

// The device combo starts with three entries in this order and selects the last one, "Survey RTK".
// Choosing the maker "TAMRU" shrinks the list to that one device and disables the combo, so the
// user cannot pick another. The port combo's first entry is labelled with a "COM" prefix.
TEST_F(ConnectPage, DeviceListsAndMakers) {
    QStringList names;
    for (int i = 0; i < ui->cbDeviceType->count(); ++i) {
        names << ui->cbDeviceType->itemText(i);
    }
    EXPECT_EQ(names, (QStringList{"Pocket GNSS", "P47 Series", "Survey RTK"}));
    EXPECT_EQ(ui->cbDeviceType->currentText(), QStringLiteral("Survey RTK"));
    EXPECT_TRUE(ui->cbDeviceType->isEnabled());
    choose(ui->comboBox_manufacture, QStringLiteral("TAMRU"));
    EXPECT_EQ(ui->cbDeviceType->count(), 1);
    EXPECT_EQ(ui->cbDeviceType->currentText(), QStringLiteral("Survey RTK"));
    EXPECT_FALSE(ui->cbDeviceType->isEnabled());
    EXPECT_EQ(ui->comboBox_port->itemText(0).left(3), QStringLiteral("COM"));
}

// For every device/method pair, the visible editor rows, listed by object name, must match
// exactly, and method() must report the method just chosen. For example, device 1 with method 2
// shows only the channel combo and its tool button.
TEST_F(ConnectPage, RowsFollowMethodAndDevice) {
    // Built-in lists offer "Server" to no listed device: a methods file gives it to device 1,
    // and a station device (3) for the station row.
    struct Case {
        int device;
        int method;
        QStringList rows;
    };
    const QString port = "comboBox_port";
    const Case cases[] = {
        {0, 0, {port, "comboBox_baud", "cbAuto"}},    {0, 1, {port, "listWidget"}},
        {0, 101, {port, "listWidget", "toolButton"}}, {1, 2, {"cbChannel", "toolButton"}},
        {1, 0, {port, "comboBox_baud", "cbAuto"}},    {1, 101, {port, "listWidget", "toolButton"}},
    };
    // The device is chosen before the method in each case, because the device decides which
    // methods can be chosen. The streamed "device/method" pair names the failing case.
    for (const Case& c : cases) {
        choose(ui->cbDeviceType, c.device);
        choose(ui->comboBox_connect, c.method);
        EXPECT_EQ(visibleRows(), c.rows) << c.device << "/" << c.method;
        EXPECT_EQ(page->method(), c.method);
    }
    // Device 1 offers WIFI; switching to device 0 keeps "Sys. BT" but drops WIFI for "Port".
    choose(ui->cbDeviceType, 1);
    // Method 101 survives the switch to device 0 because that device also offers it.
    choose(ui->comboBox_connect, 101);
    choose(ui->cbDeviceType, 0);
    EXPECT_EQ(page->method(), 101);
    // Device 0 has no method 2, so after the switch the page falls back to method 0.
    choose(ui->cbDeviceType, 1);
    choose(ui->comboBox_connect, 2);
    choose(ui->cbDeviceType, 0);
    EXPECT_EQ(page->method(), 0);
}

// Each case picks a device and method, adjusts the form, clears the recorded calls and presses
// Connect. The first recorded Port_Open call must start with the expected text, which shows how
// the form turns into an open request, for example COM3 at 38400 becoming "com 3, 38400".
TEST_F(ConnectPage, AttemptsReachTheSessionAsChosen) {
    struct Case {
        int device;
        int method;
        // Runs after device and method are chosen, so the rows it touches are the ones that method
        // shows.
        std::function<void()> setup;
        // This is only a prefix: the Bluetooth case checks nothing after "bt 3, ".
        std::string open;
    };
    const Case cases[] = {
        {1, 2, [this] { ui->cbChannel->setCurrentIndex(1); },
         "Port_Open(sock 192.168.200.1:1212 0)"},
        {0, 0,
         [this] {
             choose(ui->comboBox_port, 3);
             choose(ui->comboBox_baud, 38400);
             ui->cbAuto->setChecked(true);
         },
         "Port_Open(com 3, 38400)"},
        {0, 101, [this] { choose(ui->comboBox_port, 3); }, "Port_Open(bt 3, "},
    };
    for (const Case& c : cases) {
        choose(ui->cbDeviceType, c.device);
        choose(ui->comboBox_connect, c.method);
        c.setup();
        // Cleared just before the attempt so that front() is this attempt's first open, not an
        // earlier case's.
        h.clearCalls();
        cancelOncePortOpened();
        page->connectAction()->trigger();
        const auto opens = h.callsStartingWith("Port_Open");
        ASSERT_FALSE(opens.empty()) << c.method;
        // compare(0, n, prefix) == 0 is a starts-with test against the first Port_Open.
        EXPECT_EQ(opens.front().compare(0, c.open.size(), c.open), 0) << opens.front();
        // Closed between cases so each attempt starts from an unconnected manager.
        DeviceManager::instance()->closePort();
    }
}

TEST_F(ConnectPage, RefusedInputsStartNothing) {
    // "Server" comes from a methods file only; the IP and port editors are reached directly.
    struct Case {
        const char* ip;
        const char* port;
        const char* why;
    };
    const Case cases[] = {{"256.1.1.1", "2101", "IP: not an IP address."},
                          {"", "2101", "IP is empty."},
                          {"10.0.0.5", "", "Port: 1 to 65535."},
                          {"10.0.0.5", "0", "Port: 1 to 65535."},
                          {"10.0.0.5", "70000", "Port: 1 to 65535."},
                          {"1.2.3", "2101", "IP: not an IP address."}};
    for (const Case& c : cases) {
        ui->leIP->show();
        ui->lePort->show();
        ui->leIP->setText(QString::fromLatin1(c.ip));
        ui->lePort->setText(QString::fromLatin1(c.port));
        // Cleared per case so the size check counts only this attempt's prompts.
        h.prompts.shown.clear();
        page->connectAction()->trigger();
        ASSERT_EQ(h.prompts.shown.size(), 1u) << c.ip << ":" << c.port;
        EXPECT_EQ(h.prompts.shown[0].text,
                  QStringLiteral("Parameters invalid!\n") + QString::fromLatin1(c.why));
        EXPECT_EQ(h.prompts.shown[0].title, QStringLiteral("Error"));
    }
    // Checked once after all cases: no refused input reached the session, and the progress dialog
    // was never run.
    EXPECT_TRUE(h.callsStartingWith("Port_Open").empty());
    EXPECT_TRUE(h.prompts.dialogsRun.empty());
}

TEST_F(ConnectPage, FailedOpenClosesTheDialogThenSaysSo) {
    // Every Port_Open answers false, whatever its argument.
    h.script().answer<bool(const std::string&)>("Port_Open",
                                                [](const std::string&) { return false; });
    choose(ui->comboBox_connect, 0);
    portOnAPresentNode();
    ui->cbAuto->setChecked(false);
    answerAttempt();
    page->connectAction()->trigger();
    // One failure text and a kFailed result; the progress dialog ends hidden and inactive, not
    // left open behind the message.
    EXPECT_EQ(texts(), std::vector<std::string>{"Connection Failed!"});
    EXPECT_EQ(page->result(), Connect::kFailed);
    EXPECT_FALSE(page->progress()->isVisible());
    EXPECT_FALSE(page->progress()->isActive());
}

// The dialog's minute becomes 60 ms.
class SilentReceiver : public ConnectPage {
protected:
    double timerScale() const override { return 0.001; }
};

// Two attempts in a row both end in failure, close the port and leave the working status at 0. The
// second pass shows that a timed-out attempt leaves nothing behind that changes the next one.
TEST_F(SilentReceiver, TimesOutOnEveryAttempt) {
    choose(ui->comboBox_connect, 0);
    portOnAPresentNode();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Calls and prompts are reset per attempt, so each pass's Port_Close and message belong to
        // that attempt.
        h.clearCalls();
        h.prompts.shown.clear();
        answerAttempt();
        page->connectAction()->trigger();
        EXPECT_EQ(texts(), std::vector<std::string>{"Connection Failed!"}) << attempt;
        EXPECT_EQ(page->result(), Connect::kFailed);
        EXPECT_FALSE(h.callsStartingWith("Port_Close").empty());
        EXPECT_EQ(DeviceManager::instance()->workingStatus(), 0);
    }
}

// Device 1 over method 2 with channel 1 connects with working status 4. The frame then leaves the
// page, Break becomes enabled, Connect is disabled, and the saved parameters record method 2,
// "Pocket GNSS" and channel 1.
TEST_F(ConnectPage, ConnectedNewProtocolReceiverIsSavedAndTheMenuReturns) {
    choose(ui->cbDeviceType, 1);
    choose(ui->comboBox_connect, 2);
    ui->cbChannel->setCurrentIndex(1);
    // Precondition, so the later wait for a page change proves the frame actually moved.
    ASSERT_EQ(frame->currentPage(), page);
    answerAttempt(4, 0x2);
    page->connectAction()->trigger();
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 4);
    EXPECT_EQ(texts(), std::vector<std::string>{"Successfully connected"});
    // Polled rather than checked at once: the page switch happens after trigger() has returned.
    EXPECT_TRUE(ShellHarness::waitFor([this] { return frame->currentPage() != page; }));
    EXPECT_TRUE(page->breakAction()->isEnabled());
    EXPECT_FALSE(page->connectAction()->isEnabled());
    ConnectionParams saved;
    // Read back from the file the page writes, not from the page's memory.
    ConnectionParamsConfig(Varnok::LogicContext::connectionParamsPath()).load(saved);
    EXPECT_EQ(saved.type, 2);
    EXPECT_EQ(saved.devicetype, QStringLiteral("Pocket GNSS"));
    EXPECT_EQ(saved.channel, 1);

    // Break, then a failure of a later attempt is still reported.
    page->breakAction()->trigger();
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 0);
    EXPECT_TRUE(page->connectAction()->isEnabled());
    h.prompts.shown.clear();
    // The failure signal is queued with a zero-delay timer, so it fires inside the dialog's exec()
    // loop while the attempt is in progress.
    h.prompts.answerNextDialog([](QDialog* d) {
        QTimer::singleShot(0, [] { emit DeviceObserver::instance()->connectionFailed(); });
        return d->exec();
    });
    page->connectAction()->trigger();
    EXPECT_EQ(texts(), std::vector<std::string>{"Connection Failed!"});
}

// When connectAs(1) has left a live connection, pressing Connect first shows the "Disconnect
// Device" question. Once it is answered, the old port closes (Port_Close) and a new Port_Open
// follows.
TEST_F(ConnectPage, ConnectingWhileConnectedAsksFirst) {
    h.connectAs(1);
    choose(ui->comboBox_connect, 0);
    h.clearCalls();
    // The recording prompts answer Ok: the old connection closes, the new attempt starts.
    cancelOncePortOpened();
    page->connectAction()->trigger();
    ASSERT_FALSE(h.prompts.shown.empty());
    EXPECT_EQ(h.prompts.shown[0].title, QStringLiteral("Disconnect Device"));
    EXPECT_FALSE(h.callsStartingWith("Port_Close").empty());
    EXPECT_FALSE(h.callsStartingWith("Port_Open").empty());
}

TEST_F(ConnectPage, RememberStationTable) {
    auto store = Varnok::StaticStationsConfig::instance();
    store->save({{"BASE", "1111", "10.0.0.1", "2101"}});
    // A fresh page reads the list.
    Connect fresh(nullptr);
    Ui::Connect* f = fresh.form();
    f->leIP->setText("10.0.0.9");
    f->lePort->setText("2102");

    // With no station name, the receiver id passed in ("2222") becomes the manager's id and no
    // list entry is added. The later count of 2 is the seeded BASE entry plus ROVR.
    f->cbServer->setEditText("");
    EXPECT_TRUE(fresh.rememberStation("2222"));
    EXPECT_EQ(DeviceManager::instance()->receiverId(), QStringLiteral("2222"));

    // With a name, a new entry stores the passed id, but the manager's id becomes the station name
    // "ROVR".
    f->cbServer->setEditText("ROVR");
    EXPECT_TRUE(fresh.rememberStation("3333"));
    ASSERT_EQ(fresh.stations().size(), 2);
    EXPECT_EQ(fresh.stations()[1].receiverId, QStringLiteral("3333"));
    EXPECT_EQ(DeviceManager::instance()->receiverId(), QStringLiteral("ROVR"));

    // Choosing a stored name fills the editors from that station.
    f->cbServer->setEditText("BASE");
    EXPECT_EQ(f->leIP->text(), QStringLiteral("10.0.0.1"));  // the stored station is shown
    f->leIP->setText("10.0.0.9");
    // The edited IP overwrites the BASE entry in place.
    EXPECT_TRUE(fresh.rememberStation("1111"));  // same receiver: no question
    EXPECT_EQ(fresh.stations()[0].ip, QStringLiteral("10.0.0.9"));

    // Another receiver under a stored name: No keeps the list and closes the port.
    struct AnsweringPrompts : RecordingPrompts {
        // Returned only to Question prompts; every other prompt gets Ok.
        QMessageBox::StandardButton answer = QMessageBox::No;
        QMessageBox::StandardButton message(QWidget* p, Kind k, const QString& t, const QString& x,
                                            QMessageBox::StandardButtons b) override {
            RecordingPrompts::message(p, k, t, x, b);
            return k == Question ? answer : QMessageBox::Ok;
        }
    } no;
    // The global prompts are swapped for this local object and set back to the harness's prompts
    // further down.
    Varnok::Prompts::setInstance(&no);
    h.clearCalls();
    // BASE holds 1111 but the device is 9999, so the user is asked which to keep. The question
    // names the current device first and the wanted one second.
    EXPECT_FALSE(fresh.rememberStation("9999"));
    ASSERT_FALSE(no.shown.empty());
    EXPECT_EQ(no.shown[0].text,
              QStringLiteral("Current Device: 9999\r\nYou Want: 1111\r\nUse Current Device? "));
    EXPECT_EQ(fresh.stations()[0].receiverId, QStringLiteral("1111"));
    // Reloading from disk shows that the refusal wrote nothing to the file either.
    store->load();
    EXPECT_EQ(store->stations()[0].receiverId, QStringLiteral("1111"));
    // Yes replaces it.
    no.answer = QMessageBox::Yes;
    // After Yes, rememberStation returns true and the stored entry for BASE now holds 9999.
    EXPECT_TRUE(fresh.rememberStation("9999"));
    Varnok::Prompts::setInstance(&h.prompts);
    store->load();
    EXPECT_EQ(store->stations()[0].receiverId, QStringLiteral("9999"));
}

// deviceLabel adds "GNSS-" only when the name lacks it and appends the number in lowercase hex:
// 0x25b0a1c2d becomes "(25b0a1c2d)" and 0xA becomes "(a)". resultText gives fixed sentences for
// 1413 and 2404, a generic bind failure for 31, a bind failure with a group hint for 5, and an
// empty string for 2.
TEST_F(ConnectPage, DeviceLabels) {
    EXPECT_EQ(Connect::deviceLabel("1234", 0x25b0a1c2dULL),
              QStringLiteral("GNSS-1234 (25b0a1c2d)"));
    EXPECT_EQ(Connect::deviceLabel("GNSS-77", 0xA), QStringLiteral("GNSS-77 (a)"));
    EXPECT_EQ(Connect::resultText(1413), QStringLiteral("No matched port."));
    EXPECT_EQ(Connect::resultText(2404), QStringLiteral("Port is in use."));
    EXPECT_EQ(Connect::resultText(31), QStringLiteral("Error Code: 31\nFailed to bind device!"));
    // A refusal says which group the user lacks.
    EXPECT_EQ(Connect::resultText(5),
              QStringLiteral("Error Code: 5\nFailed to bind device!\nBluetooth is not allowed for "
                             "this user: add your user to the bluetooth group and log in again."));
    EXPECT_EQ(Connect::resultText(2), QString());
}

// Cancel on the "Disconnect Device" question ends the attempt as kRefused. No Port_ call is made,
// the working status stays 4 and no progress dialog runs.
TEST_F(ConnectPage, RefusingTheDisconnectKeepsTheConnection) {
    struct CancelPrompts : RecordingPrompts {
        QMessageBox::StandardButton message(QWidget* p, Kind k, const QString& t, const QString& x,
                                            QMessageBox::StandardButtons b) override {
            RecordingPrompts::message(p, k, t, x, b);
            return QMessageBox::Cancel;
        }
    } cancel;
    h.connectAs(1);
    choose(ui->comboBox_connect, 0);
    h.clearCalls();
    // Swapped only around the trigger, so the harness's prompts are back before any assertion can
    // end the test.
    Varnok::Prompts::setInstance(&cancel);
    page->connectAction()->trigger();
    Varnok::Prompts::setInstance(&h.prompts);
    ASSERT_EQ(cancel.shown.size(), 1u);
    EXPECT_EQ(cancel.shown[0].title, QStringLiteral("Disconnect Device"));
    EXPECT_EQ(page->result(), Connect::kRefused);
    EXPECT_TRUE(h.callsStartingWith("Port_").empty());
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 4);
    EXPECT_TRUE(cancel.dialogsRun.empty());
}

// Method 101 on the default device: the attempt opens a "bt" port without the disconnect question
// or any message. The user's cancel ends it as kRefused.
TEST_F(ConnectPage, SystemBluetoothSkipsThePromptAndTheClose) {
    choose(ui->comboBox_connect, 101);
    h.clearCalls();
    // Once the port is open the user cancels.
    h.prompts.answerNextDialog([](QDialog* d) {
        // The slot's context is the dialog, so the connection goes away when the dialog is
        // destroyed.
        QObject::connect(DeviceObserver::instance(), &DeviceObserver::workingStatus, d, [d](int s) {
            if (s == 2) {
                // Rejected from a queued call with d as context, so exec() ends after the status
                // handler has returned.
                QTimer::singleShot(0, d, [d] { d->reject(); });
            }
        });
        return d->exec();
    });
    page->connectAction()->trigger();
    const auto calls = h.callsStartingWith("Port_");
    ASSERT_FALSE(calls.empty());
    // rfind(prefix, 0) == 0 is a starts-with test: the first port call is a Bluetooth open.
    EXPECT_EQ(calls.front().rfind("Port_Open(bt ", 0), 0u) << calls.front();
    EXPECT_EQ(page->result(), Connect::kRefused);
    EXPECT_TRUE(h.prompts.shown.empty());
}

// Only "3=" and "5=" count, and the leading space before "5" is tolerated. The entries "x=", "0=",
// "256=", "7=" with no path, and "=/d" with no number are skipped, so the return is 2.
TEST(ComPortMap, EntriesAppliedOrSkipped) {
    using Brevan2011::BVComm::ComPortPath;
    EXPECT_EQ(Varnok::applyComPortMap(
                  QStringLiteral("3=/dev/ttyUSB0, 5=/dev/pts/4,x=/a,0=/b,256=/c,7=,=/d")),
              2);
    EXPECT_EQ(ComPortPath(3, false), "/dev/ttyUSB0");
    EXPECT_EQ(ComPortPath(5, false), "/dev/pts/4");
    EXPECT_EQ(Varnok::applyComPortMap(QString()), 0);
    // Clearing a mapping brings back the built-in path, which for COM3 is "/dev/ttyS2".
    Brevan2011::BVComm::ClearComPortPath(3, false);
    Brevan2011::BVComm::ClearComPortPath(5, false);
    EXPECT_EQ(ComPortPath(3, false), "/dev/ttyS2");
}

// Pages made after the stores were written: the methods file gives "Server" to the station
// device and to the new-protocol one.
class ConnectStores : public ConnectPage {
protected:
    // The base fixture is set up before the file is written.
    void SetUp() override {
        ConnectPage::SetUp();
        // Each entry is a device name, its device number and its methods as name/id pairs.
        writeConnectMethods(Varnok::LogicContext::connectMethodsPath(),
                            {{"Pocket GNSS", 1, {{"Port", 0}, {"WIFI", 2}, {"Server", 102}}},
                             {"D38K Series", 3, {{"Port", 0}, {"Server", 102}}},
                             {"Survey RTK", 0, {{"Port", 0}, {"Sys. BT", 101}}}});
    }
    // The parameters are saved before the page is built, so activate() restores them.
    std::unique_ptr<Connect> freshPage(const ConnectionParams& params) {
        ConnectionParamsConfig(Varnok::LogicContext::connectionParamsPath()).save(params);
        auto fresh = std::make_unique<Connect>(nullptr);
        fresh->activate();
        return fresh;
    }
};

TEST_F(ConnectStores, RestoresTheRememberedConnection) {
    struct Case {
        const char* deviceType;
        int type;
        int device;
        int method;
    };
    // "Foo" is no known device type, so the page falls back to device 0 with method 0. In every
    // case, port 4, baud 57600, the IP and the server port are restored whatever the device and
    // method are.
    const Case cases[] = {{"Pocket GNSS", 102, 1, 102},
                          {"Foo", 0, 0, 0},
                          {"Survey RTK", 7, 0, 101},  // unknown method: "Sys. BT"
                          {"D38K Series", 2, 3, 0}};  // no WIFI, no "Sys. BT": "Port"
    for (const Case& c : cases) {
        ConnectionParams p;
        p.devicetype = QString::fromLatin1(c.deviceType);
        p.type = c.type;
        p.port = 4;
        p.baud = 57600;
        p.ip = QStringLiteral("10.1.2.3");
        p.serverport = 2101;
        auto fresh = freshPage(p);
        Ui::Connect* f = fresh->form();
        EXPECT_EQ(f->cbDeviceType->currentData().toInt(), c.device) << c.deviceType;
        EXPECT_EQ(fresh->method(), c.method) << c.deviceType;
        EXPECT_EQ(fresh->comPort(), 4);
        EXPECT_EQ(f->comboBox_baud->currentData().toInt(), 57600);
        EXPECT_EQ(f->leIP->text(), QStringLiteral("10.1.2.3"));
        EXPECT_EQ(f->lePort->text(), QStringLiteral("2101"));
    }
}

// With device 3 on method 102, the station and IP rows show while the port and channel rows stay
// hidden. Three-character, comma-containing and "<"-leading names are each refused. An empty name
// gives a single socket open to the typed address.
TEST_F(ConnectStores, ServerRowsAttemptAndRefusedStations) {
    auto fresh = freshPage(ConnectionParams{});
    Ui::Connect* f = fresh->form();
    choose(f->cbDeviceType, 3);
    choose(f->comboBox_connect, 102);
    EXPECT_FALSE(f->cbServer->isHidden());
    EXPECT_FALSE(f->leIP->isHidden());
    EXPECT_TRUE(f->comboBox_port->isHidden());
    EXPECT_TRUE(f->cbChannel->isHidden());
    f->leIP->setText(QStringLiteral("10.0.0.5"));
    f->lePort->setText(QStringLiteral("2101"));
    for (const char* name : {"ABC", "AB,C", "<ABC"}) {
        f->cbServer->setEditText(QString::fromLatin1(name));
        // Re-entered each pass, since changing the station text can refill the editors from a
        // stored station, as RememberStationTable shows.
        f->leIP->setText(QStringLiteral("10.0.0.5"));
        f->lePort->setText(QStringLiteral("2101"));
        h.prompts.shown.clear();
        fresh->connectAction()->trigger();
        EXPECT_EQ(texts(), std::vector<std::string>{"Parameters invalid!\nStation: 4 characters, "
                                                    "without a comma or a leading \"<\"."})
            << name;
    }
    EXPECT_TRUE(h.callsStartingWith("Port_Open").empty());
    // An empty station name passes validation, unlike the three names above.
    f->cbServer->setEditText(QString());
    f->leIP->setText(QStringLiteral("10.0.0.5"));
    f->lePort->setText(QStringLiteral("2101"));
    cancelOncePortOpened();
    fresh->connectAction()->trigger();
    EXPECT_EQ(h.callsStartingWith("Port_Open"),
              std::vector<std::string>{"Port_Open(sock 10.0.0.5:2101 0)"});
}

TEST_F(ConnectStores, ShortChannelAddressIsRefused) {
    {
        // Written inside its own block, so the settings object is destroyed before freshPage()
        // builds the page that reads the file.
        JSettings s(Varnok::LogicContext::connectMethodsPath(), "connectmethods",
                    JSettings::kOpenFile);
        s.beginGroup("K45");
        s.beginWriteArray("channels", 1);
        s.setArrayIndex(0);
        // A two-part address, which the page must reject as a channel address.
        s.setStringValue("channel", "192.168");
        s.endArray();
        s.endGroup();
    }
    auto fresh = freshPage(ConnectionParams{});
    Ui::Connect* f = fresh->form();
    choose(f->cbDeviceType, 1);
    choose(f->comboBox_connect, 2);
    ASSERT_FALSE(f->cbChannel->isHidden());
    fresh->connectAction()->trigger();
    EXPECT_EQ(texts(), std::vector<std::string>{"Parameters invalid!\nChannel: its address in the "
                                                "connection methods is not an IP address."});
    EXPECT_TRUE(h.callsStartingWith("Port_Open").empty());
}

}  // namespace
}  // namespace varnok_test
