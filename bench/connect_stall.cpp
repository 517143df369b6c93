// The longest stall of the GUI thread while the connection page connects, per kind of connect:
// a serial receiver taken out of pass-through, a Bluetooth link that answers late, a pairing
// that waits on its PIN, a pairing cancelled at its PIN and a silent TCP peer the user cancels
// (for the cancelled ones also how long the dialog takes to close after Cancel). The page,
// device manager and landed session run as in the program, offscreen, against
// python3-dbusmock's BlueZ on a private system bus and varnok-simreceiver. A stall is the
// longest time the event loop went without running a 5 ms heartbeat; above about 100 ms the
// progress dialog visibly freezes and Cancel does not answer.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BVComm/Bluetooth.h"
#include "BVComm/PortPaths.h"
#include "BVComm/RfcommPort.h"
#include "MockBluez.h"
#include "SimReceiver/SimProcess.h"
#include "bt_bindings_config.h"
#include "connect.h"
#include "connect_fixtures.h"
#include "connecting_progress.h"
#include "landed_stack.h"
#include "link_relay.h"
#include "logic_context.h"
#include "shell_harness.h"
#include "silent_tcp_peer.h"
#include "ui_connect.h"
#include "worker_thread.h"

namespace {

using Varnok::Connect;
using Varnok::DeviceManager;
using namespace varnok_test;

constexpr const char* kAdapter = "hci0";
constexpr const char* kSerialPortUuid = "00001101-0000-1000-8000-00805f9b34fb";

// The longest time the GUI thread's event loop went without running a 5 ms heartbeat while
// watched() held (-1 when no heartbeat ran while it held: the phase blocked the event loop).
class StallProbe {
public:
    explicit StallProbe(std::function<bool()> watched) : watched_(std::move(watched)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
    }
    void start() {
        clock_.start();
        last_ = 0;
        wasWatched_ = watched_();  // a phase already under way counts from here
        longest_ = -1;
        timer_.start();
    }
    qint64 stop() {
        beat();
        timer_.stop();
        return longest_;
    }

private:
    void beat() {
        const qint64 now = clock_.elapsed();
        const bool watched = watched_();
        if (watched || wasWatched_) {
            longest_ = std::max(longest_, wasWatched_ ? now - last_ : qint64{0});
        }
        wasWatched_ = watched;
        last_ = now;
    }
    std::function<bool()> watched_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    bool wasWatched_ = false;
    qint64 longest_ = -1;
};

bool opening() {
    return DeviceManager::instance()->isOpening();
}

// The connection page over the landed session, BlueZ mocked and the simulated receiver behind
// the Bluetooth link, as the page's end-to-end tests build it.
class ConnectBench {
public:
    ConnectBench() = default;
    ConnectBench(const ConnectBench&) = delete;
    ConnectBench& operator=(const ConnectBench&) = delete;
    ~ConnectBench() {
        DeviceManager::instance()->closePort();
        Brevan2011::BVComm::SetRfcommConnector({});
        Connect::setBluetoothFactory({});
        Brevan2011::BVComm::ClearComPortPath(1, false);
        relay.cut();
        mock.stop();
    }

    // False with a message when the mock or the simulated receiver cannot start.
    bool start(const std::vector<std::string>& sim, std::string* error) {
        Brevan2011::BVComm::SetLogDirectory(logs_.path().toStdString());
        if (!mock.start(error) || mock.addAdapter(kAdapter, "handheld").empty()) {
            return false;
        }
        if (!sim.empty() && !this->sim.start(sim, error)) {
            return false;
        }
        useLandedStack();
        Brevan2011::BVComm::SetRfcommConnector([this](std::uint64_t, int* error) {
            // The receiver takes its time to accept the link, as one at the edge of its range.
            std::this_thread::sleep_for(std::chrono::milliseconds(linkDelayMs));
            return relay.connect(this->sim.tcpPort(), error);
        });
        return true;
    }
    void openPage(int method) {
        frame_ = h.makeFrame();
        frame_->onCommand(QStringLiteral("Connection"));
        page = qobject_cast<Connect*>(frame_->page(QStringLiteral("Connection")));
        ui = page->form();
        ui->comboBox_connect->setCurrentIndex(ui->comboBox_connect->findData(method));
        ui->comboBox_port->setCurrentIndex(ui->comboBox_port->findData(3));
        page->activate();
    }
    // Presses Connect (the dialogs answered as given, the progress dialog run for real);
    // true when it connected.
    bool connect(const std::vector<RecordingPrompts::DialogAnswer>& answers = {}) {
        h.prompts.shown.clear();
        h.prompts.answerNextDialog([](QDialog* d) { return d->exec(); });
        for (const RecordingPrompts::DialogAnswer& a : answers) {
            h.prompts.answerNextDialog(a);
        }
        page->connectAction()->trigger();
        return h.prompts.shown.size() == 1 &&
               h.prompts.shown.front().text == QStringLiteral("Successfully connected");
    }
    // Ends a connected attempt.
    void close() {
        DeviceManager::instance()->closePort();
        relay.cut();
    }

    ShellHarness h;
    MockBluez mock;
    varnok_sim::SimProcess sim;
    LinkRelay relay;
    int linkDelayMs = 0;
    Connect* page = nullptr;
    Ui::Connect* ui = nullptr;

private:
    QTemporaryDir logs_;
    Varnok::FatherWidget* frame_ = nullptr;
};

// What one connect left: the longest stall, how long the dialog took to close after Cancel
// (-1 when not cancelled), or why it could not be measured.
struct Attempt {
    qint64 stall = -1;
    qint64 cancel = -1;
    const char* failed = nullptr;
};

// One attempt per iteration; after() (untimed) readies the next. Reports the longest and the
// median stall (and Cancel's longest answer) as counters and one printed line.
void measure(benchmark::State& state, const char* kind, const std::function<Attempt()>& attempt,
             const std::function<void()>& after) {
    std::vector<qint64> stalls;
    std::vector<qint64> cancels;
    for (auto _ : state) {
        const Attempt a = attempt();
        if (a.failed != nullptr) {
            state.SkipWithError(a.failed);
            break;
        }
        stalls.push_back(a.stall);
        if (a.cancel >= 0) {
            cancels.push_back(a.cancel);
        }
        state.PauseTiming();
        after();
        state.ResumeTiming();
    }
    if (stalls.empty()) {
        return;
    }
    std::sort(stalls.begin(), stalls.end());
    const qint64 median = stalls[stalls.size() / 2];
    state.counters["longest_stall_ms"] = static_cast<double>(stalls.back());
    state.counters["median_stall_ms"] = static_cast<double>(median);
    std::printf("GUI stall, %s: longest %lld ms, median %lld ms over %zu connects", kind,
                static_cast<long long>(stalls.back()), static_cast<long long>(median),
                stalls.size());
    if (!cancels.empty()) {
        const qint64 longest = *std::max_element(cancels.begin(), cancels.end());
        state.counters["longest_cancel_ms"] = static_cast<double>(longest);
        std::printf("; Cancel closed the dialog in %lld ms at most",
                    static_cast<long long>(longest));
    }
    std::printf("\n");
}

// A connect of the page on that method that must succeed, its stall watched while watched()
// holds.
Attempt connectOnce(ConnectBench& b, int method, const std::function<void()>& choose,
                    const std::function<bool()>& watched,
                    const std::vector<RecordingPrompts::DialogAnswer>& answers = {}) {
    b.openPage(method);
    choose();
    StallProbe probe(watched);
    probe.start();
    const bool connected = b.connect(answers);
    Attempt a;
    a.stall = probe.stop();
    a.failed = connected ? nullptr : "not connected";
    return a;
}

bool started(benchmark::State& state, ConnectBench& b, const std::vector<std::string>& sim) {
    std::string error;
    if (!b.start(sim, &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

// Watched until the port begins to open: the pairing and what leads to it.
bool beforeTheOpen() {
    DeviceManager* dm = DeviceManager::instance();
    return dm->workingStatus() == 0 && !dm->isOpening();
}

void BM_SerialOutOfPassThrough(benchmark::State& state) {
    ConnectBench b;
    if (!started(state, b, {"protocol=old", "serial=SIM077"})) {
        return;
    }
    Brevan2011::BVComm::SetComPortPath(1, b.sim.ptyPath());
    measure(
        state, "serial receiver taken out of pass-through",
        [&b] {
            return connectOnce(
                b, 0,
                [&b] { b.ui->comboBox_port->setCurrentIndex(b.ui->comboBox_port->findData(1)); },
                opening);
        },
        [&b] { b.close(); });
}

void BM_LateBluetoothLink(benchmark::State& state) {
    ConnectBench b;
    if (!started(state, b, {"protocol=old", "serial=BT0099"})) {
        return;
    }
    const char* const address = "00:02:5B:00:10:01";
    const std::string device = b.mock.addDevice(kAdapter, address, "GNSS-1001");
    if (!b.mock.pairDevice(kAdapter, address) || !b.mock.setServices(device, {kSerialPortUuid})) {
        state.SkipWithError("mock device not set up");
        return;
    }
    b.linkDelayMs = 800;
    measure(
        state, "Bluetooth link that answers late",
        [&b] {
            return connectOnce(
                b, 101, [] {}, opening);
        },
        [&b] { b.close(); });
}

// A receiver not yet paired, remembered by the page under a new address at each run; BlueZ
// takes a while to reach it before it asks for the PIN. False when the mock refuses it.
bool addUnpaired(ConnectBench& b, int run) {
    const std::uint64_t address = 0x00025B000000ULL + static_cast<unsigned>(run);
    char text[18];
    std::snprintf(text, sizeof text, "00:02:5B:00:%02X:%02X", (run >> 8) & 0xFF, run & 0xFF);
    const std::string device = b.mock.addDevice(kAdapter, text, "GNSS-" + std::to_string(run));
    if (device.empty() ||
        !b.mock.addMethod(device, "org.bluez.Device1", "Pair", "", "",
                          "import time\ntime.sleep(0.5)\n" + MockBluez::pairAskingPin("0000"))) {
        return false;
    }
    BtBindingsConfig(Varnok::LogicContext::btBindingsPath())
        .save({QString::number(run)}, {address});
    return true;
}

void BM_PairingWaitsOnItsPin(benchmark::State& state) {
    ConnectBench b;
    if (!started(state, b, {"protocol=old", "serial=BT0066"})) {
        return;
    }
    int run = 0x2000;
    // The user takes a moment to type the PIN.
    const RecordingPrompts::DialogAnswer typePin = [](QDialog* d) {
        QEventLoop typing;
        QTimer::singleShot(300, &typing, &QEventLoop::quit);
        typing.exec();
        d->findChild<QLineEdit*>(QStringLiteral("lePin"))->setText(QStringLiteral("0000"));
        return int(QDialog::Accepted);
    };
    measure(
        state, "pairing that waits on its PIN",
        [&] {
            if (!addUnpaired(b, ++run)) {
                return Attempt{-1, -1, "mock device not set up"};
            }
            return connectOnce(b, 1, [&b] { b.ui->listWidget->setCurrentRow(1); }, beforeTheOpen,
                               {typePin});
        },
        [&b] { b.close(); });
}

void BM_PairingCancelledAtItsPin(benchmark::State& state) {
    ConnectBench b;
    if (!started(state, b, {})) {
        return;
    }
    int run = 0x3000;
    measure(
        state, "pairing cancelled at its PIN",
        [&] {
            if (!addUnpaired(b, ++run)) {
                return Attempt{-1, -1, "mock device not set up"};
            }
            b.openPage(1);
            b.ui->listWidget->setCurrentRow(1);
            QElapsedTimer sinceCancel;
            Attempt a;
            b.h.prompts.shown.clear();
            b.h.prompts.answerNextDialog([&](QDialog* d) {
                const int r = d->exec();
                a.cancel = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
                return r;
            });
            // The user leaves the PIN prompt open and cancels the progress dialog instead.
            b.h.prompts.answerNextDialog([&](QDialog* d) {
                QTimer::singleShot(300, d, [&] {
                    sinceCancel.start();
                    b.page->progress()->cancel();
                });
                return d->exec();
            });
            StallProbe probe(beforeTheOpen);
            probe.start();
            b.page->connectAction()->trigger();
            a.stall = probe.stop();
            a.failed = a.cancel < 0 ? "the PIN was not asked" : nullptr;
            return a;
        },
        [&b] {
            ShellHarness::waitFor([&b] { return !b.page->worker()->isTaskRunning(); },
                                  std::chrono::seconds(30));
        });
}

void BM_SilentTcpPeerCancelled(benchmark::State& state) {
    ConnectBench b;
    if (!started(state, b, {})) {
        return;
    }
    SilentTcpPeer silent;
    writeConnectMethods(Varnok::LogicContext::connectMethodsPath(),
                        {{"Pocket GNSS", 1, {{"Port", 0}, {"Server", 102}}}});
    measure(
        state, "silent TCP peer, cancelled",
        [&] {
            b.openPage(102);
            b.ui->leIP->setText(QStringLiteral("127.0.0.1"));
            b.ui->lePort->setText(QString::number(silent.port()));
            Attempt a;
            b.h.prompts.shown.clear();
            b.h.prompts.answerNextDialog([&](QDialog* d) {
                QElapsedTimer sinceCancel;
                QTimer poll;
                poll.setInterval(10);
                int pollsWhileOpening = 0;
                // Half a second of a hanging open is watched, then the user cancels.
                QObject::connect(&poll, &QTimer::timeout, [&] {
                    if (opening() && ++pollsWhileOpening == 50) {
                        sinceCancel.start();
                        b.page->progress()->cancel();
                    }
                });
                poll.start();
                const int r = d->exec();
                a.cancel = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
                return r;
            });
            StallProbe probe(opening);
            probe.start();
            b.page->connectAction()->trigger();
            a.stall = probe.stop();
            a.failed = a.cancel < 0 ? "the open was not under way when cancelled" : nullptr;
            return a;
        },
        // The open ends within its own bound before the next one may start.
        [] { ShellHarness::waitFor([] { return !opening(); }, std::chrono::seconds(30)); });
}

}  // namespace

BENCHMARK(BM_SerialOutOfPassThrough)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LateBluetoothLink)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairingWaitsOnItsPin)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairingCancelledAtItsPin)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SilentTcpPeerCancelled)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    ShellHarness::application();  // offscreen unless told otherwise
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
