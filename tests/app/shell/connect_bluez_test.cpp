// The connection page's Bluetooth methods end to end: the page, the device manager and the
// landed session over the platform Bluetooth backend, against python3-dbusmock's BlueZ on a
// private system bus; the RFCOMM link is a socketpair relayed to varnok-simreceiver.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BVComm/Bluetooth.h"
#include "BVComm/PortPaths.h"
#include "BVComm/RfcommPort.h"
#include "MockBluez.h"
#include "SimReceiver/SimProcess.h"
#include "bt_bindings_config.h"
#include "connect.h"
#include "connect_steps.h"
#include "connect_fixtures.h"
#include "connecting_progress.h"
#include "connection_params_config.h"
#include "device_observer.h"
#include "landed_stack.h"
#include "link_relay.h"
#include "logic_context.h"
#include "menu_manager.h"
#include "shell_harness.h"
#include "silent_tcp_peer.h"
#include "ui_connect.h"
#include "worker_thread.h"

namespace varnok_test {
namespace {

using Varnok::Connect;
using Varnok::DeviceManager;

// Exercises the Connection page's Bluetooth connects against a scripted BlueZ and checks what the
// user is told, what DeviceManager ends in, which D-Bus methods ran and what was saved. SetUp
// starts the mock with one adapter and installs an RFCOMM connector that records the address asked
// for and either fails with `refuse` or hands back a link relayed to the simulator's TCP port.
// Each test seeds devices, pairings, saved bindings or scripted D-Bus method bodies, opens the
// page on a connect method, queues answers for the dialogs it expects in the order they come up,
// then triggers Connect. TearDown undoes the global hooks before the mock stops.
constexpr const char* kAdapter = "hci0";
constexpr const char* kReceiver = "00:02:5B:00:10:01";
// kReceiver's six bytes read as one hex number: 00:02:5B:00:10:01 gives 0x00025B001001, which the
// list shows as "25b001001", hex without leading zeros.
constexpr quint64 kReceiverAddress = 0x00025B001001ULL;
// The Serial Port Profile UUID; the system-Bluetooth list below keeps a paired device that offers
// it and drops a paired one that offers only another service.
constexpr const char* kSerialPortUuid = "00001101-0000-1000-8000-00805f9b34fb";

class ConnectBluez : public ::testing::Test {
protected:
    // Order matters: the log directory is set before anything logs, and the mock must be running
    // before the adapter is added; addAdapter returns the object path, empty on failure.
    void SetUp() override {
        ASSERT_TRUE(logs_.isValid());
        Brevan2011::BVComm::SetLogDirectory(logs_.path().toStdString());
        std::string error;
        ASSERT_TRUE(mock.start(&error)) << error;
        ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
        useLandedStack();
        // The connector captures this, so TearDown clears it before the fixture goes. Any nonzero
        // `refuse` is written to *error with -1 returned, as a failed connect would be; otherwise
        // the link goes to the simulator, which tests that expect a refusal never start.
        Brevan2011::BVComm::SetRfcommConnector([this](std::uint64_t address, int* error) {
            asked = address;
            if (refuse != 0) {
                *error = refuse;
                return -1;
            }
            return relay.connect(sim.tcpPort(), error);
        });
    }
    // The port is closed while the relay and mock still run; the connector and the Bluetooth
    // factory are reset so no lambda outlives this fixture; the mock stops last.
    void TearDown() override {
        DeviceManager::instance()->closePort();
        Brevan2011::BVComm::SetRfcommConnector({});
        Connect::setBluetoothFactory({});
        relay.cut();
        mock.stop();
    }
    void startSim(const std::vector<std::string>& settings) {
        std::string error;
        ASSERT_TRUE(sim.start(settings, &error)) << error;
    }
    // Builds a fresh frame, moves to the Connection page and picks the connect method by its item
    // data; activate() comes after both combos are set so the list is filled for that choice.
    // ASSERT inside a void helper only ends this helper, not the test.
    void openPage(int method) {
        frame = h.makeFrame();
        frame->onCommand(QStringLiteral("Connection"));
        page = qobject_cast<Connect*>(frame->page(QStringLiteral("Connection")));
        ASSERT_NE(page, nullptr);
        ui = page->form();
        const int i = ui->comboBox_connect->findData(method);
        ASSERT_GE(i, 0);
        ui->comboBox_connect->setCurrentIndex(i);
        // Port data 3 is what the first test later finds saved as the port.
        ui->comboBox_port->setCurrentIndex(ui->comboBox_port->findData(3));
        page->activate();
    }
    QStringList rows() const {
        QStringList out;
        // Row 0 is the list's head item (the search entry clicked in the first test, "Paired
        // receivers:" in the system-Bluetooth tests), so receivers start at row 1.
        for (int r = 1; r < ui->listWidget->count(); ++r) {
            out << ui->listWidget->item(r)->text();
        }
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        // Every message shown through the harness since the last clear, in order.
        for (const auto& s : h.prompts.shown) {
            out.push_back(s.text.toStdString());
        }
        return out;
    }
    // Presses Connect with the progress dialog running for real.
    std::vector<std::string> connect() {
        // Cleared first so the result holds only this attempt's messages; the queued answer
        // exec()s the progress dialog, so the attempt runs under its real event loop before
        // texts() is read.
        h.prompts.shown.clear();
        h.prompts.answerNextDialog([](QDialog* d) { return d->exec(); });
        page->connectAction()->trigger();
        return texts();
    }
    // False both when the property read fails (a device BlueZ does not know, such as one removed)
    // and when the device is known but unpaired.
    bool paired(const std::string& address) {
        bool on = false;
        return mock.getBool(MockBluez::devicePath(kAdapter, address), "org.bluez.Device1", "Paired",
                            &on) &&
               on;
    }

    ShellHarness h;
    QTemporaryDir logs_;
    MockBluez mock;
    varnok_sim::SimProcess sim;
    LinkRelay relay;
    // Atomic because the connector may run on a worker thread while the test reads it; 0 means no
    // link was asked for.
    std::atomic<std::uint64_t> asked{0};
    // The errno the connector reports; 0 lets the link through.
    int refuse = 0;
    Varnok::FatherWidget* frame = nullptr;
    Connect* page = nullptr;
    Ui::Connect* ui = nullptr;
};

TEST_F(ConnectBluez, SearchChooseConnectReachesTheReceiverAndIsRemembered) {
    startSim({"protocol=old", "serial=BT0042"});
    ASSERT_FALSE(mock.addDevice(kAdapter, kReceiver, "GNSS-1001").empty());
    ASSERT_FALSE(mock.addDevice(kAdapter, "11:22:33:44:55:66", "Phone").empty());
    // Bound before: it stays, behind the new choice.
    BtBindingsConfig(Varnok::LogicContext::btBindingsPath()).save({"0999"}, {0x999});
    openPage(1);
    EXPECT_EQ(rows(), QStringList{"GNSS-0999 (999)"});

    // The search, with its time run at once: what BlueZ knows is listed, receivers only.
    Varnok::setUiScale(0.0);
    ui->listWidget->setCurrentRow(0);
    // Clicking the head row starts the search.
    page->onItemClicked(ui->listWidget->item(0));
    // Done means the worker is idle, the head row's state role is back to 0 and a message came up;
    // the mock's log is printed if 20 seconds pass first.
    ASSERT_TRUE(ShellHarness::waitFor(
        [this] {
            return !page->worker()->isTaskRunning() &&
                   ui->listWidget->item(0)->data(Connect::kStateRole).toInt() == 0 &&
                   !h.prompts.shown.empty();
        },
        std::chrono::seconds(20)))
        << mock.log();
    Varnok::setUiScale(1.0);
    EXPECT_EQ(texts(), std::vector<std::string>{"No more devices around."});
    // The phone is filtered out, and the saved 0999 binding is not listed after the search, though
    // it stays in the saved file below.
    EXPECT_EQ(rows(), QStringList{"GNSS-1001 (25b001001)"});

    // Row 1 is the first receiver row, GNSS-1001.
    ui->listWidget->setCurrentRow(1);
    EXPECT_EQ(connect(), std::vector<std::string>{"Successfully connected"}) << mock.log();
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 4);
    EXPECT_EQ(DeviceManager::instance()->receiverId(), QStringLiteral("BT0042"));
    // The connector was handed the found device's address as a number, so the link went to that
    // receiver.
    EXPECT_EQ(asked.load(), kReceiverAddress) << "the Bluetooth kind opened COM3's receiver";
    EXPECT_TRUE(paired(kReceiver)) << "paired before it was connected";

    QStringList names;
    QList<quint64> addresses;
    BtBindingsConfig(Varnok::LogicContext::btBindingsPath()).load(names, addresses);
    // The new binding goes first and the old one keeps its place behind it.
    EXPECT_EQ(addresses, (QList<quint64>{kReceiverAddress, 0x999}));
    EXPECT_EQ(names, (QStringList{"1001", "0999"}));
    ConnectionParams saved;
    ConnectionParamsConfig(Varnok::LogicContext::connectionParamsPath()).load(saved);
    // Type and port match the method and port that openPage chose.
    EXPECT_EQ(saved.type, 1);
    EXPECT_EQ(saved.port, 3);
}

TEST_F(ConnectBluez, SystemBluetoothConnectsAPairedReceiver) {
    startSim({"protocol=new", "serial=SN2002"});
    const std::string device = mock.addDevice(kAdapter, "00:02:5B:00:20:02", "GNSS-2002");
    ASSERT_TRUE(mock.pairDevice(kAdapter, "00:02:5B:00:20:02"));
    ASSERT_TRUE(mock.setServices(device, {kSerialPortUuid}));
    // Known to BlueZ but never paired, so it must not be listed.
    ASSERT_FALSE(mock.addDevice(kAdapter, "00:02:5B:00:30:03", "GNSS-3003").empty());
    openPage(101);
    // Method and port are set again after the device type, so whatever the type change did to
    // those boxes, the connect still uses 101 and port 3.
    ui->cbDeviceType->setCurrentIndex(ui->cbDeviceType->findData(1));
    ui->comboBox_connect->setCurrentIndex(ui->comboBox_connect->findData(101));
    ui->comboBox_port->setCurrentIndex(ui->comboBox_port->findData(3));
    EXPECT_EQ(ui->listWidget->item(0)->text(), QStringLiteral("Paired receivers:"));
    EXPECT_EQ(rows(), QStringList{"GNSS-2002 (25b002002)"});
    EXPECT_EQ(connect(), std::vector<std::string>{"Successfully connected"}) << mock.log();
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 4);
    // 00:02:5B:00:20:02 read as one number.
    EXPECT_EQ(asked.load(), 0x00025B002002ULL);
    const std::vector<std::string> calls = mock.calls(device);
    // A receiver already paired is connected without another Pair call.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Pair"), 0) << "paired already";
}

TEST_F(ConnectBluez, APinRequestReachesThePromptAndARefusedLinkSaysSo) {
    const std::string device = mock.addDevice(kAdapter, kReceiver, "GNSS-1001");
    // BlueZ's pairing: ask the program's agent for the PIN and check it.
    ASSERT_TRUE(mock.addMethod(device, "org.bluez.Device1", "Pair", "", "",
                               MockBluez::pairAskingPin("0000")));
    // The saved binding lists the device as row 1 under method 1 without a search.
    BtBindingsConfig(Varnok::LogicContext::btBindingsPath()).save({"1001"}, {kReceiverAddress});
    openPage(1);
    ui->listWidget->setCurrentRow(1);
    // The connector returns -1 with ECONNREFUSED, so the simulator is never needed.
    refuse = ECONNREFUSED;
    // Holds the PIN prompt's first label; this local shadows the fixture's address counter.
    QString asked;
    // The progress dialog runs while the worker pairs; the PIN prompt comes up over it.
    h.prompts.answerNextDialog([](QDialog* d) { return d->exec(); });
    // The PIN prompt is not exec()ed: its first label is read, "0000" typed into lePin and
    // Accepted returned as if the user pressed OK.
    h.prompts.answerNextDialog([&asked](QDialog* d) {
        const auto labels = d->findChildren<QLabel*>();
        asked = labels.isEmpty() ? QString() : labels.first()->text();
        d->findChild<QLineEdit*>(QStringLiteral("lePin"))->setText(QStringLiteral("0000"));
        return int(QDialog::Accepted);
    });
    page->connectAction()->trigger();
    EXPECT_EQ(asked, QStringLiteral("GNSS-1001 asks for its PIN:"));
    // Pairing succeeded even though the link after it was refused.
    EXPECT_TRUE(paired(kReceiver)) << mock.log();
    EXPECT_EQ(texts(),
              std::vector<std::string>{"Connection Failed!\nThe receiver refused the connection."});
    // A failed connect leaves the working status at 0.
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 0);
}

// A remembered receiver that BlueZ has forgotten is searched for and paired again under a box
// that says so, not an empty one; the user cancelling its PIN prompt ends it without a word, as
// a cancelled progress does.
TEST_F(ConnectBluez, PairingSaysSoAndACancelledPinSaysNothing) {
    // Only the path is computed; the device is not added until a search runs.
    const std::string device = MockBluez::devicePath(kAdapter, kReceiver);
    // Unknown to BlueZ until a search finds it; its pairing asks for the PIN.
    ASSERT_TRUE(
        mock.addMethod("/org/bluez/hci0", "org.bluez.Adapter1", "StartDiscovery", "", "",
                       "self.props['org.bluez.Adapter1']['Discovering'] = True\n"
                       "path = '" +
                           device +
                           "'\n"
                           "if path not in objects:\n"
                           "    self.AddDevice('hci0', '" +
                           kReceiver +
                           "', 'GNSS-1001')\n"
                           "    objects[path].AddMethod('org.bluez.Device1', 'Pair', '', '', " +
                           MockBluez::pythonLiteral(MockBluez::pairAskingPin("0000")) + ")\n"));
    BtBindingsConfig(Varnok::LogicContext::btBindingsPath()).save({"1001"}, {kReceiverAddress});
    openPage(1);
    ui->listWidget->setCurrentRow(1);
    QStringList labels;  // what the box said while the pairing ran
    QString atPin;
    // While the progress dialog runs, a 5 ms timer collects each distinct label text seen during
    // pairing; the timer lives only as long as that exec().
    h.prompts.answerNextDialog([&](QDialog* d) {
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            const QString now = page->progress()->labelText();
            if (page->isPairing() && !labels.contains(now)) {
                labels << now;
            }
        });
        look.start(5);
        return d->exec();
    });
    h.prompts.answerNextDialog([&](QDialog*) {
        atPin = page->progress()->labelText();
        // The pairing may reach its PIN before the sampling timer first fires on a busy
        // machine: what the box says at the prompt counts as seen while pairing.
        if (page->isPairing() && !labels.contains(atPin)) {
            labels << atPin;
        }
        return int(QDialog::Rejected);  // the user cancels the PIN prompt
    });
    h.prompts.shown.clear();
    page->connectAction()->trigger();
    // Rejecting the PIN returns control before the worker has finished, so the checks wait for it
    // first.
    ASSERT_TRUE(ShellHarness::waitFor([this] { return !page->worker()->isTaskRunning(); }));
    ShellHarness::deliver();
    EXPECT_EQ(atPin, QStringLiteral("Pairing with the receiver\u2026")) << mock.log();
    // Exactly one text: the box said it was pairing and never showed a blank or other label
    // meanwhile.
    EXPECT_EQ(labels, QStringList{QStringLiteral("Pairing with the receiver\u2026")});
    EXPECT_TRUE(texts().empty()) << texts().front();
    // A rejected PIN leaves the receiver unpaired.
    EXPECT_FALSE(paired(kReceiver));
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 0);
}

// The radio link hangs up while connected: one message, the disconnected menu, and the
// receiver can be connected again at once.
TEST_F(ConnectBluez, AHangUpSaysTheConnectionWasLost) {
    startSim({"protocol=old", "serial=BT0077"});
    const std::string device = mock.addDevice(kAdapter, "00:02:5B:00:70:07", "GNSS-7007");
    ASSERT_TRUE(mock.pairDevice(kAdapter, "00:02:5B:00:70:07"));
    ASSERT_TRUE(mock.setServices(device, {kSerialPortUuid}));
    openPage(101);
    ASSERT_EQ(rows(), QStringList{"GNSS-7007 (25b007007)"});
    ASSERT_EQ(connect(), std::vector<std::string>{"Successfully connected"}) << mock.log();
    // The frame returns to its menu after a successful connect.
    ASSERT_TRUE(ShellHarness::waitFor([this] { return frame->currentPage() == frame->menu(); }));
    h.prompts.shown.clear();
    // Cutting the relay drops the link under the session, as a radio hang-up would.
    relay.cut();
    EXPECT_TRUE(ShellHarness::waitFor([this] { return !h.prompts.shown.empty(); },
                                      std::chrono::seconds(20)))
        << "no word of the lost link";
    EXPECT_TRUE(
        ShellHarness::waitFor([] { return DeviceManager::instance()->workingStatus() == 0; }));
    ShellHarness::deliver();
    EXPECT_EQ(texts(), std::vector<std::string>{"Connection to the receiver was lost."});
    // Only Connection and Exit remain, as in the disconnected menu.
    EXPECT_EQ(frame->menu()->buttonLabels(),
              (QStringList{QStringLiteral("Connection"), QStringLiteral("Exit")}));
    // The connector calls relay.connect afresh, so the same receiver can be linked again at once.
    frame->onCommand(QStringLiteral("Connection"));
    EXPECT_EQ(connect(), std::vector<std::string>{"Successfully connected"}) << mock.log();
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 4);
}

TEST_F(ConnectBluez, SystemBluetoothListsPairedSerialDevicesWhateverTheirName) {
    // The name lacks "GNSS-" but the serial UUID is set, so it is listed.
    const std::string rover = mock.addDevice(kAdapter, kReceiver, "Rover 12");
    const std::string headset = mock.addDevice(kAdapter, "00:02:5B:00:20:02", "GNSS-Headset");
    ASSERT_TRUE(mock.pairDevice(kAdapter, kReceiver));
    ASSERT_TRUE(mock.pairDevice(kAdapter, "00:02:5B:00:20:02"));
    ASSERT_TRUE(mock.setServices(rover, {kSerialPortUuid}));
    // Paired, but offering only a non-serial service, so it is left out.
    ASSERT_TRUE(mock.setServices(headset, {"0000110b-0000-1000-8000-00805f9b34fb"}));
    // Unpaired, so it is left out despite its name.
    ASSERT_FALSE(mock.addDevice(kAdapter, "00:02:5B:00:30:03", "GNSS-3003").empty());
    openPage(101);
    EXPECT_EQ(ui->listWidget->item(0)->text(), QStringLiteral("Paired receivers:"));
    EXPECT_EQ(rows(), QStringList{"Rover 12 (25b001001)"});
}

TEST_F(ConnectBluez, AStaleBondIsForgottenAndPairedAgainWithTheProgramsAgent) {
    startSim({"protocol=old", "serial=BT0088"});
    const std::string device = mock.addDevice(kAdapter, kReceiver, "GNSS-1001");
    ASSERT_TRUE(mock.pairDevice(kAdapter, kReceiver));
    ASSERT_TRUE(mock.setServices(device, {kSerialPortUuid}));
    // Once forgotten, BlueZ finds it again only by a search; its pairing asks for the PIN.
    ASSERT_TRUE(
        mock.addMethod("/org/bluez/hci0", "org.bluez.Adapter1", "StartDiscovery", "", "",
                       "self.props['org.bluez.Adapter1']['Discovering'] = True\n"
                       "path = '" +
                           device +
                           "'\n"
                           "if path not in objects:\n"
                           "    self.AddDevice('hci0', '" +
                           kReceiver +
                           "', 'GNSS-1001')\n"
                           "    objects[path].AddMethod('org.bluez.Device1', 'Pair', '', '', " +
                           MockBluez::pythonLiteral(MockBluez::pairAskingPin("0000")) + ")\n"));
    // Listed because it is paired and offers the serial service.
    openPage(101);
    ASSERT_EQ(rows(), QStringList{"GNSS-1001 (25b001001)"});

    // The receiver was reset: its link key no longer matches and it refuses the link.
    refuse = EACCES;
    h.prompts.shown.clear();
    // The connect's progress, then that of the pairing again, with the PIN prompt over it.
    h.prompts.answerNextDialog([](QDialog* d) { return d->exec(); });
    h.prompts.answerNextDialog([](QDialog* d) { return d->exec(); });
    h.prompts.answerNextDialog([](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("lePin"))->setText(QStringLiteral("0000"));
        return int(QDialog::Accepted);
    });
    // Yes answers the "Forget and pair again?" question.
    h.prompts.messageAnswers = {QMessageBox::Yes};
    page->connectAction()->trigger();
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Connection Failed!\nBluetooth access was denied.\nThe receiver may "
                           "have lost its pairing. Forget and pair again?",
                           "The receiver was forgotten and paired again: connect once more."}))
        << mock.log();
    // The old bond was dropped through the adapter's RemoveDevice.
    const std::vector<std::string> calls = mock.calls("/org/bluez/hci0");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RemoveDevice"), calls.end());
    // The last dialog run was the PIN prompt, so the program's own agent did the pairing.
    EXPECT_EQ(h.prompts.dialogsRun.back(), QStringLiteral("BluetoothPinDialog"));
    EXPECT_TRUE(paired(kReceiver)) << mock.log();

    refuse = 0;
    // The device re-added by the search carries no services, and without the serial UUID it would
    // not be listed under method 101.
    ASSERT_TRUE(mock.setServices(device, {kSerialPortUuid}));
    page->activate();
    ASSERT_EQ(rows(), QStringList{"GNSS-1001 (25b001001)"});
    EXPECT_EQ(connect(), std::vector<std::string>{"Successfully connected"}) << mock.log();
}

// Every step of a connect that can wait runs off the GUI thread while its event loop goes on:
// the Bluetooth link (the service lookup and the connect), the port's open, the pass-through
// switch with its pause, the pairing and its PIN. Cancel ends an attempt while its step still
// runs. (How long the GUI stalls meanwhile is the connect-stall benchmark's figure.)
TEST_F(ConnectBluez, EveryStepThatWaitsRunsOffTheGuiThread) {
    DeviceManager* dm = DeviceManager::instance();
    const auto steps = std::make_shared<ConnectSteps>();
    // Each session the device manager makes is wrapped so its steps are recorded in the shared
    // ConnectSteps.
    dm->setSessionFactory([steps](GNSS_MANUFACTURER maker, MAINBD_OEM_TYPE board) {
        return std::unique_ptr<Varnok::ReceiverSession>(std::make_unique<SteppedSession>(
            std::make_unique<Varnok::ReceiverSessionAdapter>(maker, board), steps));
    });
    // The Bluetooth object wraps the platform backend the same way, so service lookup and pairing
    // steps are recorded.
    Connect::setBluetoothFactory([steps] {
        auto bt = std::make_unique<Brevan2011::BVComm::Bluetooth>(std::make_unique<SteppedBackend>(
            Brevan2011::BVComm::MakePlatformBluetoothBackend(), steps));
        bt->SetTtyBinding(false);
        return bt;
    });
    const char* const kLinkStep = "Bluetooth link";
    // The Span marks the link step as under way for the whole relay connect; this connector
    // neither records the address nor refuses.
    Brevan2011::BVComm::SetRfcommConnector([this, steps, kLinkStep](std::uint64_t, int* error) {
        ConnectSteps::Span span(steps.get(), kLinkStep);
        return relay.connect(sim.tcpPort(), error);
    });
    // The steps of the case not seen.
    const auto missing = [&steps](std::set<std::string> expected) {
        for (const std::string& s : steps->seen()) {
            expected.erase(s);
        }
        return expected;
    };

    {
        SCOPED_TRACE("a paired receiver over Bluetooth");
        // Each case starts from a cleared record and ends with the port closed, the relay cut and
        // the simulator stopped, so the next case starts fresh.
        steps->forget();
        startSim({"protocol=old", "serial=BT0099"});
        const std::string device = mock.addDevice(kAdapter, kReceiver, "GNSS-1001");
        ASSERT_TRUE(mock.pairDevice(kAdapter, kReceiver));
        ASSERT_TRUE(mock.setServices(device, {kSerialPortUuid}));
        openPage(101);
        ASSERT_EQ(rows(), QStringList{"GNSS-1001 (25b001001)"});
        EXPECT_EQ(connect(), std::vector<std::string>{"Successfully connected"}) << mock.log();
        EXPECT_EQ(missing({kLinkStep, kPortOpenStep}), std::set<std::string>{});
        dm->closePort();
        relay.cut();
        sim.stop();
    }

    {
        SCOPED_TRACE("a pairing that waits on its PIN");
        steps->forget();
        startSim({"protocol=old", "serial=BT0066"});
        const char* const address = "00:02:5B:00:10:06";
        const std::string device = mock.addDevice(kAdapter, address, "GNSS-1006");
        ASSERT_TRUE(mock.addMethod(device, "org.bluez.Device1", "Pair", "", "",
                                   MockBluez::pairAskingPin("0000")));
        BtBindingsConfig(Varnok::LogicContext::btBindingsPath())
            .save({"1006"}, {0x00025B001006ULL});
        openPage(1);
        ui->listWidget->setCurrentRow(1);
        // The progress dialog runs for real; the PIN prompt comes up over it.
        h.prompts.shown.clear();
        h.prompts.answerNextDialog([](QDialog* d) { return d->exec(); });
        h.prompts.answerNextDialog([](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("lePin"))->setText(QStringLiteral("0000"));
            return int(QDialog::Accepted);
        });
        page->connectAction()->trigger();
        EXPECT_EQ(texts(), std::vector<std::string>{"Successfully connected"}) << mock.log();
        EXPECT_TRUE(paired(address)) << mock.log();
        EXPECT_EQ(missing({kPairingStep, kPinStep, kLinkStep, kPortOpenStep}),
                  std::set<std::string>{});
        dm->closePort();
        relay.cut();
        sim.stop();
    }

    {
        SCOPED_TRACE("a pairing cancelled while its PIN is asked");
        steps->forget();
        const char* const address = "00:02:5B:00:10:07";
        const std::string device = mock.addDevice(kAdapter, address, "GNSS-1007");
        ASSERT_TRUE(mock.addMethod(device, "org.bluez.Device1", "Pair", "", "",
                                   MockBluez::pairAskingPin("0000")));
        BtBindingsConfig(Varnok::LogicContext::btBindingsPath())
            .save({"1007"}, {0x00025B001007ULL});
        openPage(1);
        ui->listWidget->setCurrentRow(1);
        // The pairing stays under way until the test lets it go.
        steps->hold(kPairingStep);
        bool pairingRanOn = false;
        // After the progress dialog closes on Cancel, the worker still running shows that Cancel
        // did not wait for the pairing.
        h.prompts.answerNextDialog([&](QDialog* d) {
            const int r = d->exec();
            pairingRanOn = page->worker()->isTaskRunning();
            return r;
        });
        // The user leaves the PIN prompt open and cancels the progress dialog instead.
        h.prompts.answerNextDialog([this](QDialog* d) {
            // Posted on the PIN dialog, so it fires once that dialog's exec() loop runs and
            // cancels the progress from inside it.
            QTimer::singleShot(0, d, [this] { page->progress()->cancel(); });
            return d->exec();
        });
        h.prompts.shown.clear();
        page->connectAction()->trigger();
        EXPECT_TRUE(pairingRanOn) << "Cancel waited for the pairing to end";
        EXPECT_FALSE(page->isPairing());
        // Released, the pairing can finish; its result comes after the attempt was cancelled.
        steps->release(kPairingStep);
        // The worker gives up; its late result is dropped without a word.
        EXPECT_TRUE(ShellHarness::waitFor([this] { return !page->worker()->isTaskRunning(); },
                                          std::chrono::seconds(30)))
            << "the pairing never ended";
        ShellHarness::deliver();
        EXPECT_TRUE(texts().empty()) << texts().front();
        EXPECT_FALSE(paired(address)) << mock.log();
        EXPECT_EQ(dm->workingStatus(), 0);
        // The link and port-open steps must not appear, since the attempt ended during pairing.
        EXPECT_EQ(missing({kPairingStep, kPinStep}), std::set<std::string>{});
    }

    {
        SCOPED_TRACE("a serial receiver taken out of pass-through");
        steps->forget();
        startSim({"protocol=old", "serial=SIM077"});
        // COM1 is pointed at the simulator's pty, and the path is cleared at the end of the case.
        Brevan2011::BVComm::SetComPortPath(1, sim.ptyPath());
        openPage(0);
        ui->comboBox_port->setCurrentIndex(ui->comboBox_port->findData(1));
        EXPECT_EQ(connect(), std::vector<std::string>{"Successfully connected"});
        EXPECT_EQ(missing({kPortOpenStep, kPassThroughStep}), std::set<std::string>{});
        dm->closePort();
        Brevan2011::BVComm::ClearComPortPath(1, false);
    }

    {
        SCOPED_TRACE("a silent TCP peer, cancelled while the port opens");
        steps->forget();
        SilentTcpPeer silent;
        // A zero port would mean the peer never started listening.
        ASSERT_NE(silent.port(), 0u);
        // Writes the connect-method entry that openPage(102) selects.
        writeConnectMethods(Varnok::LogicContext::connectMethodsPath(),
                            {{"Pocket GNSS", 1, {{"Port", 0}, {"Server", 102}}}});
        openPage(102);
        ui->leIP->setText(QStringLiteral("127.0.0.1"));
        ui->lePort->setText(QString::number(silent.port()));
        // The open stays under way until the test lets it go.
        steps->hold(kPortOpenStep);
        bool openRanOn = false;
        // Polls every 10 ms until the held open has begun, then cancels; isOpening() still being
        // true after exec() shows Cancel did not wait for the open.
        h.prompts.answerNextDialog([&](QDialog* d) {
            // The user cancels once the open is under way.
            QTimer poll;
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (steps->begun(kPortOpenStep) > 0) {
                    poll.stop();
                    page->progress()->cancel();
                }
            });
            poll.start();
            const int r = d->exec();
            openRanOn = dm->isOpening();
            return r;
        });
        h.prompts.shown.clear();
        page->connectAction()->trigger();
        EXPECT_TRUE(openRanOn) << "Cancel waited for the open to end";
        EXPECT_TRUE(texts().empty()) << texts().front();
        // Released, the open ends within its own bound and the manager closes it.
        steps->release(kPortOpenStep);
        // The open ends within its own bound and is closed then.
        EXPECT_TRUE(
            ShellHarness::waitFor([dm] { return !dm->isOpening(); }, std::chrono::seconds(30)))
            << "the open never ended";
        EXPECT_EQ(dm->workingStatus(), 0);
    }

    // No step reported a fault across all five cases.
    EXPECT_EQ(steps->faults(), std::vector<std::string>{});
}

TEST_F(ConnectBluez, ASearchTheBusRefusesNamesTheGroupToJoin) {
    // Restarted with both extra start flags set; with them the mock refuses the search, and the
    // message must name the bluetooth group.
    mock.stop();
    std::string error;
    ASSERT_TRUE(mock.start(&error, true, true)) << error;
    ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
    openPage(1);
    h.prompts.shown.clear();
    // The refusal message is read right after the click, with no wait as the first test needs.
    page->onItemClicked(ui->listWidget->item(0));
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "Bluetooth closed.\nBluetooth is not allowed for this user: add your "
                           "user to the bluetooth group and log in again."});
}

}  // namespace
}  // namespace varnok_test
