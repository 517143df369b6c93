/*
 * Drives the receiver connection page. Its boxes are filled from config files and the saved
 * parameters, and each method shows its own fields. Connect validates the fields, prepares the
 * port (closing the current link, checking access, or binding a Bluetooth receiver through
 * BluetoothBinder), then shows a ConnectingProgress dialog while a short timer calls exec to start
 * DeviceManager::connectDevice. The dialog's signals and the observer's connectionFailed end the
 * attempt. On success the parameters are saved, a station may be stored, and backToMenu is queued.
 * The binder and the launcher share one WorkerThread for searches and pairings.
 */
#include "connect.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <string>
#include <utility>

#include "bluetooth_binder.h"
#include "com_port_map.h"
#include "connect_log.h"
#include "connect_bauds_config.h"
#include "connecting_progress.h"
#include "connection_launcher.h"
#include "connection_params_config.h"
#include "device_manager.h"
#include "device_observer.h"
#include "logic_context.h"
#include "prompts.h"
#include "timer_scale.h"
#include "ui_connect.h"
#include "worker_thread.h"

namespace Varnok {

namespace {

// Passed to DeviceManager::setManufacturer in every exec.
constexpr int kManufacturer = 2;
// Socket port used with a channel's address when the channel row is shown.
constexpr int kWifiPort = 1212;
constexpr int kExecDelayMs = 50;
// Maps a saved type name back to its value by trying 1 to 5 against ConnectLog's names. An unknown
// name gives 0, which selects something only if a type carries 0.
int deviceTypeValue(const QString& name) {
    for (int v = 1; v <= 5; ++v) {
        if (name == ConnectLog::deviceTypeName(v)) {
            return v;
        }
    }
    return 0;
}

// Names from the methods file are translated in the "Translate" context, not under this class.
QString translated(const QString& word) {
    return QCoreApplication::translate("Translate", word.toUtf8().constData());
}

// Both the anchored validator pattern and the numeric range must pass. For example, "8080" passes,
// "0" and "70000" fail on range, and "" fails toUInt.
bool validPort(const QString& text) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(LogicContext::createValidator(3, 0, 0)));
    bool ok = false;
    const uint value = text.toUInt(&ok);
    return pattern.match(text).hasMatch() && ok && value >= 1 && value <= 65535;
}

// Four dotted numbers of a text that passed the address check.
void parseIpv4(const QString& text, std::uint8_t out[4]) {
    // A missing part reads as 0. The caller has already checked the address.
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(parts.value(i).toUInt());
    }
}

void selectByData(QComboBox* box, const QVariant& data) {
    // When no item carries the data, the current choice stays, so a stale saved value changes
    // nothing.
    const int index = box->findData(data);
    if (index >= 0) {
        box->setCurrentIndex(index);
    }
}

}  // namespace

// The worker is parented to this page. The binder and the launcher share it, and the binder's PIN
// prompt calls back into askPin here.
Connect::Connect(QWidget* parent)
    : Widget(parent),
      ui_(std::make_unique<Ui::Connect>()),
      methods_(LogicContext::connectMethodsPath()),
      worker_(new WorkerThread(this)) {
    ui_->setupUi(this);
    binder_ = std::make_unique<BluetoothBinder>(
        worker_, [this](const QString& name, std::string& pin) { return askPin(name, pin); },
        LogicContext::btBindingsPath());
    connect(binder_.get(), &BluetoothBinder::deviceFound, this, &Connect::addFoundDevice);
    launcher_ = std::make_unique<ConnectionLauncher>(worker_);
    // The type and method handlers are joined before the boxes are filled. Filling the types then
    // cascades into the method box, and through it into the form layout.
    connect(ui_->comboBox_connect, &QComboBox::currentIndexChanged, this,
            &Connect::on_comboBox_connect_currentIndexChanged);
    connect(ui_->comboBox_manufacture, &QComboBox::currentIndexChanged, this,
            &Connect::on_comboBox_manufacture_currentIndexChanged);
    connect(ui_->comboBox_port, &QComboBox::currentIndexChanged, this,
            &Connect::on_comboBox_port_currentIndexChanged);
    connect(ui_->cbDeviceType, &QComboBox::currentIndexChanged, this,
            &Connect::on_cbDeviceType_currentIndexChanged);
    connect(ui_->cbAuto, &QCheckBox::stateChanged, this, &Connect::on_cbAuto_stateChanged);
    connect(ui_->leIP, &QLineEdit::textChanged, this, &Connect::on_leIP_textChanged);
    connect(ui_->lePort, &QLineEdit::textChanged, this, &Connect::on_lePort_textChanged);
    connect(ui_->cbServer, &QComboBox::currentIndexChanged, this,
            &Connect::on_cbServer_currentIndexChanged);
    connect(ui_->cbServer, &QComboBox::editTextChanged, this,
            &Connect::on_cbServer_editTextChanged);
    createActions();
    breakAction_->setEnabled(false);
    ui_->toolButton->hide();
    ui_->listWidget->hide();
    ui_->cbAuto->setChecked(true);
    ui_->lePort->setMaxLength(5);
    connect(ui_->listWidget, &QListWidget::currentRowChanged, this, &Connect::onCurrentRowChanged);

    fillBaudsAndPorts();
    fillManufacturers();
    loadDeviceTypes();
    fillStations();
    loadConnectionParams();
    if (method_ == 0) {
        // The method box may not have changed index: lay the form out once.
        on_comboBox_connect_currentIndexChanged(ui_->comboBox_connect->currentIndex());
    }

    // Going back closes the parent page.
    if (parent != nullptr) {
        connect(this, &Connect::backToMenu, parent, &QWidget::close);
    }
}

Connect::~Connect() {
    // Teardown order: the launcher stops taking opens, a running manager process is killed and
    // awaited for a while, then the worker is asked to stop and awaited.
    launcher_->takeOpens(false);
    if (process_ != nullptr && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(kManagerKillWaitMs);
    }
    if (worker_ != nullptr && worker_->isRunning()) {
        worker_->stopTask();
        if (!worker_->wait(kSearchJoinMs)) {
            // Never destroy a running thread: leave it and its task behind, but not the
            // binding it holds.
            worker_->setParent(nullptr);
            // Unparenting above keeps this page's child cleanup from deleting the running thread.
            // Clearing the pointer makes the delete below do nothing.
            worker_ = nullptr;
            binder_->abandon();
            launcher_->abandon();
        }
    }
    delete worker_;
    worker_ = nullptr;
}

void Connect::setBluetoothFactory(BluetoothFactory factory) {
    BluetoothBinder::setFactory(std::move(factory));
}

bool Connect::isPairing() const {
    return binder_->isPairing();
}

void Connect::createActions() {
    connectAction_ = createAction(tr("Connect"), this);
    breakAction_ = createAction(tr("Break"), this);
    connect(connectAction_, &QAction::triggered, this, &Connect::onConnect);
    connect(breakAction_, &QAction::triggered, this, &Connect::onDisConn);
}

void Connect::fillBaudsAndPorts() {
    ConnectBaudsConfig config(LogicContext::connectBaudsPath());
    // Item data holds the raw rate, which exec sends as the auto-baud list.
    for (int baud : config.bauds()) {
        ui_->comboBox_baud->addItem(tr("%1 b/s").arg(baud), baud);
    }
    configuredPorts_ = config.ports();
    refreshPorts();
    // The list follows plugging and unplugging while the page is shown; hidden, it is read
    // again when the page is shown (activate).
    auto* watch = new SerialPortWatch(this);
    connect(watch, &SerialPortWatch::portsChanged, this, [this] {
        if (isVisible()) {
            refreshPorts();
        }
    });
}

// Skips refilling when the devices equal those last shown, so the box and the user's choice
// survive repeated change signals. The first call always fills.
void Connect::refreshPorts() {
    QList<SerialDevice> devices = SerialPorts::present();
    if (portsListed_ && devices == serialDevices_) {
        return;
    }
    serialDevices_ = devices;
    fillPorts(serialPorts_.update(devices));
    portsListed_ = true;
}

// Rebuilds the port box. A serial method lists the configured numbers, then any detected device
// numbers not already listed. A Bluetooth method lists only configured numbers that no serial
// device or mapped path uses, or, if none is left, the first free number from 1 to
// kMaxBluetoothCom. For example, with configured {1,3} and a device on 3, serial lists 1 and 3,
// and Bluetooth lists 1.
void Connect::fillPorts(const QMap<int, SerialDevice>& devices) {
    portDevices_ = devices;
    QComboBox* box = ui_->comboBox_port;
    const QVariant chosen = box->currentData();
    // A Bluetooth binding takes a COM number of its own: none that leads to a serial device.
    const bool bluetooth = method_ == kZorBt || method_ == kSysBt;
    const auto serial = [this](int n) {
        return serialPorts_.holds(n) || !mappedComPortPath(n).isEmpty();
    };
    QList<int> numbers;
    for (int n : std::as_const(configuredPorts_)) {
        if (!bluetooth || !serial(n)) {
            numbers.append(n);
        }
    }
    if (bluetooth && numbers.isEmpty()) {
        for (int n = 1; n <= kMaxBluetoothCom; ++n) {
            if (!serial(n)) {
                numbers.append(n);
                break;
            }
        }
    }
    for (auto it = devices.cbegin(); !bluetooth && it != devices.cend(); ++it) {
        if (!numbers.contains(it.key())) {
            numbers.append(it.key());
        }
    }
    {
        // Blocked so that clear and add don't push passing indexes into comPort_; it is set once
        // at the end.
        const QSignalBlocker block(box);
        box->clear();
        for (int n : std::as_const(numbers)) {
            if (bluetooth) {
                box->addItem(SerialPorts::label(tr("COM"), n, nullptr), n);
                continue;
            }
            const auto found = devices.constFind(n);
            // A number the user's map leads elsewhere shows where it leads; an unplugged
            // device is named as it was listed.
            SerialDevice other;
            other.node = mappedComPortPath(n);
            if (other.node.isEmpty()) {
                other.description = serialPorts_.absentName(n);
            }
            const SerialDevice* shown = nullptr;
            if (found != devices.cend()) {
                shown = &found.value();
            } else if (!other.node.isEmpty() || !other.description.isEmpty()) {
                shown = &other;
            }
            box->addItem(SerialPorts::label(tr("COM"), n, shown), n);
        }
        // The earlier number is kept if it is still listed, else the first item. An empty box
        // gives -1, and comPort_ becomes 0.
        const int index = chosen.isValid() ? box->findData(chosen) : -1;
        box->setCurrentIndex(index >= 0 ? index : (box->count() > 0 ? 0 : -1));
    }
    comPort_ = box->currentData().toInt();
}

void Connect::fillManufacturers() {
    // Blocked so the first item doesn't run the manufacturer handler and load the types before the
    // constructor does.
    const QSignalBlocker block(ui_->comboBox_manufacture);
    ui_->comboBox_manufacture->addItem(QStringLiteral("ZOR"), QStringLiteral("ZOR"));
    ui_->comboBox_manufacture->addItem(QStringLiteral("TAMRU"), QStringLiteral("TAMRU"));
    ui_->comboBox_manufacture->setCurrentIndex(0);
}

void Connect::loadDeviceTypes() {
    QStringList names;
    QList<int> values;
    methods_.devices(names, values);
    fillDeviceTypes(names, values);
}

void Connect::fillDeviceTypes(const QStringList& names, const QList<int>& values) {
    QComboBox* box = ui_->cbDeviceType;
    {
        const QSignalBlocker block(box);
        box->clear();
        // Names and values are paired only up to the shorter list.
        for (int i = 0; i < names.size() && i < values.size(); ++i) {
            box->addItem(translated(names[i]), values[i]);
        }
    }
    // Going through -1 makes the last index always emit a change, even if it equals the old one,
    // so the method box is refilled for the new list.
    box->setCurrentIndex(-1);
    box->setCurrentIndex(box->count() - 1);
    box->setEnabled(box->count() >= 2);
}

void Connect::fillStations() {
    StaticStationsConfig* store = StaticStationsConfig::instance();
    store->load();
    stations_ = store->stations();
    const QSignalBlocker block(ui_->cbServer);
    ui_->cbServer->clear();
    for (int i = 0; i < stations_.size(); ++i) {
        // Item data is the index into stations_. No station is selected until the user or the
        // saved parameters pick one.
        ui_->cbServer->addItem(stations_[i].name, i);
    }
    ui_->cbServer->setCurrentIndex(-1);
}

void Connect::loadConnectionParams() {
    ConnectionParams p;
    ConnectionParamsConfig(LogicContext::connectionParamsPath()).load(p);
    // The type goes first because it refills the method box. The method then falls back to 101,
    // then to 0, when the saved one is not offered.
    selectByData(ui_->cbDeviceType, deviceTypeValue(p.devicetype));
    QComboBox* methods = ui_->comboBox_connect;
    int index = methods->findData(p.type);
    if (index < 0) {
        index = methods->findData(101);
    }
    if (index < 0) {
        index = methods->findData(0);
    }
    if (index >= 0) {
        methods->setCurrentIndex(index);
    }
    selectByData(ui_->comboBox_port, p.port);
    selectByData(ui_->comboBox_baud, p.baud);
    selectByData(ui_->comboBox_manufacture, p.manufacture);
    const int station = ui_->cbServer->findText(p.staticstation);
    if (station >= 0) {
        ui_->cbServer->setCurrentIndex(station);
    }
    ui_->leIP->setText(p.ip);
    // A saved server port of 0 shows as an empty field.
    ui_->lePort->setText(p.serverport == 0 ? QString() : QString::number(p.serverport));
    if (p.channel >= 0 && p.channel < ui_->cbChannel->count()) {
        ui_->cbChannel->setCurrentIndex(p.channel);
    }
}

void Connect::saveConnectionParams() {
    ConnectionParamsConfig config(LogicContext::connectionParamsPath());
    ConnectionParams p;
    // Loading first keeps fields this page doesn't set at their stored values.
    config.load(p);
    p.type = method_;
    p.port = ui_->comboBox_port->currentData().toInt();
    p.baud = ui_->comboBox_baud->currentData().toInt();
    p.device = DeviceManager::instance()->receiverIdText();
    // The address is taken only when a row past row 0 is current; otherwise 0 is saved.
    const QListWidgetItem* row =
        ui_->listWidget->currentRow() > 0 ? ui_->listWidget->currentItem() : nullptr;
    p.address = QString::number(row ? row->data(kAddressRole).toULongLong() : 0);
    p.manufacture = ui_->comboBox_manufacture->currentData().toString();
    p.devicetype = ConnectLog::deviceTypeName(deviceValue());
    p.staticstation = ui_->cbServer->currentText();
    p.ip = ui_->leIP->text();
    p.serverport = ui_->lePort->text().toUInt();
    p.channel = ui_->cbChannel->currentIndex();
    config.save(p);
}

int Connect::deviceValue() const {
    return ui_->cbDeviceType->currentData().toInt();
}

void Connect::showRows() {
    // The station row is shown only for D38k, and the channel row only for PocketGnss with method
    // 2.
    const bool station = toDeviceType(deviceValue()) == DeviceType::D38k;
    const bool channel = toDeviceType(deviceValue()) == DeviceType::PocketGnss && method_ == 2;
    ui_->lblServer->setVisible(station);
    ui_->cbServer->setVisible(station);
    ui_->lblChannel->setVisible(channel);
    ui_->cbChannel->setVisible(channel);
}

void Connect::on_comboBox_manufacture_currentIndexChanged(int) {
    const QString maker = ui_->comboBox_manufacture->currentData().toString();
    // The second maker gets a single type with value 0. An unknown maker leaves the types as they
    // are.
    if (maker == QLatin1String("ZOR")) {
        loadDeviceTypes();
    } else if (maker == QLatin1String("TAMRU")) {
        fillDeviceTypes({QStringLiteral("Survey RTK")}, {0});
    }
}

void Connect::on_cbDeviceType_currentIndexChanged(int) {
    // The current method is kept if the new type offers it, else the first is chosen. The blocked
    // -1 makes the unblocked setCurrentIndex always emit, so the layout is redone. An empty list
    // leaves -1, and nothing is emitted.
    const int kept = method_;
    QStringList names;
    QList<int> values;
    methods_.methods(deviceValue(), names, values);
    QComboBox* box = ui_->comboBox_connect;
    {
        const QSignalBlocker block(box);
        box->clear();
        for (int i = 0; i < names.size() && i < values.size(); ++i) {
            box->addItem(translated(names[i]), values[i]);
        }
        box->setCurrentIndex(-1);
    }
    const int index = box->findData(kept);
    box->setCurrentIndex(index >= 0 ? index : 0);

    QStringList channels;
    methods_.channels(channels);
    ui_->cbChannel->clear();
    for (int i = 0; i < channels.size(); ++i) {
        // Channels show as 1-based numbers and carry their address as data.
        ui_->cbChannel->addItem(QString::number(i + 1), channels[i]);
    }
    showRows();
}

void Connect::on_comboBox_connect_currentIndexChanged(int) {
    const bool wasBluetooth = method_ == kZorBt || method_ == kSysBt;
    method_ = ui_->comboBox_connect->currentData().toInt();
    // The port list's rules change only between Bluetooth and other methods, so only that switch
    // refills it. portsListed_ keeps this from running before the first fill.
    if (portsListed_ && wasBluetooth != (method_ == kZorBt || method_ == kSysBt)) {
        fillPorts(portDevices_);
    }
    ui_->toolButton->hide();
    ui_->listWidget->hide();
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->label_baud), static_cast<QWidget*>(ui_->comboBox_baud),
          static_cast<QWidget*>(ui_->label_port), static_cast<QWidget*>(ui_->comboBox_port),
          static_cast<QWidget*>(ui_->cbAuto)}) {
        w->show();
    }
    ui_->comboBox_port->setEnabled(true);
    ui_->cbAuto->setEnabled(true);
    ui_->comboBox_baud->setEnabled(!ui_->cbAuto->isChecked());
    showRows();
    for (QWidget* w : {static_cast<QWidget*>(ui_->lblIP), static_cast<QWidget*>(ui_->leIP),
                       static_cast<QWidget*>(ui_->lblPort), static_cast<QWidget*>(ui_->lePort)}) {
        w->hide();
    }
    const auto hideBaud = [this] {
        ui_->label_baud->hide();
        ui_->comboBox_baud->hide();
        ui_->cbAuto->hide();
    };
    // Each method starts from the serial layout set above and hides or shows its own fields. Any
    // other value keeps port, baud and auto.
    switch (method_) {
        case 1:
            hideBaud();
            setupSearchList();
            ui_->listWidget->show();
            setSearchState(kSearchIdle);
            break;
        case 2:
            ui_->label_port->hide();
            ui_->comboBox_port->hide();
            createManagerProcess();
            hideBaud();
            ui_->toolButton->show();
            break;
        case 101:
            createManagerProcess();
            hideBaud();
            ui_->toolButton->show();
            setupPairedList();
            ui_->listWidget->show();
            break;
        case 102:
            hideBaud();
            ui_->label_port->hide();
            ui_->comboBox_port->hide();
            ui_->lblIP->show();
            ui_->leIP->show();
            ui_->lblPort->show();
            ui_->lePort->show();
            break;
        default:
            break;
    }
}

void Connect::on_comboBox_port_currentIndexChanged(int) {
    comPort_ = ui_->comboBox_port->currentData().toInt();
}

void Connect::on_cbAuto_stateChanged(int state) {
    ui_->comboBox_baud->setEnabled(state != Qt::Checked);
}

void Connect::on_leIP_textChanged(const QString&) {
    // Typing resets the field's mark to 0; validateInputs raises it to 1 on failure.
    markInput(0, ui_->leIP);
}

void Connect::on_lePort_textChanged(const QString&) {
    markInput(0, ui_->lePort);
}

void Connect::on_cbServer_currentIndexChanged(int index) {
    if (index >= 0) {
        showStation(ui_->cbServer->currentText());
    }
}

void Connect::on_cbServer_editTextChanged(const QString& text) {
    markInput(0, ui_->cbServer);
    showStation(text);
}

// An unknown name clears both fields, so typing a new station name wipes the address typed before.
void Connect::showStation(const QString& name) {
    for (const StaticStation& s : std::as_const(stations_)) {
        if (s.name == name) {
            ui_->leIP->setText(s.ip);
            ui_->lePort->setText(s.port);
            return;
        }
    }
    ui_->leIP->clear();
    ui_->lePort->clear();
}

void Connect::setEditorsEnabled(bool on) {
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->cbDeviceType), static_cast<QWidget*>(ui_->comboBox_connect),
          static_cast<QWidget*>(ui_->comboBox_manufacture), static_cast<QWidget*>(ui_->leIP),
          static_cast<QWidget*>(ui_->lePort), static_cast<QWidget*>(ui_->cbServer),
          static_cast<QWidget*>(ui_->cbChannel)}) {
        w->setEnabled(on);
    }
    // One device type to choose from: the box stays off.
    if (ui_->cbDeviceType->count() < 2) {
        ui_->cbDeviceType->setEnabled(false);
    }
    // Method 2 keeps port, baud and auto off whatever on is. Connect needs working status 0, and
    // Break needs status 4.
    ui_->comboBox_baud->setEnabled(on && !ui_->cbAuto->isChecked() && method_ != 2);
    ui_->comboBox_port->setEnabled(on && method_ != 2);
    ui_->cbAuto->setEnabled(on && method_ != 2);
    const int status = DeviceManager::instance()->workingStatus();
    connectAction_->setEnabled(on && status == 0);
    breakAction_->setEnabled(on && status == 4);
}

void Connect::ensureProgress() {
    if (progress_ != nullptr) {
        return;
    }
    // Made once, parented to the parent page when there is one, with its signals joined once.
    progress_ = new ConnectingProgress(parentWidget() ? parentWidget() : this,
                                       DeviceObserver::instance(), uiMs(kConnectTimeoutMs));
    connect(progress_, &QProgressDialog::canceled, this, &Connect::onConnectingCanceled);
    connect(progress_, &QDialog::accepted, this, &Connect::onConnectSucceeded);
    connect(progress_, &ConnectingProgress::timedOut, this, &Connect::onConnectingTimedOut);
}

// Called when the page is shown. Ports are listed again because the watch ignores changes while
// the page is hidden.
void Connect::activate() {
    ensureProgress();
    refreshPorts();
    // A connection that ended away from this page (a lost link) leaves it ready for the next.
    if (DeviceManager::instance()->workingStatus() == 0 &&
        (worker_ == nullptr || !worker_->isTaskRunning())) {
        setEditorsEnabled(true);
    }
    // Bound devices are listed for every method except kSysBt, which lists the paired ones.
    if (method_ == kSysBt) {
        loadPairedDevices();
    } else {
        loadBoundDevices();
    }
}

bool Connect::validateInputs() {
    // Each field that stops the connect is marked and named under the page's own words.
    QStringList why;
    // Only visible fields are checked, and every failure is collected, so one warning names them
    // all.
    const auto fail = [this, &why](QWidget* editor, const QString& line) {
        markInput(1, editor);
        why << line;
    };
    if (!ui_->leIP->isHidden()) {
        const QString ip = ui_->leIP->text();
        if (ip.isEmpty()) {
            fail(ui_->leIP, tr("IP is empty."));
        } else if (!LogicContext::isValidIpAddress(ip)) {
            fail(ui_->leIP, tr("IP: not an IP address."));
        }
    }
    if (!ui_->lePort->isHidden() && !validPort(ui_->lePort->text())) {
        fail(ui_->lePort, tr("Port: 1 to 65535."));
    }
    if (!ui_->cbChannel->isHidden() &&
        !LogicContext::isValidIpAddress(ui_->cbChannel->currentData().toString())) {
        fail(ui_->cbChannel, tr("Channel: its address in the connection methods is not an IP "
                                "address."));
    }
    if (!ui_->cbServer->isHidden()) {
        const QString name = ui_->cbServer->currentText();
        if (!name.isEmpty() && !StaticStationsConfig::isValidName(name)) {
            fail(ui_->cbServer, tr("Station: %1 characters, without a comma or a leading \"<\".")
                                    .arg(StaticStationsConfig::kNameLength));
        }
    }
    if (why.isEmpty()) {
        return true;
    }
    showWarning(this, tr("Error"),
                tr("Parameters invalid!") + QLatin1Char('\n') + why.join(QLatin1Char('\n')));
    return false;
}

void Connect::onConnect() {
    if (!validateInputs()) {
        return;
    }
    if (isPairing()) {
        return;  // one attempt at a time
    }
    // Every result other than kStarted is reported at once, and no dialog is shown.
    ensureProgress();
    if (method_ != kSysBt) {
        runConnection();
    } else {
        // The chosen paired receiver is bound to the COM number; without one the number is
        // opened as it is.
        result_ = bindPairedDevice();
    }
    if (result_ != kStarted) {
        reportResult(result_);
        return;
    }
    // A binding pairs on the worker first and goes on from onBound.
    if (!isPairing()) {
        startAttempt();
    }
    runProgress();
}

void Connect::startAttempt() {
    // UniqueConnection in joinAttemptSignals keeps repeated attempts from joining connectionFailed
    // twice. The timer is queued before runProgress shows the dialog.
    result_ = kStarted;
    joinAttemptSignals();
    QTimer::singleShot(uiMs(kExecDelayMs), this, &Connect::exec);
}

void Connect::runProgress() {
    // inProgressLoop_ marks the span of execDialog. runPairAgain runs once the dialog is over.
    inProgressLoop_ = true;
    // A pairing may search for the receiver first; either way the box says what it waits for.
    progress_->setFirstText(isPairing() ? tr("Pairing with the receiver…") : QString());
    execDialog(progress_);
    inProgressLoop_ = false;
    runPairAgain();
}

void Connect::runConnection() {
    result_ = kStarted;
    prepareConnection();
}

void Connect::prepareConnection() {
    DeviceManager* dm = DeviceManager::instance();
    if (method_ == kZorBt) {
        stopSearchForConnection();
    }
    // Each stop sets result_ and returns, leaving the later steps undone. The stops are: a shown
    // list with nothing past row 0 selected, a refused disconnect, a failed close, and for method
    // 0 a port the user cannot access.
    if (!ui_->listWidget->isHidden() &&
        (ui_->listWidget->currentRow() <= 0 || ui_->listWidget->currentItem() == nullptr)) {
        result_ = kNoDevice;
        return;
    }
    // Only working status 4 asks before closing; other statuses close without a prompt.
    if (dm->workingStatus() == 4) {
        const QMessageBox::StandardButton answer = Prompts::instance()->message(
            this, Prompts::Warning, tr("Disconnect Device"),
            tr("Before you connect to a device, the currently connected device must be "
               "disconnected.\nContinue?"),
            QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            result_ = kRefused;
            return;
        }
    }
    if (!dm->closePort()) {
        result_ = kCloseFailed;
        return;
    }
    if (method_ == 0) {
        failureText_ = SerialPorts::accessProblem(ConnectionLauncher::portPath(comPort_));
        if (!failureText_.isEmpty()) {
            LogicContext::log(QStringLiteral("Connection not tried: ") + failureText_);
            result_ = kNoPermission;
            return;
        }
    }
    // Method 1 ends by binding the selected device, and that result replaces kStarted.
    if (method_ == 1) {
        result_ = bindSelectedDevice();
    }
}

void Connect::exec() {
    // A dialog ended before this ran (cancelled at once) starts nothing.
    if (progress_ == nullptr || !progress_->isActive()) {
        return;
    }
    DeviceManager* dm = DeviceManager::instance();
    dm->setManufacturer(kManufacturer);
    const bool autoBaud = ui_->cbAuto->isChecked() && !ui_->cbAuto->isHidden();
    QList<int> bauds;
    for (int i = 0; i < ui_->comboBox_baud->count(); ++i) {
        bauds << ui_->comboBox_baud->itemData(i).toInt();
    }
    dm->setConnectOptions(autoBaud, bauds);
    dm->setDeviceType(deviceValue());

    // Stays zeroed unless the IP fields or the channel row are shown. The IP fields take
    // precedence.
    SocketTarget target{};
    if (!ui_->leIP->isHidden()) {
        parseIpv4(ui_->leIP->text(), target.address);
        target.port = ui_->lePort->text().toUInt();
    } else if (!ui_->cbChannel->isHidden()) {
        parseIpv4(ui_->cbChannel->currentData().toString(), target.address);
        target.port = kWifiPort;
    }
    // Methods 1 and 101 both connect as kind 1; the others pass through unchanged.
    const int kind = (method_ == 1 || method_ == 101) ? 1 : method_;
    // Opens are taken only during an attempt; cancel, success and destruction turn this off again.
    launcher_->takeOpens(true);
    const bool started = dm->connectDevice(kind, static_cast<unsigned char>(comPort_),
                                           ui_->comboBox_baud->currentData().toInt(), target);
    // kConnecting shows nothing. kFailed cancels the dialog, closes the port and warns.
    result_ = started ? kConnecting : kFailed;
    reportResult(result_);
}

QString Connect::resultText(int code) {
    // Codes with empty text show no warning. Any code not named here is treated as a failed
    // Bluetooth binding and gets the binder's hint.
    switch (code) {
        case kStarted:
        case kRefused:
        case kConnecting:
            return QString();
        case kFailed:
            return tr("Connection Failed!");
        case kCloseFailed:
            return tr("Failed to disconnect previous connection.");
        case kNoMatchedPort:
            return tr("No matched port.");
        case kPortInUse:
            return tr("Port is in use.");
        case kNoDevice:
            return tr("No Device Selected.");
        case kNoPermission:
            return tr("No permission to open the port.");
        default:
            return BluetoothBinder::withHint(tr("Error Code: ") + QString::number(code) +
                                                 QLatin1Char('\n') + tr("Failed to bind device!"),
                                             code);
    }
}

void Connect::reportResult(int code) {
    if (code == kFailed && progress_ != nullptr) {
        // The dialog goes first; its cancel sets result 2, which must not hide the failure.
        progress_->cancel();
        DeviceManager::instance()->closePort();
        result_ = kFailed;
    }
    // kNoPermission uses the text prepareConnection stored, not a fixed message.
    QString text = code == kNoPermission ? failureText_ : resultText(code);
    // A failed serial open whose device node is gone adds a line naming the device as it was
    // listed.
    if (code == kFailed && method_ == 0) {
        const QString path = ConnectionLauncher::portPath(comPort_);
        if (!path.isEmpty() && !QFileInfo::exists(path)) {
            // A remembered adapter by the name the list gave it, not by its link.
            const QString name = serialPorts_.absentName(comPort_);
            text +=
                QLatin1Char('\n') +
                tr("The device %1 is not there (unplugged?).").arg(name.isEmpty() ? path : name);
        }
    }
    if (code == kFailed && (method_ == kZorBt || method_ == kSysBt)) {
        bool denied = false;
        const QString why = BluetoothBinder::lastLinkFailure(&denied);
        if (!why.isEmpty()) {
            text += QLatin1Char('\n') + why;
        }
        // A receiver that refused access is offered a new pairing. If offerPairAgain takes it, no
        // warning is shown here.
        if (denied && offerPairAgain(text)) {
            return;
        }
    }
    if (!text.isEmpty()) {
        showWarning(this, tr("Confirm"), text);
    }
}

void Connect::joinAttemptSignals() {
    connect(DeviceObserver::instance(), &DeviceObserver::connectionFailed, this,
            &Connect::onConnectionFailed, Qt::UniqueConnection);
}

void Connect::cutSignals() {
    // Drops every connection from the observer to this page, so a report after the attempt ends
    // reaches nothing.
    disconnect(DeviceObserver::instance(), nullptr, this, nullptr);
}

void Connect::onConnectionFailed() {
    // Only an attempt under way fails; a late report after it ended is not one.
    if (progress_ == nullptr || !progress_->isActive()) {
        return;
    }
    result_ = kFailed;
    reportResult(kFailed);
}

void Connect::onConnectingTimedOut() {
    if (isPairing()) {
        // The receiver never finished pairing: said as a pairing that got no answer.
        const BluetoothBinder::Done done = binder_->takeDone();
        // The continuation is taken first so the cancel cannot drop it. It then runs with
        // kTimedOut.
        cancelPairing();
        done(BluetoothBinder::kTimedOut);
        return;
    }
    result_ = kFailed;
    reportResult(kFailed);
}

void Connect::onConnectingCanceled() {
    if (isPairing()) {
        logPairing(QStringLiteral("cancelled"));
        cancelPairing();
    }
    launcher_->takeOpens(false);
    // Once the working status is 4, Cancel leaves the link open; otherwise the port is closed and
    // the attempt marked refused.
    if (DeviceManager::instance()->workingStatus() != 4) {
        result_ = kRefused;
        DeviceManager::instance()->closePort();
    }
    cutSignals();
}

void Connect::onConnectSucceeded() {
    launcher_->takeOpens(false);
    cutSignals();
    setEditorsEnabled(false);
    breakAction_->setEnabled(true);
    // Shows the rate the manager settled on, if it is listed.
    selectByData(ui_->comboBox_baud, DeviceManager::instance()->baudRate());
    finishConnection();
}

void Connect::finishConnection() {
    DeviceManager* dm = DeviceManager::instance();
    const QString id = dm->receiverIdText();
    // D38k types go through rememberStation, which can refuse and return before anything is saved
    // or the menu is reached.
    if (toDeviceType(deviceValue()) != DeviceType::D38k) {
        dm->setReceiverId(id);
        Prompts::instance()->message(this, Prompts::Information, tr("Information"),
                                     tr("Successfully connected"), QMessageBox::Ok);
    } else if (!rememberStation(id)) {
        return;
    }
    saveConnectionParams();
    cutSignals();
    // Queued: the status that ended the attempt reaches the menu first, so it comes back as
    // the connected menu.
    QMetaObject::invokeMethod(this, &Connect::backToMenu, Qt::QueuedConnection);
}

bool Connect::rememberStation(const QString& receiverId) {
    DeviceManager* dm = DeviceManager::instance();
    const StaticStation current{ui_->cbServer->currentText(), receiverId, ui_->leIP->text(),
                                ui_->lePort->text()};
    const auto connected = [this] {
        Prompts::instance()->message(this, Prompts::Information, tr("Information"),
                                     tr("Successfully connected"), QMessageBox::Ok);
    };
    // An empty station name sets the id from the device and stores nothing.
    if (current.name.isEmpty()) {
        dm->setReceiverId(receiverId);
        connected();
        return true;
    }
    int found = -1;
    for (int i = 0; i < stations_.size(); ++i) {
        if (stations_[i].name == current.name) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        stations_.append(current);
        connected();
    } else {
        const QString stored = stations_[found].receiverId;
        // A known name that holds another receiver's id asks the user. No closes the port, resets
        // the page and returns false.
        if (!stored.isEmpty() && stored != receiverId) {
            const QMessageBox::StandardButton answer = Prompts::instance()->message(
                this, Prompts::Question, tr("Varnok"),
                tr("Current Device: %1\r\nYou Want: %2\r\nUse Current Device? ")
                    .arg(receiverId, stored),
                QMessageBox::Yes | QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                dm->closePort();
                setEditorsEnabled(true);
                connectAction_->setEnabled(true);
                breakAction_->setEnabled(false);
                cutSignals();
                return false;
            }
        }
        stations_[found] = current;
    }
    // For a station the receiver id becomes the station name. A failed save is only logged, and
    // the connection stands.
    dm->setReceiverId(current.name);
    if (!StaticStationsConfig::instance()->save(stations_)) {
        LogicContext::log(QStringLiteral("Station list not saved"));
    }
    return true;
}

void Connect::onDisConn() {
    setWaitCursor(true);
    const bool closed = DeviceManager::instance()->closePort();
    setWaitCursor(false);
    // When the close fails, the page keeps its connected state and Break stays enabled.
    if (closed) {
        setEditorsEnabled(true);
        breakAction_->setEnabled(false);
        cutSignals();
    } else {
        showWarning(this, tr("Warning"), tr("Failed to close port"));
    }
}

}  // namespace Varnok
