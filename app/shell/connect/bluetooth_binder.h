#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class BtBindingsConfig;

namespace Brevan2011 {
namespace BVComm {
class Bluetooth;
}
}  // namespace Brevan2011

namespace Varnok {

class WorkerThread;

// The connection page's Bluetooth: the radio's search with its found receivers handed to the
// GUI thread, the binding of a receiver to a COM number (pairing it first on the worker, its
// PIN asked through the page), forgetting a receiver, the paired receivers, the remembered
// bindings, and what the radio's codes mean to the user. GUI thread, but where it says so.
class BluetoothBinder : public QObject {
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<Brevan2011::BVComm::Bluetooth>()>;
    // Asks the user for a receiver's PIN (GUI thread); false when none is given.
    using PinPrompt = std::function<bool(const QString& name, std::string& pin)>;
    using Done = std::function<void(int code)>;

    struct Device {
        QString name;
        quint64 address = 0;
    };

    // The radio's codes the page tells apart.
    static const int kNoAdapter;
    static const int kTimedOut;
    // How long the PIN prompt waits for the user; the pairing waits a little longer.
    static constexpr int kPinTimeoutMs = 30000;

    BluetoothBinder(WorkerThread* worker, PinPrompt prompt, const std::string& bindingsPath);
    ~BluetoothBinder() override;

    // The Bluetooth objects made from now on (the platform's unless replaced; tests pass one
    // over a fake backend).
    static void setFactory(Factory factory);

    // Makes the Bluetooth object once; false when there is none.
    bool ensure();
    bool ready() const { return static_cast<bool>(bluetooth_); }

    // Starts a search on the worker; what it finds arrives as deviceFound. False when it could
    // not start (searchCode() says why).
    bool startSearch();
    // The last search's (or start's) code: 0 or 10110 when the lookup simply ended.
    int searchCode() const;
    // Whether a search runs on the worker now.
    bool isSearching() const;
    // True once for the end of the search started last, when the worker has finished it.
    bool takeSearchEnd();

    // Every paired receiver with a serial port; the radio's code (0 when listed).
    int listPaired(QList<Device>& out);

    // Binds the receiver to the COM number on the worker, pairing it first when it asks to be;
    // done gets the code on this thread unless the pairing is cancelled first. False when the
    // worker is busy or there is no radio.
    bool bind(quint64 address, unsigned com, Done done);
    // The same after forgetting the receiver's pairing, for a receiver reset to its factory
    // state that no longer knows it.
    bool pairAgain(quint64 address, unsigned com, Done done);
    // Whether a pairing (with its search, or a forget and pair again) is under way.
    bool isPairing() const { return static_cast<bool>(pairDone_); }
    // The pairing's continuation, taken away: the pairing is then the caller's to end.
    Done takeDone();
    // Ends a pairing at once: a PIN request gives up and its late result is dropped.
    void cancelPairing();
    // The COM number leads to its own device again.
    void releaseBinding();
    // The worker could not be stopped: leaves the radio and the pairing task to it, but not
    // the binding the radio holds.
    void abandon();

    // The remembered receivers, most recently bound first (names without the "GNSS-" prefix).
    void remembered(QStringList& names, QList<quint64>& addresses) const;
    // Puts a bound receiver first in the remembered list, once.
    void remember(const QString& name, quint64 address);

    // What to do about a radio's code, for the line after a message; "" for none.
    static QString hint(int code);
    static QString withHint(const QString& text, int code);
    // Why the last link to a receiver failed, a line each; "" for no reason known.
    // denied: the receiver refused access (it may have lost its pairing).
    static QString lastLinkFailure(bool* denied);

signals:
    // A receiver the search found, on the GUI thread, in the order found.
    void deviceFound(const QString& name, quint64 address);

private:
    class PinBridge;
    class PairTask;

    bool startPairing(std::function<int()> job, Done done);
    void onWorkerFinished();

    WorkerThread* worker_;
    std::unique_ptr<BtBindingsConfig> bindings_;
    std::unique_ptr<Brevan2011::BVComm::Bluetooth> bluetooth_;
    std::shared_ptr<PinBridge> pins_;
    std::unique_ptr<PairTask> pairTask_;
    Done pairDone_;
    std::uint64_t pairRuns_ = 0;
    std::uint64_t pairRunsTaken_ = 0;
    bool searchStarted_ = false;  // a search's end not yet taken
};

}  // namespace Varnok
