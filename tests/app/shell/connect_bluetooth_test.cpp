// The connection page's Bluetooth search and binding over a scripted backend, the search
// running on the real worker thread.
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "BVComm/Bluetooth.h"
#include "BVComm/Logger.h"
#include "BVComm/RfcommPort.h"
#include "FakeBluetoothBackend.h"
#include "bt_bindings_config.h"
#include "connect.h"
#include "logic_context.h"
#include "shell_harness.h"
#include "ui_connect.h"
#include "worker_thread.h"

namespace varnok_test {
namespace {

using Brevan2011::BVComm::Bluetooth;
using Varnok::Connect;
using Backend = FakeBluetoothBackend;

// Each test installs a factory, so every `Bluetooth` object the page creates wraps a fake backend
// sharing `state_`. The test scripts devices and results there and reads back the binds, PINs and
// events that the worker thread left.
class ConnectBluetooth : public ::testing::Test {
protected:
    void SetUp() override {
        auto state = state_;
        // The lambda holds its own copy of the shared pointer, so backends made on the worker
        // thread keep the state alive as long as they need it.
        Connect::setBluetoothFactory(
            [state] { return std::make_unique<Bluetooth>(std::make_unique<Backend>(state)); });
    }
    void TearDown() override {
        // The page is deleted before the factory is cleared, while nothing is left to ask for a
        // backend. Deleting a null page, after a test already deleted it, does nothing.
        delete page;
        Connect::setBluetoothFactory({});
    }
    // A page on the "ZOR BT" method, remembering these receivers first.
    void openPage(const QStringList& names = {}, const QList<quint64>& addresses = {}) {
        // The bindings are saved before the page is built, so the remembered receivers are in the
        // file when the page activates.
        BtBindingsConfig(Varnok::LogicContext::btBindingsPath()).save(names, addresses);
        page = new Connect(nullptr);
        ui = page->form();
        // The method whose item data is 1 is the ZOR BT search-and-bind method.
        const int i = ui->comboBox_connect->findData(1);
        ASSERT_GE(i, 0);
        ui->comboBox_connect->setCurrentIndex(i);
        page->activate();
    }
    QStringList rows() const {
        QStringList out;
        // Row 0 is the search button, so only the receiver rows from 1 onward are returned.
        for (int r = 1; r < ui->listWidget->count(); ++r) {
            out << ui->listWidget->item(r)->text();
        }
        return out;
    }
    QList<quint64> remembered() const {
        QStringList names;
        QList<quint64> addresses;
        // The order of the addresses read back shows which receiver was bound most recently.
        BtBindingsConfig(Varnok::LogicContext::btBindingsPath()).load(names, addresses);
        return addresses;
    }
    void search() {
        // Clicking row 0 starts a search when idle and stops one that is running.
        ui->listWidget->setCurrentRow(0);
        page->onItemClicked(ui->listWidget->item(0));
    }
    bool searchEnded() {
        // Both conditions are needed: the worker's task ends before the page has reset row 0's
        // state role, and the wait continues until both have happened.
        return ShellHarness::waitFor([this] {
            return !page->worker()->isTaskRunning() &&
                   ui->listWidget->item(0)->data(Connect::kStateRole).toInt() == 0;
        });
    }
    // Presses Connect and waits until the worker's pairing has come back to the page.
    void pressConnect() {
        page->connectAction()->trigger();
        // Connect hands the pairing to the worker, so the test waits until the page reports it is
        // no longer pairing.
        EXPECT_TRUE(ShellHarness::waitFor([this] { return !page->isPairing(); }));
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& s : h.prompts.shown) {
            out.push_back(s.text.toStdString());
        }
        return out;
    }

    // `h` records each message prompt shown and each dialog run, and answers dialogs with the
    // callbacks that tests queue.
    ShellHarness h;
    // `state_` is shared with the worker thread. Fields changed while a page is open are set under
    // its mutex.
    std::shared_ptr<Backend::State> state_ = std::make_shared<Backend::State>();
    Connect* page = nullptr;
    Ui::Connect* ui = nullptr;
};

TEST_F(ConnectBluetooth, FoundReceiversAreListedInOrder) {
    // Three devices are scripted, but only the two GNSS names become rows. Each row shows the name
    // and the address in lower-case hex: 0xA1 becomes "a1".
    state_->script = {Backend::device("GNSS-A", 0xA1), Backend::device("Phone", 0xB2),
                      Backend::device("GNSS-B", 0xC3)};
    openPage();
    search();
    // While the search runs, row 0 offers to stop it.
    EXPECT_EQ(ui->listWidget->item(0)->text(), QStringLiteral("Stop Searching"));
    ASSERT_TRUE(searchEnded());
    EXPECT_EQ(rows(), (QStringList{"GNSS-A (a1)", "GNSS-B (c3)"}));
    EXPECT_EQ(ui->listWidget->item(2)->data(Connect::kAddressRole).toULongLong(), 0xC3u);
    // Running out of scripted devices ends the search with this single message.
    EXPECT_EQ(texts(), std::vector<std::string>{"No more devices around."});
    EXPECT_EQ(ui->listWidget->item(0)->text(), QStringLiteral("Search Device"));
    EXPECT_TRUE(ui->comboBox_connect->isEnabled());
}

TEST_F(ConnectBluetooth, SearchEndings) {
    struct Case {
        Backend::AdapterState adapter;
        std::deque<Backend::Step> script;
        std::string text;
    };
    // Each case sets the adapter state and a backend script. The last two make the search return a
    // code, and every case expects exactly one message.
    const Case cases[] = {
        {Backend::AdapterState::Down, {}, "Bluetooth closed.\nSwitch Bluetooth on."},
        {Backend::AdapterState::None, {}, "Bluetooth closed.\nNo Bluetooth adapter found."},
        {Backend::AdapterState::Up, {}, "Bluetooth closed or no device around !"},
        {Backend::AdapterState::Up,
         {Backend::code(10050)},
         "Bluetooth closed or no device around !\nNo Bluetooth adapter found."},
        {Backend::AdapterState::Up,
         {Backend::code(10108)},
         "Failed to search device!\nError Code: 10108"},
    };
    openPage();
    for (const Case& c : cases) {
        {
            // The worker thread reads this state during a search, so changes are made under the
            // mutex.
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->adapter = c.adapter;
            state_->script = c.script;
        }
        h.prompts.shown.clear();
        search();
        ASSERT_TRUE(searchEnded());
        EXPECT_EQ(texts(), std::vector<std::string>{c.text});
    }
}

TEST_F(ConnectBluetooth, StoppedSearchEndsSilently) {
    // `blockWhenEmpty` makes the backend wait once its script is exhausted, holding the search
    // open until it is cancelled.
    state_->blockWhenEmpty = true;
    openPage();
    search();
    ASSERT_TRUE(state_->waitBlocked());
    page->onItemClicked(ui->listWidget->item(0));  // stop
    EXPECT_EQ(ui->listWidget->item(0)->text(), QStringLiteral("Stopping Searching..."));
    // While row 0 reads "Stopping Searching...", another click neither restarts nor re-stops the
    // search.
    page->onItemClicked(ui->listWidget->item(0));  // ignored while stopping
    ASSERT_TRUE(searchEnded());
    // A search the user stopped shows no message at all.
    EXPECT_TRUE(h.prompts.shown.empty());
}

TEST_F(ConnectBluetooth, TheSelectedRowIsBoundAndRemembered) {
    // Remembered receivers are listed under their names with "GNSS-" in front and the address in
    // hex.
    openPage({"X", "Y", "Z"}, {0x1, 0x2, 0x3});
    EXPECT_EQ(rows(), (QStringList{"GNSS-X (1)", "GNSS-Y (2)", "GNSS-Z (3)"}));
    // A keyboard move, not a click.
    ui->listWidget->setCurrentRow(2);
    // Only the current row is set, with no click; the page still takes it as the chosen row.
    EXPECT_EQ(page->currentRow(), 2);
    pressConnect();
    ASSERT_EQ(state_->binds.size(), 1u);
    // The bind uses row 2's address, 0x2, and the page's COM port number.
    EXPECT_EQ(state_->binds[0].address, 0x2u);
    EXPECT_EQ(state_->binds[0].index, static_cast<unsigned>(page->comPort()));
    // The bound address moves to the front and the others keep their order. The bound row is
    // shaded light gray.
    EXPECT_EQ(remembered(), (QList<quint64>{0x2, 0x1, 0x3}));
    EXPECT_EQ(ui->listWidget->item(2)->background().color(), QColor(Qt::lightGray));

    // A found receiver not yet remembered goes in front.
    page->addFoundDevice("GNSS-W", 0x9);
    ui->listWidget->setCurrentRow(ui->listWidget->count() - 1);
    pressConnect();
    EXPECT_EQ(remembered(), (QList<quint64>{0x9, 0x2, 0x1, 0x3}));
}

TEST_F(ConnectBluetooth, TheKernelRefusingASerialDeviceNoLongerFailsTheBinding) {
    // An ordinary user may not make /dev/rfcomm<n> (EPERM): this gave "Error Code: 5 / Failed to
    // bind device!". The COM number now leads to the receiver's socket link.
    for (int error : {EPERM, EADDRINUSE, ENODEV}) {
        // Whatever error the fake bind returns, the binding is still remembered and no message
        // appears. The COM port maps back to the bound address, and the page reports `kStarted`.
        state_->bindResult = error;
        h.prompts.shown.clear();
        openPage({"X", "Y"}, {0x1, 0x2});
        ui->listWidget->setCurrentRow(2);
        pressConnect();
        EXPECT_TRUE(texts().empty()) << texts().front();
        EXPECT_EQ(remembered(), (QList<quint64>{0x2, 0x1}));
        std::uint64_t address = 0;
        EXPECT_TRUE(Brevan2011::BVComm::BluetoothPortAddress(page->comPort(), &address));
        EXPECT_EQ(address, 0x2u);
        EXPECT_EQ(page->result(), Connect::kStarted) << "the connection went on";
        h.prompts.dialogsRun.clear();
        // The page is deleted after each round, so `openPage` builds a new one from the freshly
        // saved bindings.
        delete page;
        page = nullptr;
    }
}

TEST_F(ConnectBluetooth, PairingFailuresAreReportedAndNothingIsRemembered) {
    struct Case {
        int code;
        const char* text;
    };
    // Each refusal shows a code, a failure line and a hint. Nothing is remembered, so the order
    // stays as saved, 0x1 then 0x2.
    const Case cases[] = {
        {Bluetooth::kNotAuthenticated,
         "Error Code: 1244\nFailed to bind device!\nThe receiver was not paired: check its PIN."},
        {Bluetooth::kTimedOut,
         "Error Code: 10060\nFailed to bind device!\nThe receiver did not answer: is it switched "
         "on and in range?"},
    };
    openPage({"X", "Y"}, {0x1, 0x2});
    for (const Case& c : cases) {
        state_->pairResult = c.code;
        h.prompts.shown.clear();
        ui->listWidget->setCurrentRow(2);
        pressConnect();
        EXPECT_EQ(texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(remembered(), (QList<quint64>{0x1, 0x2}));
    }
    // The progress dialog only: no PIN was asked.
    for (const QString& name : h.prompts.dialogsRun) {
        EXPECT_EQ(name, QStringLiteral("ConnectingProgress"));
    }
}

TEST_F(ConnectBluetooth, TheReceiversPinIsAskedAndAnswered) {
    // The fake backend asks for a PIN during pairing and gives `pinName` as the receiver's name.
    state_->pairAsksPin = true;
    state_->pinName = "GNSS-0815";
    openPage({"0815"}, {0x815});
    struct Case {
        const char* what;
        std::function<int(QDialog*)> answer;
        std::string given;
        std::vector<std::string> texts;
    };
    const std::string refused =
        "Error Code: 1244\nFailed to bind device!\nThe receiver was not paired: check its PIN.";
    const Case cases[] = {
        {"typed and confirmed",
         [](QDialog* d) {
             auto* pin = d->findChild<QLineEdit*>(QStringLiteral("lePin"));
             EXPECT_NE(pin, nullptr);
             // If the PIN field is missing, the callback rejects instead of leaving the dialog
             // open.
             if (pin == nullptr) {
                 return int(QDialog::Rejected);
             }
             pin->setText(QStringLiteral("1234"));
             return int(QDialog::Accepted);
         },
         "1234",
         {}},
        // The user's own cancel says nothing, as a cancelled progress does.
        {"cancelled", [](QDialog*) { return int(QDialog::Rejected); }, "<refused>", {}},
        // Left unanswered: the prompt closes itself (the timers run at once here).
        {"timed out", [](QDialog* d) { return d->exec(); }, "<refused>", {refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.prompts.shown.clear();
        h.prompts.dialogsRun.clear();
        state_->pinsGiven.clear();
        // The progress dialog first, left at once: the worker pairs and asks on its own.
        h.prompts.answerNextDialog([](QDialog*) { return int(QDialog::Rejected); });
        h.prompts.answerNextDialog(c.answer);
        // Row 1 is the only remembered receiver, 0x815.
        ui->listWidget->setCurrentRow(1);
        pressConnect();
        // `pinsGiven` records what reached the backend. "<refused>" stands wherever the user
        // supplied no PIN.
        EXPECT_EQ(state_->pinsGiven, std::vector<std::string>{c.given});
        EXPECT_EQ(h.prompts.dialogsRun,
                  (std::vector<QString>{QStringLiteral("ConnectingProgress"),
                                        QStringLiteral("BluetoothPinDialog")}));
        EXPECT_EQ(texts(), c.texts);
    }
}

// A pairing that ends without a connection attempt leaves one line in log.txt: the user's cancel
// at the progress box or at the PIN prompt, and a refusal with its code.
TEST_F(ConnectBluetooth, APairingThatEndsWithoutAnAttemptLeavesOneLogLine) {
    using Brevan2011::BVCore::Logger;
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    const std::string oldLogs = Brevan2011::BVCore::logDirectory();
    // The log directory is redirected to a temporary folder and restored at the end, so the test
    // reads a `log.txt` of its own.
    Brevan2011::BVCore::setLogDirectory(logs.path().toStdString());
    Logger::remove(1);
    state_->pinName = "GNSS-0815";
    openPage({"0815"}, {0x815});
    const auto rejected = [](QDialog*) { return int(QDialog::Rejected); };
    struct Case {
        const char* what;
        bool asksPin;
        int pairResult;
        std::function<int(QDialog*)> progress;
        std::string line;
    };
    // Address 0x815 is written as six colon-separated bytes, 00:00:00:00:08:15.
    const std::string receiver = "Bluetooth pairing with GNSS-0815 00:00:00:00:08:15 on COM";
    const Case cases[] = {
        {"Cancel in the progress box while the PIN is awaited", true, 0,
         [](QDialog* d) {
             // Emitting `canceled` mimics pressing Cancel on the progress box while the worker
             // waits for the PIN.
             emit static_cast<QProgressDialog*>(d)->canceled();
             return int(QDialog::Rejected);
         },
         " cancelled"},
        {"Cancel at the PIN prompt", true, 0, rejected, " cancelled: no PIN given"},
        {"the receiver refuses", false, Bluetooth::kNotAuthenticated, rejected,
         " failed: error 1244 (The receiver was not paired: check its PIN.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(logs.filePath("log.txt"));
        Logger::remove(1);
        state_->pairAsksPin = c.asksPin;
        state_->pairResult = c.pairResult;
        h.prompts.answerNextDialog(c.progress);
        ui->listWidget->setCurrentRow(1);
        pressConnect();
        // The test waits for the worker's task to end, then delivers queued events so the page
        // handles the outcome before the log is read.
        ASSERT_TRUE(ShellHarness::waitFor([this] { return !page->worker()->isTaskRunning(); }))
            << "the pairing's worker ends";
        ShellHarness::deliver();
        Logger::remove(1);
        QFile f(logs.filePath("log.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "a line was written";
        const QList<QByteArray> lines = f.readAll().split('\n');
        std::vector<std::string> pairing;
        for (const QByteArray& line : lines) {
            if (line.contains("Bluetooth pairing")) {
                pairing.push_back(line.toStdString());
            }
        }
        // Each case must leave exactly one pairing line, holding the receiver text and its ending
        // followed by " [1]".
        ASSERT_EQ(pairing.size(), 1u) << f.fileName().toStdString();
        EXPECT_NE(pairing[0].find(receiver), std::string::npos) << pairing[0];
        EXPECT_NE(pairing[0].find(c.line + " [1]"), std::string::npos) << pairing[0];
    }
    Logger::remove(1);
    Brevan2011::BVCore::setLogDirectory(oldLogs);
}

TEST_F(ConnectBluetooth, AConnectionDuringASearchStopsTheSearchFirst) {
    // The search finds GNSS-A and is then held open by the blocking backend.
    state_->blockWhenEmpty = true;
    state_->script = {Backend::device("GNSS-A", 0xA1)};
    openPage({"X"}, {0x1});
    search();
    ASSERT_TRUE(state_->waitBlocked());
    // The search began with the found list only.
    ASSERT_TRUE(ShellHarness::waitFor([this] { return rows().size() == 1; }));
    // A double click on the found receiver while the radio still searches.
    ui->listWidget->setCurrentRow(1);
    // A double click on a found row connects to it at once.
    page->onItemDoubleClicked(ui->listWidget->item(1));
    ASSERT_TRUE(ShellHarness::waitFor([this] { return !page->isPairing(); }));
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        const auto& e = state_->events;
        // The events must show the search cancelled before the pairing began.
        const auto cancel = std::find(e.begin(), e.end(), "cancel");
        const auto pair = std::find(e.begin(), e.end(), "pair");
        ASSERT_NE(pair, e.end());
        EXPECT_LT(cancel, pair) << "stopped before pairing";
        ASSERT_EQ(state_->binds.size(), 1u);
        EXPECT_EQ(state_->binds[0].address, 0xA1u);
    }
    EXPECT_FALSE(page->worker()->isTaskRunning());
    EXPECT_EQ(ui->listWidget->item(0)->text(), QStringLiteral("Search Device"));
    EXPECT_TRUE(texts().empty()) << "the stopped search ends silently";
    // The found receiver goes in front of the remembered 0x1.
    EXPECT_EQ(remembered(), (QList<quint64>{0xA1, 0x1}));
}

TEST_F(ConnectBluetooth, SystemBluetoothListsThePairedReceivers) {
    Backend::Result receiver;
    receiver.name = "GNSS-7001";
    receiver.address = 0x7001;
    Backend::Result phone;
    phone.name = "Phone";
    phone.address = 0x7002;
    // The paired list is given Phone first. Both rows appear in that order, since this method does
    // not filter by name.
    state_->paired = {phone, receiver};
    page = new Connect(nullptr);
    ui = page->form();
    // The method with item data 101 lists the receivers the system has already paired.
    ui->comboBox_connect->setCurrentIndex(ui->comboBox_connect->findData(101));
    page->activate();
    ASSERT_FALSE(ui->listWidget->isHidden());
    EXPECT_EQ(ui->listWidget->item(0)->text(), QStringLiteral("Paired receivers:"));
    EXPECT_EQ(ui->listWidget->item(0)->flags(), Qt::NoItemFlags);
    // Whatever their names: the platform lists those with a serial port.
    EXPECT_EQ(rows(), (QStringList{"Phone (7002)", "GNSS-7001 (7001)"}));
    // Row 0 is a heading that cannot be selected, so the first receiver, row 1, starts as current.
    EXPECT_EQ(ui->listWidget->currentRow(), 1);
    ui->listWidget->setCurrentRow(2);
    pressConnect();
    ASSERT_EQ(state_->binds.size(), 1u);
    EXPECT_EQ(state_->binds[0].address, 0x7001u);
    // Binding through this method leaves the remembered list empty.
    EXPECT_EQ(remembered(), QList<quint64>{}) << "the remembered list is ZOR BT's";
    EXPECT_TRUE(texts().empty());

    // Nothing paired, or nothing to ask: the heading says so.
    struct Case {
        int code;
        const char* heading;
    };
    // An empty paired list with code 0, and the code 10050, each show their own heading in row 0
    // and no receiver rows.
    for (const Case& c : {Case{0,
                               "No paired receiver: pair it in the Bluetooth settings "
                               "(\"setting\")."},
                          Case{10050, "No Bluetooth adapter found."}}) {
        state_->paired.clear();
        state_->pairedResult = c.code;
        // Each activation reads the paired list again.
        page->activate();
        EXPECT_EQ(ui->listWidget->item(0)->text(), QString::fromUtf8(c.heading));
        EXPECT_TRUE(rows().isEmpty());
    }
}

TEST_F(ConnectBluetooth, NoRowChosenIsNoDevice) {
    openPage();
    // Connect with no row chosen gives one message and makes no bind.
    page->connectAction()->trigger();
    EXPECT_EQ(texts(), std::vector<std::string>{"No Device Selected."});
    EXPECT_TRUE(state_->binds.empty());
}

TEST_F(ConnectBluetooth, DestroyedMidSearch) {
    state_->blockWhenEmpty = true;
    state_->script = {Backend::device("GNSS-A", 0xA1)};
    openPage();
    search();
    // The page is deleted while the worker is blocked inside the backend.
    ASSERT_TRUE(state_->waitBlocked());
    delete page;
    page = nullptr;
    ShellHarness::deliver();  // the found device's hand-over finds no page
    // The test expects the backend to have been cancelled or ended at least once.
    EXPECT_GE(state_->cancelCalls + state_->endCalls, 1);
}

}  // namespace
}  // namespace varnok_test
