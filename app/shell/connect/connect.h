#pragma once

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "connect_methods_config.h"
#include "serial_ports.h"
#include "static_stations_config.h"
#include "widget.h"

class QAction;
class QDialog;
class QListWidgetItem;
class QProcess;
class QTimer;

namespace Brevan2011 {
namespace BVComm {
class Bluetooth;
}
}  // namespace Brevan2011

namespace Ui {
class Connect;
}

namespace Varnok {

class BluetoothBinder;
class ConnectingProgress;
class ConnectionLauncher;
class WorkerThread;

// The "Connection" page: maker, device type, method and, as the method needs, serial port and
// baud, a Bluetooth receiver, a Wi-Fi channel or an address; connects under the progress
// dialog, remembers what worked and returns to the menu. The radio's search, pairing and
// bindings are the BluetoothBinder's; the blocking opens on the worker the
// ConnectionLauncher's.
class Connect : public Widget {
    Q_OBJECT

public:
    using BluetoothFactory = std::function<std::unique_ptr<Brevan2011::BVComm::Bluetooth>()>;

    // Search row state (role 33), device name (role 34) and address (role 35) of the list.
    static constexpr int kStateRole = Qt::UserRole + 1;
    static constexpr int kNameRole = Qt::UserRole + 2;
    static constexpr int kAddressRole = Qt::UserRole + 3;
    static constexpr int kConnectTimeoutMs = 60000;
    // How long the page waits for a search it stops when it is destroyed.
    static constexpr unsigned long kSearchJoinMs = 5000;

    enum Result {
        kStarted = 0,
        kFailed = 1,
        kRefused = 2,
        kCloseFailed = 3,
        kNoMatchedPort = 1413,
        kPortInUse = 2404,
        kNoDevice = 2405,
        kConnecting = 2406,
        // The serial device exists but this user may not open it.
        kNoPermission = 2413,
    };

    explicit Connect(QWidget* parent = nullptr);
    ~Connect() override;

    void activate() override;
    void setEditorsEnabled(bool on) override;

    // The Bluetooth objects of later searches (the platform's unless replaced; tests pass one
    // over a fake backend).
    static void setBluetoothFactory(BluetoothFactory factory);

    // "GNSS-<name> (<hex address>)", the prefix not doubled.
    static QString deviceLabel(const QString& name, quint64 address);
    // The text reportResult shows for a result; "" for none.
    static QString resultText(int code);
    // The wireless manager's command ("WIFI"): VARNOK_WIRELESS_MANAGER, else
    // nm-connection-editor when on the PATH; empty when neither.
    static QStringList wirelessManagerCommand();
    // The Bluetooth settings' command ("Sys. BT"): VARNOK_BLUETOOTH_MANAGER, else the desktop's
    // own panel (GNOME, KDE), blueman-manager or any of the panels on the PATH; empty when none.
    static QStringList bluetoothManagerCommand();

    // For tests and tools.
    int result() const { return result_; }
    int method() const { return method_; }
    int comPort() const { return comPort_; }
    int currentRow() const { return currentRow_; }
    int previousRow() const { return previousRow_; }
    QAction* connectAction() const { return connectAction_; }
    QAction* breakAction() const { return breakAction_; }
    ConnectingProgress* progress() const { return progress_; }
    WorkerThread* worker() const { return worker_; }
    const QList<StaticStation>& stations() const { return stations_; }
    Ui::Connect* form() const { return ui_.get(); }

    // Lists the serial devices present again; the chosen number stays chosen.
    void refreshPorts();

    // Station bookkeeping after a station device connects; false when the user refuses.
    bool rememberStation(const QString& receiverId);
    // Asks for a receiver's PIN while it is paired (the prompt closes itself after a while);
    // false when the user gives none. GUI thread; a pairing on the worker asks through here.
    bool askPin(const QString& name, std::string& pin);
    // Whether a pairing (with its search, or a forget and pair again) is under way.
    bool isPairing() const;
    void rememberBinding();
    void addFoundDevice(const QString& name, quint64 address);

    // The form's editors, joined in the constructor.
    void on_comboBox_connect_currentIndexChanged(int index);
    void on_comboBox_manufacture_currentIndexChanged(int index);
    void on_comboBox_port_currentIndexChanged(int index);
    void on_cbDeviceType_currentIndexChanged(int index);
    void on_cbAuto_stateChanged(int state);
    void on_leIP_textChanged(const QString& text);
    void on_lePort_textChanged(const QString& text);
    void on_cbServer_currentIndexChanged(int index);
    void on_cbServer_editTextChanged(const QString& text);

signals:
    void backToMenu();

public slots:
    void onConnectSucceeded();
    void onConnectingCanceled();
    void onConnectionFailed();
    void onConnect();
    void onDisConn();
    void exec();
    void onSearch();
    void onStop();
    void onItemDoubleClicked(QListWidgetItem* item);
    void onItemClicked(QListWidgetItem* item);
    void onBtSystemClicked();
    void onSearchFinished();

private slots:
    void onConnectingTimedOut();
    void onCurrentRowChanged(int row);

private:
    // Methods the page tells apart (item data of the method box).
    static constexpr int kZorBt = 1;
    static constexpr int kSysBt = 101;
    // The highest COM number a Bluetooth binding is offered when the configured ones are all
    // serial devices'.
    static constexpr int kMaxBluetoothCom = 255;
    // The search row's idle state (role 33).
    static constexpr int kSearchIdle = 0;
    // How long a settings program that is killed may take to end.
    static constexpr int kManagerKillWaitMs = 3000;

    void createActions();
    void fillBaudsAndPorts();
    void fillManufacturers();
    void loadDeviceTypes();
    void fillDeviceTypes(const QStringList& names, const QList<int>& values);
    void fillStations();
    void loadConnectionParams();
    void saveConnectionParams();
    int deviceValue() const;
    void showRows();
    void showStation(const QString& name);
    bool validateInputs();
    void runConnection();
    void prepareConnection();
    void reportResult(int code);
    void finishConnection();
    void joinAttemptSignals();
    void cutSignals();
    void setupSearchList();
    void setSearchState(int state);
    void loadBoundDevices();
    void clearFoundDevices();
    int bindSelectedDevice();
    void markBoundRow();
    void createManagerProcess();
    void ensureProgress();
    void connectListSignals();
    void stopSearchForConnection();
    void setupPairedList();
    void loadPairedDevices();
    int bindPairedDevice();
    // After a paired receiver refused the link: asks to forget and pair it again, and does.
    // False when there is nothing to offer (the failure is then shown as it is).
    bool offerPairAgain(const QString& failure);
    void fillPorts(const QMap<int, SerialDevice>& devices);
    // Binds the receiver to the COM number on the worker, pairing it first when it asks to be;
    // the attempt goes on in onBound. kStarted, or the result that ends the attempt.
    int startBinding(quint64 address);
    void onBound(int code);
    // A pairing that ended without a connection attempt, in log.txt: "cancelled", "failed: ...".
    void logPairing(const QString& outcome) const;
    // "GNSS-1001 00:02:5B:00:10:01 on COM3": the chosen row's name, the address, the COM number.
    QString pairingText(quint64 address, unsigned com) const;
    // Ends a pairing at once: its PIN prompt closes and its late result is dropped.
    void cancelPairing();
    // The connect after the checks: the device manager's part under the progress dialog.
    void startAttempt();
    // The progress dialog's modal loop; a forget-and-pair-again asked for inside it runs after.
    void runProgress();
    void runPairAgain();
    void onPairedAgain(int code);

    std::unique_ptr<Ui::Connect> ui_;
    QAction* connectAction_ = nullptr;
    QAction* breakAction_ = nullptr;
    bool searchListReady_ = false;
    bool managerProcessReady_ = false;
    bool stopRequested_ = false;
    bool listSignalsReady_ = false;
    int method_ = 0;
    int comPort_ = 1;
    int result_ = 0;
    int currentRow_ = 1;
    int previousRow_ = 1;
    QList<quint64> addresses_;
    QStringList names_;
    ConnectMethodsConfig methods_;
    QProcess* process_ = nullptr;
    ConnectingProgress* progress_ = nullptr;
    QList<StaticStation> stations_;
    // The worker runs one task at a time: a search, a pairing or an open.
    WorkerThread* worker_ = nullptr;
    std::unique_ptr<BluetoothBinder> binder_;
    std::unique_ptr<ConnectionLauncher> launcher_;
    QList<int> configuredPorts_;
    SerialPorts serialPorts_;
    QList<SerialDevice> serialDevices_;
    QMap<int, SerialDevice> portDevices_;  // the numbered serial devices present
    bool portsListed_ = false;
    QString failureText_;
    QDialog* pinDialog_ = nullptr;  // the PIN prompt while it is shown
    // The user cancelled the PIN prompt of the pairing under way: it ends without a word.
    bool pinRefused_ = false;
    bool inProgressLoop_ = false;
    quint64 pairAgainAddress_ = 0;  // asked for while the progress dialog ran
    QString pairingTarget_;         // the receiver being paired, as log.txt names it
};

}  // namespace Varnok
