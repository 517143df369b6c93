/*
 * Runs Bluetooth search and pairing through the BVComm library on a shared worker thread and
 * carries their results back to the GUI thread. The search reports each device through a free
 * callback, which finds the binder through the global g_binder and queues deviceFound on it. A
 * pairing runs as a PairTask; PIN requests raised during it cross to the GUI prompt through a
 * PinBridge, and the worker waits there for the answer. When the worker finishes, onWorkerFinished
 * takes each run's code once and hands it to that run's Done callback. ensure must succeed before
 * startSearch or listPaired do anything, and remember keeps the stored bindings with the most
 * recently used first.
 */
#include "bluetooth_binder.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "BVComm/Bluetooth.h"
#include "BVComm/IThreadTask.h"
#include "BVComm/RfcommPort.h"
#include "bt_bindings_config.h"
#include "timer_scale.h"
#include "worker_thread.h"

namespace Varnok {

namespace {

using Brevan2011::BVComm::Bluetooth;

// How much longer than its prompt a pairing waits for the PIN to come back.
constexpr int kPinAnswerGraceMs = 5000;

// Read on the search thread; set by the binder, cleared when it goes.
std::atomic<BluetoothBinder*> g_binder{nullptr};

// A function-local static shared by every binder. While it is empty, ensure builds a real
// Bluetooth object; setFactory replaces it for later ensure calls.
BluetoothBinder::Factory& factory() {
    static BluetoothBinder::Factory made;
    return made;
}

// The search's result callback: copies the device and hands it to the binder's thread.
void onBluetoothDevice(const std::wstring& name, std::uint64_t* address, std::uint32_t*) {
    // Null once the binder's destructor has cleared it; results arriving then are dropped.
    BluetoothBinder* binder = g_binder.load();
    if (binder == nullptr || address == nullptr) {
        return;
    }
    const QString label = QString::fromStdWString(name);
    // The address is read here on the search thread, and the queued call carries only copies of it
    // and of the name.
    const quint64 value = *address;
    // The binder is also the call's context, so it runs on the binder's thread. The guard skips
    // the emit if the binder is gone by then.
    QPointer<BluetoothBinder> guard(binder);
    QMetaObject::invokeMethod(
        binder,
        [guard, label, value] {
            if (guard) {
                emit guard->deviceFound(label, value);
            }
        },
        Qt::QueuedConnection);
}

// Why the Bluetooth link could not be opened, from its errno value; "" for none.
QString linkFailure(int error) {
    switch (error) {
        // An empty string for 0 lets lastLinkFailure tell whether a line break is needed before
        // its channel note.
        case 0:
            return QString();
        case ECONNREFUSED:
            return QCoreApplication::translate("Connect", "The receiver refused the connection.");
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ETIMEDOUT:
            return QCoreApplication::translate(
                "Connect", "The receiver did not answer: is it switched on and in range?");
        case EAFNOSUPPORT:
        case ENODEV:
        case ENETDOWN:
        case EADDRNOTAVAIL:
            return QCoreApplication::translate("Connect", "No Bluetooth adapter found.");
        case EACCES:
        case EPERM:
            return QCoreApplication::translate("Connect", "Bluetooth access was denied.");
        default:
            return QCoreApplication::translate("Connect", "Bluetooth error: %1")
                .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

}  // namespace

// These copy the library's codes, so callers can compare results without that header.
const int BluetoothBinder::kNoAdapter = Bluetooth::kNoAdapter;
const int BluetoothBinder::kTimedOut = Bluetooth::kTimedOut;

// Carries a PIN request of a pairing on the worker to the page's prompt and the answer back.
// The worker waits for the answer, bounded by the prompt's own close, and gives up at a cancel.
class BluetoothBinder::PinBridge : public std::enable_shared_from_this<BluetoothBinder::PinBridge> {
public:
    PinBridge(BluetoothBinder* owner, PinPrompt prompt)
        : owner_(owner), prompt_(std::move(prompt)) {}

    // GUI thread, before a pairing starts.
    void arm() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Clearing cancelled_ here keeps a cancel from an earlier pairing from refusing this one's
        // PIN request.
        cancelled_ = false;
        // The worker's wait is the scaled prompt timeout plus the grace. If uiMs(kPinTimeoutMs)
        // gave 30000, ask would wait 35000 ms.
        waitMs_ = uiMs(kPinTimeoutMs) + kPinAnswerGraceMs;
    }
    // Any thread: a request waiting gives up, later ones are refused.
    void cancel() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancelled_ = true;
        }
        // The notify comes after the lock is released, so the woken ask can take the mutex at
        // once.
        answered_.notify_all();
    }

    // The pairing's thread.
    bool ask(const std::wstring& name, std::string& pin) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (cancelled_) {
            return false;
        }
        // Each request gets a new id, so an answer meant for an earlier request fails the
        // answeredId_ test and is ignored.
        const std::uint64_t id = ++asked_;
        waiting_ = true;
        const auto bound = std::chrono::milliseconds(waitMs_);
        // The mutex is released before posting, so prompt on the GUI thread can take it while this
        // thread is away.
        lock.unlock();
        std::weak_ptr<PinBridge> self = weak_from_this();
        const QString label = QString::fromStdWString(name);
        // The prompt is queued on the application object, and so runs on the GUI thread. The weak
        // pointer turns it into a no-op if the bridge has been destroyed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, label] {
                if (const std::shared_ptr<PinBridge> bridge = self.lock()) {
                    bridge->prompt(id, label);
                }
            },
            Qt::QueuedConnection);
        lock.lock();
        // wait_for returns the predicate's value, so it is false when the bound ran out with
        // neither a cancel nor this request's answer.
        const bool answered =
            answered_.wait_for(lock, bound, [&] { return cancelled_ || answeredId_ == id; });
        waiting_ = false;
        const bool given = answered && !cancelled_ && answeredId_ == id && given_;
        if (given) {
            // The swap moves the PIN into the caller's string without a copy. The fill below then
            // wipes what remains in answer_, whether that is the caller's old contents or an
            // unused answer.
            pin.swap(answer_);
        }
        std::fill(answer_.begin(), answer_.end(), '\0');
        answer_.clear();
        return given;
    }

private:
    // GUI thread: the prompt, unless the pairing stopped waiting meanwhile.
    void prompt(std::uint64_t id, const QString& name) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The prompt is skipped if ask already timed out (waiting_ is false), a newer request
            // replaced this one, or a cancel came.
            if (cancelled_ || !waiting_ || id != asked_) {
                return;
            }
        }
        std::string answer;
        // The prompt runs without the mutex, so it may block while ask waits. owner_ is null once
        // the binder is gone, and an empty prompt_ counts as no answer.
        const bool given = owner_ && prompt_ && prompt_(name, answer);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The answer is kept only if the same request is still waiting. Otherwise the PIN
            // stays in the local string and is wiped below.
            if (waiting_ && id == asked_ && !cancelled_) {
                answeredId_ = id;
                given_ = given;
                answer_.swap(answer);
            }
        }
        answered_.notify_all();
        std::fill(answer.begin(), answer.end(), '\0');
    }

    QPointer<BluetoothBinder> owner_;  // GUI thread only
    PinPrompt prompt_;                 // GUI thread only
    std::mutex mutex_;
    std::condition_variable answered_;
    bool cancelled_ = false;
    bool waiting_ = false;
    int waitMs_ = kPinTimeoutMs + kPinAnswerGraceMs;
    // asked_ is the id of the latest request and answeredId_ the id the last kept answer belongs
    // to. given_ says whether the prompt supplied a PIN.
    std::uint64_t asked_ = 0;
    std::uint64_t answeredId_ = 0;
    bool given_ = false;
    std::string answer_;
};

// A pairing, run by the worker: its code is read once it finished. Stop makes it give up.
class BluetoothBinder::PairTask : public Brevan2011::BVComm::IThreadTask {
public:
    std::function<int()> job;
    Bluetooth* bluetooth = nullptr;
    std::shared_ptr<PinBridge> pins;
    std::atomic<int> code{0};

    bool Start() override {
        if (!job || bluetooth == nullptr) {
            return false;
        }
        // Failure is preset so a run that never sets code reports failure. The bridge is armed
        // before pairing is allowed, so the first PIN request is not refused.
        code = Bluetooth::kGeneralFailure;
        pins->arm();
        bluetooth->AllowPairing();
        return true;
    }
    void Run() override { code = job(); }
    void Stop() override {
        // Cancelling the bridge first wakes an ask that is waiting, so CancelPairing is not held
        // up behind the PIN wait.
        pins->cancel();
        bluetooth->CancelPairing();
    }
};

BluetoothBinder::BluetoothBinder(WorkerThread* worker, PinPrompt prompt,
                                 const std::string& bindingsPath)
    : worker_(worker),
      bindings_(std::make_unique<BtBindingsConfig>(bindingsPath)),
      pins_(std::make_shared<PinBridge>(this, std::move(prompt))) {
    // Each end of a worker task goes to onWorkerFinished, which decides whether that end belongs
    // to a pairing run.
    connect(worker_, &QThread::finished, this, &BluetoothBinder::onWorkerFinished);
    // The most recently constructed binder receives search results.
    g_binder.store(this);
}

BluetoothBinder::~BluetoothBinder() {
    BluetoothBinder* self = this;
    // The pointer is cleared only while it still points here, so a newer binder's registration
    // survives.
    g_binder.compare_exchange_strong(self, nullptr);
    bluetooth_.reset();
}

void BluetoothBinder::setFactory(Factory made) {
    factory() = std::move(made);
}

bool BluetoothBinder::ensure() {
    if (bluetooth_) {
        return true;
    }
    const Factory& made = factory();
    // A factory that returns null makes ensure fail, and later calls try again.
    bluetooth_ = made ? made() : std::make_unique<Bluetooth>();
    if (!bluetooth_) {
        return false;
    }
    // Asked on the worker that pairs: the prompt runs on this thread.
    bluetooth_->SetPinCallback([pins = pins_](const std::wstring& name, std::string& pin) {
        return pins->ask(name, pin);
    });
    return true;
}

bool BluetoothBinder::startSearch() {
    if (!bluetooth_) {
        return false;
    }
    bluetooth_->SetResultCallback(&onBluetoothDevice);
    bluetooth_->SetSearchTime(uiMs(Bluetooth::kDefaultSearchMs));
    // Registering again makes this binder the one that receives results, even if another took over
    // since construction.
    g_binder.store(this);
    searchStarted_ = worker_->startTask(bluetooth_.get());
    return searchStarted_;
}

int BluetoothBinder::searchCode() const {
    return bluetooth_ ? bluetooth_->GetErrorCode() : 0;
}

bool BluetoothBinder::isSearching() const {
    return searchStarted_ && worker_->isTaskRunning();
}

bool BluetoothBinder::takeSearchEnd() {
    // A report of an earlier task's end while the search still runs is not the search's.
    if (!searchStarted_ || worker_->isTaskRunning()) {
        return false;
    }
    searchStarted_ = false;
    return true;
}

int BluetoothBinder::listPaired(QList<Device>& out) {
    // out is emptied even when there is no Bluetooth object; 0 is returned then.
    out.clear();
    if (!bluetooth_) {
        return 0;
    }
    std::vector<Bluetooth::Device> paired;
    const int code = bluetooth_->ListPairedDevices(paired);
    for (const Bluetooth::Device& d : paired) {
        out.append({QString::fromStdWString(d.name), d.address});
    }
    return code;
}

bool BluetoothBinder::bind(quint64 address, unsigned com, Done done) {
    Bluetooth* bluetooth = bluetooth_.get();
    return startPairing(
        [bluetooth, address, com] { return bluetooth->BindBluetooth(address, com, 0); },
        std::move(done));
}

bool BluetoothBinder::pairAgain(quint64 address, unsigned com, Done done) {
    Bluetooth* bluetooth = bluetooth_.get();
    return startPairing(
        [bluetooth, address, com] {
            // The bind runs only after the forget returned 0; otherwise the forget's code becomes
            // the run's result.
            int code = bluetooth->ForgetDevice(address);
            if (code == 0) {
                code = bluetooth->BindBluetooth(address, com, 0);
            }
            return code;
        },
        std::move(done));
}

bool BluetoothBinder::startPairing(std::function<int()> job, Done done) {
    // Refused while the worker runs any task, search included. One PairTask is reused, and its
    // bridge is set only once.
    if (!ensure() || worker_->isTaskRunning()) {
        return false;
    }
    if (!pairTask_) {
        pairTask_ = std::make_unique<PairTask>();
        pairTask_->pins = pins_;
    }
    pairTask_->bluetooth = bluetooth_.get();
    pairTask_->job = std::move(job);
    if (!worker_->startTask(pairTask_.get())) {
        // A task that failed to start drops its job, so onWorkerFinished has no run to settle.
        pairTask_->job = nullptr;
        return false;
    }
    // pairRuns_ counts started runs. onWorkerFinished settles a run when this count moves ahead of
    // pairRunsTaken_.
    ++pairRuns_;
    pairDone_ = std::move(done);
    return true;
}

BluetoothBinder::Done BluetoothBinder::takeDone() {
    return std::exchange(pairDone_, nullptr);
}

void BluetoothBinder::cancelPairing() {
    // Clearing the callback first means onWorkerFinished treats the run as cancelled. The worker
    // is stopped only while this run's result has not been taken.
    pairDone_ = nullptr;  // a late result is dropped
    pins_->cancel();
    if (pairRunsTaken_ != pairRuns_) {
        worker_->stopTask();
    }
}

void BluetoothBinder::onWorkerFinished() {
    // Each run's result is taken once, whichever report of the thread's end comes first.
    if (worker_->isTaskRunning() || pairRunsTaken_ == pairRuns_) {
        return;
    }
    pairRunsTaken_ = pairRuns_;
    const int code = pairTask_->code.load();
    pairTask_->job = nullptr;
    Done done = std::exchange(pairDone_, nullptr);
    if (done) {
        done(code);
    } else if (code == 0 && bluetooth_) {
        bluetooth_->DeleteBluetooth();  // a cancelled attempt leaves no binding behind
    }
}

void BluetoothBinder::releaseBinding() {
    if (bluetooth_) {
        bluetooth_->DeleteBluetooth();
    }
}

void BluetoothBinder::abandon() {
    if (bluetooth_) {
        // The binding is deleted, then the Bluetooth object and the pair task are let go of
        // without being destroyed.
        bluetooth_->DeleteBluetooth();
        (void)bluetooth_.release();
    }
    (void)pairTask_.release();
}

void BluetoothBinder::remembered(QStringList& names, QList<quint64>& addresses) const {
    bindings_->load(names, addresses);
}

void BluetoothBinder::remember(const QString& name, quint64 address) {
    QStringList names;
    QList<quint64> stored;
    bindings_->load(names, stored);
    // Names are padded to the address count, so both lists move in step by index.
    while (names.size() < stored.size()) {
        names.append(QString());
    }
    const qsizetype at = stored.lastIndexOf(address);
    // A known address moves to the front and keeps its stored name. For example, stored A, B, C
    // becomes C, A, B when C is bound again. A new address is put first with the given name.
    if (at >= 0) {
        stored.move(at, 0);
        names.move(at, 0);
    } else {
        stored.prepend(address);
        names.prepend(name);
    }
    bindings_->save(names, stored);
}

QString BluetoothBinder::hint(int code) {
    // Codes not listed here give an empty hint, and withHint then returns the message unchanged.
    switch (code) {
        case Bluetooth::kRadioOff:
            return QCoreApplication::translate("Connect", "Switch Bluetooth on.");
        case Bluetooth::kNoAdapter:
            return QCoreApplication::translate("Connect", "No Bluetooth adapter found.");
        case Bluetooth::kAccessDenied:
            return QCoreApplication::translate(
                "Connect",
                "Bluetooth is not allowed for this user: add your user to the "
                "bluetooth group and log in again.");
        case Bluetooth::kServiceNotRunning:
            return QCoreApplication::translate(
                "Connect",
                "The Bluetooth service is not running: start it (\"sudo systemctl "
                "start bluetooth\").");
        case Bluetooth::kRadioBlocked:
            return QCoreApplication::translate(
                "Connect",
                "Bluetooth is blocked: switch airplane mode off or unblock it "
                "(\"rfkill unblock bluetooth\").");
        case Bluetooth::kNotAuthenticated:
            return QCoreApplication::translate("Connect",
                                               "The receiver was not paired: check its PIN.");
        case Bluetooth::kTimedOut:
        case Bluetooth::kUnreachable:
            return QCoreApplication::translate(
                "Connect", "The receiver did not answer: is it switched on and in range?");
        default:
            return QString();
    }
}

QString BluetoothBinder::withHint(const QString& message, int code) {
    const QString line = hint(code);
    return line.isEmpty() ? message : message + QLatin1Char('\n') + line;
}

QString BluetoothBinder::lastLinkFailure(bool* denied) {
    const int error = Brevan2011::BVComm::LastBluetoothConnectError();
    QString why = linkFailure(error);
    if (Brevan2011::BVComm::LastBluetoothChannelGuessed()) {
        if (!why.isEmpty()) {
            why += QLatin1Char('\n');
        }
        why += QCoreApplication::translate(
            "Connect", "The receiver listed no serial port service; channel 1 was tried.");
    }
    // denied is set only for EACCES or EPERM, the errors that linkFailure reports as access
    // denied.
    if (denied != nullptr) {
        *denied = error == EACCES || error == EPERM;
    }
    return why;
}

}  // namespace Varnok
