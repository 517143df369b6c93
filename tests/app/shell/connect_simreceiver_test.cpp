// The connection page end to end: the program's own stack (device manager, landed session,
// ports) against varnok-simreceiver running as a child process on a pty and loopback TCP.
#include <QTemporaryDir>

#include <chrono>

#include <gtest/gtest.h>

#include "BVComm/PortPaths.h"
#include "SimReceiver/SimProcess.h"
#include "connect.h"
#include "connect_fixtures.h"
#include "connecting_progress.h"
#include "connection_params_config.h"
#include "device_observer.h"
#include "logic_context.h"
#include "menu_manager.h"
#include "shell_harness.h"
#include "ui_connect.h"

namespace varnok_test {
namespace {

using Varnok::Connect;
using Varnok::DeviceManager;

// Upper bound for the link-lost wait in ConnectSimLinkLost.
constexpr int kWaitMs = 20000;

class ConnectSim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(logs_.isValid());
        Brevan2011::BVComm::SetLogDirectory(logs_.path().toStdString());
        // Connect attempts in these tests give up after 3000 ms.
        DeviceManager::instance()->setSessionFactory({});  // the landed session
        DeviceManager::instance()->setConnectTimeoutMs(3000);
        // Reset for each test because SilentReceiverFails lowers the scale.
        Varnok::setUiScale(1.0);
    }
    // The port is closed before the COM1 mappings are cleared under both flag values, so the next
    // test starts without a live port or a leftover mapping.
    void TearDown() override {
        DeviceManager::instance()->closePort();
        Brevan2011::BVComm::ClearComPortPath(1, false);
        Brevan2011::BVComm::ClearComPortPath(1, true);
    }
    // Settings are "key=value" strings passed to the simulator; a failed start reports the
    // simulator's error text.
    void startSim(const std::vector<std::string>& settings) {
        std::string error;
        ASSERT_TRUE(sim.start(settings, &error)) << error;
    }
    // Opens the Connection page the way the menu does, through the frame's command, and keeps its
    // form for the test.
    void openPage() {
        frame = h.makeFrame();
        frame->onCommand(QStringLiteral("Connection"));
        page = qobject_cast<Connect*>(frame->page(QStringLiteral("Connection")));
        ASSERT_NE(page, nullptr);
        ui = page->form();
    }
    // Chooses by item data, not by index, and asserts that the value is offered.
    void choose(QComboBox* box, const QVariant& data) {
        const int i = box->findData(data);
        ASSERT_GE(i, 0) << box->objectName().toStdString();
        box->setCurrentIndex(i);
    }
    // Presses Connect with the progress dialog running for real; returns the texts shown.
    std::vector<std::string> connect() {
        h.prompts.shown.clear();
        // The progress dialog's real exec() runs, so trigger() returns only once the attempt has
        // ended.
        h.prompts.answerNextDialog([](QDialog* d) { return d->exec(); });
        page->connectAction()->trigger();
        std::vector<std::string> out;
        for (const auto& s : h.prompts.shown) {
            out.push_back(s.text.toStdString());
        }
        return out;
    }

    ShellHarness h;
    QTemporaryDir logs_;
    varnok_sim::SimProcess sim;
    Varnok::FatherWidget* frame = nullptr;
    Connect* page = nullptr;
    Ui::Connect* ui = nullptr;
};

// The simulator's pty stands behind COM1, the page's default port, so the defaults alone must
// connect. The receiver id is the simulator's serial.
TEST_F(ConnectSim, DefaultsReachTheConnectedMenuOverComOne) {
    startSim({"protocol=old", "serial=SIM042"});
    Brevan2011::BVComm::SetComPortPath(1, sim.ptyPath());
    openPage();
    // The page's defaults: Survey RTK, Port, COM1, Auto.
    EXPECT_EQ(ui->cbDeviceType->currentText(), QStringLiteral("Survey RTK"));
    EXPECT_EQ(page->method(), 0);
    EXPECT_EQ(page->comPort(), 1);
    EXPECT_TRUE(ui->cbAuto->isChecked());
    EXPECT_EQ(connect(), std::vector<std::string>{"Successfully connected"});
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 4);
    EXPECT_EQ(DeviceManager::instance()->receiverId(), QStringLiteral("SIM042"));
    EXPECT_TRUE(ShellHarness::waitFor([this] { return frame->currentPage() != page; }));
    // The connected menu: more than "Connection" and "Exit".
    EXPECT_TRUE(ShellHarness::waitFor([this] { return frame->menu()->buttonLabels().size() > 2; }))
        << frame->menu()->buttonLabels().join('|').toStdString();
}

// The page starts at 9600 while the simulator answers at 38400. With Auto on by default, the
// manager, the combo and the saved parameters all end at 38400.
TEST_F(ConnectSim, AutoBaudFindsTheReceiversSpeed) {
    startSim({"protocol=old", "baud=38400"});
    Brevan2011::BVComm::SetComPortPath(1, sim.ptyPath());
    openPage();
    choose(ui->comboBox_baud, 9600);
    EXPECT_EQ(connect(), std::vector<std::string>{"Successfully connected"});
    EXPECT_EQ(DeviceManager::instance()->baudRate(), 38400);
    EXPECT_EQ(ui->comboBox_baud->currentData().toInt(), 38400);
    ConnectionParams saved;
    ConnectionParamsConfig(Varnok::LogicContext::connectionParamsPath()).load(saved);
    EXPECT_EQ(saved.baud, 38400);
}

// The saved parameters keep method 102, the loopback address and port, and the receiver's serial
// as the device.
TEST_F(ConnectSim, ServerOverTcpToANewProtocolReceiver) {
    writeConnectMethods(Varnok::LogicContext::connectMethodsPath(),
                        {{"Pocket GNSS", 1, {{"Port", 0}, {"Server", 102}}}});
    startSim({"protocol=new", "serial=SN4711"});
    openPage();
    choose(ui->cbDeviceType, 1);
    choose(ui->comboBox_connect, 102);
    ui->leIP->setText(QStringLiteral("127.0.0.1"));
    ui->lePort->setText(QString::number(sim.tcpPort()));
    EXPECT_EQ(connect(), std::vector<std::string>{"Successfully connected"});
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 4);
    EXPECT_EQ(DeviceManager::instance()->deviceType(), 1);
    ConnectionParams saved;
    ConnectionParamsConfig(Varnok::LogicContext::connectionParamsPath()).load(saved);
    EXPECT_EQ(saved.type, 102);
    EXPECT_EQ(saved.ip, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(saved.serverport, sim.tcpPort());
    EXPECT_EQ(saved.device, QStringLiteral("SN4711"));
    EXPECT_TRUE(ShellHarness::waitFor([this] { return frame->currentPage() != page; }));
}

TEST_F(ConnectSim, SystemBluetoothOnAMappedPty) {
    startSim({"protocol=old"});
    openPage();
    choose(ui->comboBox_connect, 101);
    // The number the page offers: none that a serial device of this machine holds.
    const int com = ui->comboBox_port->currentData().toInt();
    ASSERT_GT(com, 0);
    // That port number is pointed at the simulator's pty as a Bluetooth path.
    Brevan2011::BVComm::SetBluetoothPortPath(com, sim.ptyPath());
    EXPECT_EQ(connect(), std::vector<std::string>{"Successfully connected"});
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 4);
    // The connection counts as not serial, even though it runs over a pty.
    EXPECT_FALSE(DeviceManager::instance()->isSerialConnection());
}

// A simulator that never answers: the attempt fails, the status returns to 0 and the frame stays
// on the page.
TEST_F(ConnectSim, SilentReceiverFails) {
    startSim({"protocol=old", "mode=silent"});
    Brevan2011::BVComm::SetComPortPath(1, sim.ptyPath());
    Varnok::setUiScale(0.02);  // the dialog gives up after 1.2 s
    openPage();
    ui->cbAuto->setChecked(false);
    EXPECT_EQ(connect(), std::vector<std::string>{"Connection Failed!"});
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 0);
    EXPECT_EQ(frame->currentPage(), page);
}

// How the link goes: the simulator closes its TCP side, or the simulator is killed (which
// also hangs its pty up).
struct LinkCut {
    // Becomes the test name suffix through the generator below.
    const char* name;
    bool overTcp;
    bool kill;
};

class ConnectSimLinkLost : public ConnectSim, public ::testing::WithParamInterface<LinkCut> {};

// After connecting over TCP or the pty and moving to the Info page, cutting the link must give
// exactly one lost-link message. The status must drop to 0 and the frame must return to the
// disconnected menu. When the simulator is still running, an immediate reconnect must succeed.
TEST_P(ConnectSimLinkLost, OneMessageThenTheDisconnectedMenu) {
    const LinkCut cut = GetParam();
    writeConnectMethods(Varnok::LogicContext::connectMethodsPath(),
                        {{"Survey RTK", 0, {{"Port", 0}, {"Server", 102}}}});
    startSim({"protocol=old"});
    openPage();
    if (cut.overTcp) {
        choose(ui->comboBox_connect, 102);
        ui->leIP->setText(QStringLiteral("127.0.0.1"));
        ui->lePort->setText(QString::number(sim.tcpPort()));
    } else {
        Brevan2011::BVComm::SetComPortPath(1, sim.ptyPath());
    }
    ASSERT_EQ(connect(), std::vector<std::string>{"Successfully connected"});
    ASSERT_TRUE(ShellHarness::waitFor([this] { return frame->menu()->buttonLabels().size() > 2; }));
    // On a page when the link goes: the frame comes back to the menu by itself.
    const QStringList labels = frame->menu()->buttonLabels();
    // Leaving the Connection page makes the later return to the menu observable.
    frame->onCommand(QStringLiteral("Info"));
    h.prompts.shown.clear();
    if (cut.kill) {
        sim.stop();
    } else {
        // Reconfigured instead of stopped, so the same simulator can take the reconnect at the
        // end.
        ASSERT_TRUE(sim.configure("close_after=1"));
    }
    // Counts exact matches only, so a second lost-link notice would show as 2.
    const auto lostMessages = [this] {
        int n = 0;
        for (const auto& shown : h.prompts.shown) {
            n += shown.text == QStringLiteral("Connection to the receiver was lost.") ? 1 : 0;
        }
        return n;
    };
    EXPECT_TRUE(ShellHarness::waitFor([&] { return lostMessages() >= 1; },
                                      std::chrono::milliseconds(kWaitMs)))
        << "no word of the lost link; menu was " << labels.join('|').toStdString();
    EXPECT_TRUE(
        ShellHarness::waitFor([] { return DeviceManager::instance()->workingStatus() == 0; }));
    EXPECT_EQ(frame->currentPage(), frame->menu());
    EXPECT_EQ(frame->menu()->buttonLabels(),
              (QStringList{QStringLiteral("Connection"), QStringLiteral("Exit")}));
    // Nothing more comes of it.
    ShellHarness::deliver();
    EXPECT_EQ(lostMessages(), 1);
    EXPECT_EQ(h.prompts.shown.size(), 1u);
    // A killed simulator cannot take a new connection, so these cases end here.
    if (cut.kill) {
        return;
    }
    // The user can connect again at once.
    ASSERT_TRUE(sim.configure("close_after=0"));
    frame->onCommand(QStringLiteral("Connection"));
    EXPECT_EQ(connect(), std::vector<std::string>{"Successfully connected"});
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 4);
}

INSTANTIATE_TEST_SUITE_P(Cuts, ConnectSimLinkLost,
                         ::testing::Values(LinkCut{"TcpClosed", true, false},
                                           LinkCut{"TcpKilled", true, true},
                                           LinkCut{"PtyHungUp", false, true}),
                         [](const ::testing::TestParamInfo<LinkCut>& info) {
                             return std::string(info.param.name);
                         });

// A receiver that goes away while the program connects: the attempt ends at once.
TEST_F(ConnectSim, ALossWhileConnectingFailsTheAttemptAtOnce) {
    // Method 102 lets the attempt go over TCP to the simulator.
    writeConnectMethods(Varnok::LogicContext::connectMethodsPath(),
                        {{"Survey RTK", 0, {{"Port", 0}, {"Server", 102}}}});
    startSim({"protocol=old", "mode=silent"});
    openPage();
    ui->cbAuto->setChecked(false);
    choose(ui->comboBox_connect, 102);
    ui->leIP->setText(QStringLiteral("127.0.0.1"));
    ui->lePort->setText(QString::number(sim.tcpPort()));
    h.prompts.shown.clear();
    // The receiver goes once the port is open and the first query is out.
    bool stopped = false;
    // The flag makes the stop happen once; the connection is removed after the attempt so later
    // status changes cannot reach the lambda.
    const QMetaObject::Connection once =
        QObject::connect(Varnok::DeviceObserver::instance(), &Varnok::DeviceObserver::workingStatus,
                         page, [this, &stopped](int status) {
                             if (status == 2 && !stopped) {
                                 stopped = true;
                                 sim.stop();
                             }
                         });
    // The dialog's own time-out is a minute away: the attempt ends by the loss or not at all.
    bool timedOut = false;
    // The hook checks the dialog is a ConnectingProgress and records whether its own time-out
    // fired before exec() returned.
    h.prompts.answerNextDialog([&timedOut](QDialog* d) {
        auto* progress = qobject_cast<Varnok::ConnectingProgress*>(d);
        EXPECT_NE(progress, nullptr) << d->objectName().toStdString();
        if (progress != nullptr) {
            QObject::connect(progress, &Varnok::ConnectingProgress::timedOut,
                             [&timedOut] { timedOut = true; });
        }
        return d->exec();
    });
    page->connectAction()->trigger();
    QObject::disconnect(once);
    // The simulator was stopped, which proves the attempt reached status 2.
    EXPECT_TRUE(stopped);
    std::vector<std::string> texts;
    for (const auto& shown : h.prompts.shown) {
        texts.push_back(shown.text.toStdString());
    }
    EXPECT_EQ(texts, std::vector<std::string>{"Connection Failed!"});
    EXPECT_EQ(DeviceManager::instance()->workingStatus(), 0);
    // A single failure message without a dialog time-out means the loss, not the minute-long
    // limit, ended the attempt.
    EXPECT_FALSE(timedOut) << "the attempt ran out its time instead of ending at the loss";
}

}  // namespace
}  // namespace varnok_test
