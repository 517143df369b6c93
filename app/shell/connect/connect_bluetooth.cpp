// The connection page's Bluetooth rows: the search list of "ZOR BT" with the remembered
// receivers, the paired receivers of "Sys. BT", binding the chosen one (pairing it again when it
// lost its pairing), the PIN prompt, and the settings programs of "Sys. BT" and "WIFI". The
// radio's work itself is the BluetoothBinder's.
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "bluetooth_binder.h"
#include "connect.h"
#include "connect_log.h"
#include "connecting_progress.h"
#include "logic_context.h"
#include "prompts.h"
#include "timer_scale.h"
#include "ui_connect.h"
#include "worker_thread.h"

namespace Varnok {

namespace {

// Fills the page's one list in two shapes and drives the worker's Bluetooth steps from the GUI
// thread. Row 0 holds the search toggle or a heading; receivers start at row 1, each with its name
// and address in item data, while addresses_ keeps the same addresses in row order. A connect goes
// from bindSelectedDevice or bindPairedDevice to startBinding, the binder's bind on the worker,
// then onBound, which either reports the failure or marks the row and calls startAttempt. A search
// ends through the worker's finished signal in onSearchFinished. pinRefused_ links askPin to the
// completion callbacks so that a refused PIN ends silently.
constexpr int kSearching = 1;
constexpr int kStopping = 2;
// Upper limit on the characters askPin's edit accepts.
constexpr int kPinMaxLength = 16;
// Used both to filter found devices and to build labels; matched anywhere in the name, not only at
// its start.
const char kGnssPrefix[] = "GNSS-";

}  // namespace

// The hex is lowercase, unpadded and without separators: name "1001" with address 0x25B0010 gives
// "GNSS-1001 (25b0010)", while name "GNSS-1001" is kept as it is.
QString Connect::deviceLabel(const QString& name, quint64 address) {
    const QString hex = QString::number(address, 16);
    if (name.contains(QLatin1String(kGnssPrefix))) {
        return QStringLiteral("%1 (%2)").arg(name, hex);
    }
    return QStringLiteral("GNSS-%1 (%2)").arg(name, hex);
}

// Binder setup, the stopRequested_ reset and the list connections happen on the first call only.
// Later calls just refill the list.
void Connect::setupSearchList() {
    if (!searchListReady_) {
        binder_->ensure();
        stopRequested_ = false;
        connectListSignals();
        searchListReady_ = true;
    }
    // The search row, then the remembered receivers, whenever the list is filled.
    {
        const QSignalBlocker block(ui_->listWidget);
        ui_->listWidget->clear();
        // Its state role is unset, and toInt reads that as 0 (kSearchIdle), so a click on it
        // starts a search.
        ui_->listWidget->addItem(new QListWidgetItem());
    }
    addresses_.clear();
    loadBoundDevices();
}

// Does nothing when the list is empty, for example before setupSearchList has run.
void Connect::setSearchState(int state) {
    QListWidgetItem* row = ui_->listWidget->item(0);
    if (row == nullptr) {
        return;
    }
    row->setData(kStateRole, state);
    switch (state) {
        case kSearching:
            row->setText(tr("Stop Searching"));
            break;
        case kStopping:
            row->setText(tr("Stopping Searching..."));
            break;
        default:
            row->setText(tr("Search Device"));
            break;
    }
}

// Removes rows from the bottom so the indexes still to be taken stay valid, and deletes each row
// it takes. Row 0 survives. names_ is left for the caller to clear.
void Connect::clearFoundDevices() {
    QListWidget* list = ui_->listWidget;
    const QSignalBlocker block(list);
    while (list->count() > 1) {
        delete list->takeItem(list->count() - 1);
    }
    addresses_.clear();
}

// An empty list means neither list setup has run, so there is no row 0 to keep. Names and
// addresses are paired up to the shorter of the two lists.
void Connect::loadBoundDevices() {
    if (ui_->listWidget->count() == 0) {
        return;
    }
    clearFoundDevices();
    names_.clear();
    QList<quint64> stored;
    binder_->remembered(names_, stored);
    for (int i = 0; i < names_.size() && i < stored.size(); ++i) {
        addresses_.append(stored[i]);
        auto* item = new QListWidgetItem(deviceLabel(names_[i], stored[i]));
        item->setData(kNameRole, names_[i]);
        item->setData(kAddressRole, QVariant::fromValue<quint64>(stored[i]));
        ui_->listWidget->addItem(item);
    }
    if (!addresses_.isEmpty()) {
        // Keeps the last chosen row when it still exists: currentRow_ 3 with two receivers (count
        // 3) falls back to row 1.
        const int row =
            currentRow_ >= 1 && currentRow_ < ui_->listWidget->count() ? currentRow_ : 1;
        ui_->listWidget->setCurrentRow(row);
    }
}

// Row 0 and -1 (a cleared list) are ignored, so currentRow_ stays a receiver index of at least 1.
// previousRow_ changes only on a real move.
void Connect::onCurrentRowChanged(int row) {
    if (row > 0 && row != currentRow_) {
        previousRow_ = currentRow_;
        currentRow_ = row;
    }
}

void Connect::onItemClicked(QListWidgetItem* item) {
    // Row 0 is the search row only in the search list.
    if (item == nullptr || ui_->listWidget->row(item) != 0 || method_ != kZorBt) {
        return;
    }
    // Idle starts a search unless a stop is still pending. Searching asks it to stop. Stopping
    // ignores the click.
    switch (item->data(kStateRole).toInt()) {
        case kSearchIdle:
            if (!stopRequested_) {
                onSearch();
            }
            break;
        case kSearching:
            onStop();
            break;
        default:
            break;
    }
}

// Only receiver rows connect; a double click on row 0 does nothing here.
void Connect::onItemDoubleClicked(QListWidgetItem* item) {
    if (item != nullptr && ui_->listWidget->row(item) > 0) {
        onConnect();
    }
}

void Connect::onSearch() {
    if (!binder_->ready()) {
        return;
    }
    // The listed receivers are dropped even when the search does not start below.
    clearFoundDevices();
    // With a task on the worker, this shows the warning, stops that task and returns without
    // searching; a later click starts the search.
    if (worker_->isTaskRunning()) {
        Prompts::instance()->message(this, Prompts::Warning, tr("Warning"),
                                     tr("Begin start the new search behavior, you must stop the "
                                        "current search, do you want to do so?"),
                                     QMessageBox::Ok);
        worker_->stopTask();
        return;
    }
    setWaitCursor(true);
    setEditorsEnabled(false);
    // finished fires for every worker task, which onSearchFinished filters out. UniqueConnection
    // keeps repeated searches from connecting it more than once.
    connect(worker_, &QThread::finished, this, &Connect::onSearchFinished, Qt::UniqueConnection);
    if (!binder_->startSearch()) {
        // Undoes the wait state set above, because the search never started.
        setWaitCursor(false);
        setEditorsEnabled(true);
        showWarning(this, tr("Warning"),
                    BluetoothBinder::withHint(tr("Bluetooth closed."), binder_->searchCode()));
        return;
    }
    setSearchState(kSearching);
}

void Connect::onStop() {
    // Makes onSearchFinished end without a message, and keeps onItemClicked from starting a new
    // search until then.
    stopRequested_ = true;
    setSearchState(kStopping);
    worker_->stopTask();
}

void Connect::addFoundDevice(const QString& name, quint64 address) {
    // Devices without the prefix are skipped, as are results arriving before the list exists.
    if (!name.contains(QLatin1String(kGnssPrefix)) || ui_->listWidget->count() == 0) {
        return;
    }
    addresses_.append(address);
    auto* item = new QListWidgetItem(deviceLabel(name, address));
    item->setData(kNameRole, name);
    item->setData(kAddressRole, QVariant::fromValue<quint64>(address));
    ui_->listWidget->addItem(item);
}

void Connect::onSearchFinished() {
    if (!binder_->takeSearchEnd()) {
        return;  // the worker ended an open or a pairing, not a search
    }
    // From here on the search really ended, so the row, cursor and editors return to idle whatever
    // the code.
    setSearchState(kSearchIdle);
    setWaitCursor(false);
    setEditorsEnabled(true);
    if (stopRequested_) {
        stopRequested_ = false;
        return;
    }
    const int code = binder_->searchCode();
    const bool any = ui_->listWidget->count() > 1;
    // Codes 0 and 10110 are handled alike: with at least one found row they give the information
    // message, and without one the same warning as kNoAdapter. Any other code shows its number.
    if ((code == 0 || code == 10110) && any) {
        Prompts::instance()->message(this, Prompts::Information, tr("Information"),
                                     tr("No more devices around."), QMessageBox::Ok);
    } else if (code == 0 || code == 10110 || code == BluetoothBinder::kNoAdapter) {
        showWarning(this, tr("Warning"),
                    BluetoothBinder::withHint(tr("Bluetooth closed or no device around !"), code));
    } else {
        showWarning(this, tr("Warning"),
                    BluetoothBinder::withHint(
                        tr("Failed to search device!\nError Code: %1").arg(code), code));
    }
}

int Connect::bindSelectedDevice() {
    // No selection, or row 0, counts as no device.
    const QListWidgetItem* item =
        ui_->listWidget->currentRow() > 0 ? ui_->listWidget->currentItem() : nullptr;
    if (item == nullptr || !binder_->ready()) {
        // kNoDevice (2405) when nothing is chosen or the radio is not ready.
        return kNoDevice;
    }
    return startBinding(item->data(kAddressRole).toULongLong());
}

namespace {

// The radio's code with what it means, on one line for the log.
QString failureLine(int code) {
    // Code 5 with an empty hint gives "error 5"; with hint "X" it gives "error 5 (X)".
    const QString hint = BluetoothBinder::hint(code);
    return hint.isEmpty() ? QStringLiteral("error %1").arg(code)
                          : QStringLiteral("error %1 (%2)").arg(code).arg(hint);
}

}  // namespace

QString Connect::pairingText(quint64 address, unsigned com) const {
    const QListWidgetItem* item =
        ui_->listWidget->currentRow() > 0 ? ui_->listWidget->currentItem() : nullptr;
    // With no receiver row chosen the text is only the address and COM part.
    QString name = item != nullptr ? item->data(kNameRole).toString() : QString();
    // A remembered receiver is stored without the prefix its label puts back.
    if (method_ == kZorBt && !name.isEmpty() && !name.contains(QLatin1String(kGnssPrefix))) {
        name.prepend(QLatin1String(kGnssPrefix));
    }
    const QString where =
        ConnectLog::bluetoothAddress(address) + QStringLiteral(" on COM") + QString::number(com);
    return name.isEmpty() ? where : name + QLatin1Char(' ') + where;
}

// Reads pairingTarget_, which startBinding or runPairAgain set before the worker started.
void Connect::logPairing(const QString& outcome) const {
    LogicContext::log(QStringLiteral("Bluetooth pairing with ") + pairingTarget_ +
                      QLatin1Char(' ') + outcome);
}

int Connect::startBinding(quint64 address) {
    // Stored before the bind, because the result arrives later through onBound.
    pairingTarget_ = pairingText(address, static_cast<unsigned>(comPort_));
    // Pairing may take a while and ask for a PIN: the worker does it.
    const bool started = binder_->bind(address, static_cast<unsigned int>(comPort_),
                                       [this](int code) { onBound(code); });
    // The binder declined, for example with a task already running: nothing was queued, so the
    // attempt ends as refused.
    if (!started) {
        showWarning(this, tr("Warning"), tr("The receiver is busy, try again."));
        return kRefused;
    }
    // Its PIN prompt runs once this thread is back in its event loop.
    pinRefused_ = false;
    return kStarted;
}

void Connect::onBound(int code) {
    if (code != 0) {
        // The dialog goes first; its cancel sets result 2, which must not hide the failure.
        if (progress_ != nullptr) {
            progress_->cancel();
        }
        // std::exchange reads the flag and clears it, so the next pairing starts without it.
        if (std::exchange(pinRefused_, false)) {
            logPairing(QStringLiteral("cancelled: no PIN given"));
            result_ = kRefused;  // the user's own cancel, as Cancel in the progress dialog
            return;
        }
        logPairing(QStringLiteral("failed: ") + failureLine(code));
        result_ = code;
        reportResult(code);
        return;
    }
    // Only the search list marks and remembers its row; paired receivers are already known to the
    // system.
    if (method_ == kZorBt) {
        markBoundRow();
    }
    startAttempt();
}

void Connect::cancelPairing() {
    // Rejecting an open PIN prompt reaches askPin as a refusal, not a timeout. pinRefused_ then
    // becomes true, and the pairing's failure ends without a message.
    binder_->cancelPairing();
    if (pinDialog_ != nullptr) {
        pinDialog_->reject();
    }
}

void Connect::markBoundRow() {
    QListWidget* list = ui_->listWidget;
    // Clears every receiver row first, so at most one row is grey. Row 0 is left alone.
    for (int r = 1; r < list->count(); ++r) {
        list->item(r)->setBackground(QBrush());
    }
    if (QListWidgetItem* item = list->currentItem(); item != nullptr && list->currentRow() > 0) {
        item->setBackground(QBrush(Qt::lightGray));
    }
    rememberBinding();
}

void Connect::rememberBinding() {
    const QListWidgetItem* item =
        ui_->listWidget->currentRow() > 0 ? ui_->listWidget->currentItem() : nullptr;
    if (item == nullptr) {
        return;
    }
    QString name = item->data(kNameRole).toString();
    // Stored without the prefix, because deviceLabel adds it back. remove drops every occurrence.
    name.remove(QLatin1String(kGnssPrefix));
    binder_->remember(name, item->data(kAddressRole).toULongLong());
}

void Connect::connectListSignals() {
    // Both list setups call this. Without the flag each click would reach its handler once per
    // setup.
    if (listSignalsReady_) {
        return;
    }
    connect(ui_->listWidget, &QListWidget::itemClicked, this, &Connect::onItemClicked);
    connect(ui_->listWidget, &QListWidget::itemDoubleClicked, this, &Connect::onItemDoubleClicked);
    listSignalsReady_ = true;
}

void Connect::stopSearchForConnection() {
    if (!binder_->isSearching()) {
        return;
    }
    // The radio stops searching before it connects or pairs; the stopped search says nothing.
    stopRequested_ = true;
    setSearchState(kStopping);
    // The wait is bounded by kSearchJoinMs, so a worker that will not stop delays the connect by
    // at most that long. stopRequested_ makes the search's end silent.
    worker_->stopTask();
    worker_->wait(kSearchJoinMs);
    // The receivers it found and its end reach the list now, before the chosen row is bound.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void Connect::setupPairedList() {
    // Unlike setupSearchList, this prepares the binder and rebuilds the list on every call.
    binder_->ensure();
    connectListSignals();
    {
        const QSignalBlocker block(ui_->listWidget);
        ui_->listWidget->clear();
        // A heading, not a control: row 0 as in the search list.
        auto* heading = new QListWidgetItem();
        // NoItemFlags makes the heading unselectable, so the current row stays on a receiver.
        heading->setFlags(Qt::NoItemFlags);
        ui_->listWidget->addItem(heading);
    }
    addresses_.clear();
    loadPairedDevices();
}

void Connect::loadPairedDevices() {
    QListWidget* list = ui_->listWidget;
    if (list->count() == 0 || !binder_->ready()) {
        return;
    }
    clearFoundDevices();
    QList<BluetoothBinder::Device> paired;
    // Every paired device with a serial port, whatever its name: the user paired it.
    const int code = binder_->listPaired(paired);
    for (const BluetoothBinder::Device& d : std::as_const(paired)) {
        addresses_.append(d.address);
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 (%2)").arg(d.name, QString::number(d.address, 16)));
        item->setData(kNameRole, d.name);
        item->setData(kAddressRole, QVariant::fromValue<quint64>(d.address));
        list->addItem(item);
    }
    QString heading = tr("Paired receivers:");
    // A failure with a known hint replaces the heading. A failure without a hint keeps "Paired
    // receivers:" even when nothing was listed.
    if (code != 0 && !BluetoothBinder::hint(code).isEmpty()) {
        heading = BluetoothBinder::hint(code);
    } else if (addresses_.isEmpty()) {
        heading = tr("No paired receiver: pair it in the Bluetooth settings (\"setting\").");
    }
    list->item(0)->setText(heading);
    if (!addresses_.isEmpty()) {
        // Same fallback as the search list: a remembered row out of range becomes row 1.
        const int row = currentRow_ >= 1 && currentRow_ < list->count() ? currentRow_ : 1;
        list->setCurrentRow(row);
    }
}

int Connect::bindPairedDevice() {
    const QListWidgetItem* item =
        ui_->listWidget->currentRow() > 0 ? ui_->listWidget->currentItem() : nullptr;
    // With no receiver chosen, the COM number is released and the attempt goes on as started,
    // without any binding.
    if (item == nullptr || !binder_->ready()) {
        binder_->releaseBinding();  // the COM number leads to its own device again
        return kStarted;
    }
    return startBinding(item->data(kAddressRole).toULongLong());
}

bool Connect::offerPairAgain(const QString& failure) {
    const QListWidgetItem* item =
        ui_->listWidget->currentRow() > 0 ? ui_->listWidget->currentItem() : nullptr;
    if (item == nullptr || !binder_->ready()) {
        return false;
    }
    // A receiver reset to its factory state no longer knows the pairing this machine keeps.
    const QMessageBox::StandardButton answer = Prompts::instance()->message(
        this, Prompts::Question, tr("Confirm"),
        failure + QLatin1Char('\n') +
            tr("The receiver may have lost its pairing. Forget and pair again?"),
        QMessageBox::Yes | QMessageBox::No);
    // true whatever the answer: the question counts as the failure's report.
    if (answer != QMessageBox::Yes) {
        return true;
    }
    // On the worker, under the progress dialog, once the one of this attempt has closed.
    pairAgainAddress_ = item->data(kAddressRole).toULongLong();
    // Inside the progress loop the address waits in pairAgainAddress_ and runs after the loop.
    // Otherwise it runs now.
    if (!inProgressLoop_) {
        runPairAgain();
    }
    return true;
}

void Connect::runPairAgain() {
    // 0 means nothing is pending. The exchange below clears the address, so each request runs
    // once.
    if (pairAgainAddress_ == 0 || !binder_->ready()) {
        return;
    }
    const quint64 address = std::exchange(pairAgainAddress_, 0);
    pairingTarget_ = pairingText(address, static_cast<unsigned>(comPort_));
    const bool started = binder_->pairAgain(address, static_cast<unsigned int>(comPort_),
                                            [this](int code) { onPairedAgain(code); });
    if (!started) {
        showWarning(this, tr("Warning"), tr("The receiver is busy, try again."));
        return;
    }
    pinRefused_ = false;
    // The progress dialog stays up until onPairedAgain cancels it.
    ensureProgress();
    runProgress();
}

void Connect::onPairedAgain(int code) {
    // Closed first, so the messages below do not appear behind it.
    if (progress_ != nullptr) {
        progress_->cancel();
    }
    // A PIN the user refused to give says nothing, as a cancelled progress does.
    const bool refused = std::exchange(pinRefused_, false);
    if (code == 0) {
        logPairing(QStringLiteral("done: forgotten and paired again"));
        // No new connection is started; the user connects again.
        Prompts::instance()->message(this, Prompts::Information, tr("Information"),
                                     tr("The receiver was forgotten and paired again: connect "
                                        "once more."),
                                     QMessageBox::Ok);
    } else if (refused) {
        logPairing(QStringLiteral("cancelled: no PIN given"));
    } else {
        logPairing(QStringLiteral("failed: ") + failureLine(code));
        showWarning(this, tr("Confirm"),
                    BluetoothBinder::withHint(
                        tr("The receiver was not paired again.\nError Code: %1").arg(code), code));
    }
    // Refreshed so the "Sys. BT" list shows the pairing as it now stands.
    if (method_ == kSysBt) {
        loadPairedDevices();
    }
}

bool Connect::askPin(const QString& name, std::string& pin) {
    // Parented to the page's parent when there is one, otherwise to the page itself.
    QDialog dialog(parentWidget() ? parentWidget() : this);
    dialog.setObjectName(QStringLiteral("BluetoothPinDialog"));
    dialog.setWindowTitle(tr("Varnok"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(tr("%1 asks for its PIN:").arg(name), &dialog);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("lePin"));
    edit->setMaxLength(kPinMaxLength);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The receiver waits for the answer only so long.
    bool timedOut = false;
    // The timer belongs to the dialog and dies with it, so its captured references never outlive
    // this call.
    QTimer::singleShot(uiMs(BluetoothBinder::kPinTimeoutMs), &dialog, [&dialog, &timedOut] {
        timedOut = true;
        dialog.reject();
    });
    // Lets cancelPairing reject the prompt while execDialog is running.
    pinDialog_ = &dialog;
    const bool accepted = execDialog(&dialog) == QDialog::Accepted;
    pinDialog_ = nullptr;
    const QString text = edit->text();
    edit->clear();
    if (!accepted) {
        // A timeout is not a refusal: pinRefused_ stays false, and the pairing's failure is then
        // reported with its code.
        pinRefused_ = !timedOut;
        return false;
    }
    // OK with an empty field fails without marking a refusal, so the failure is shown.
    if (text.isEmpty()) {
        return false;
    }
    // Converted as UTF-8 by toStdString.
    pin = text.toStdString();
    return true;
}

QStringList Connect::bluetoothManagerCommand() {
    const QString configured = qEnvironmentVariable("VARNOK_BLUETOOTH_MANAGER");
    if (!configured.trimmed().isEmpty()) {
        // Split by QProcess's shell-like rules, so quoted arguments are kept.
        return QProcess::splitCommand(configured);
    }
    const QStringList gnome{QStringLiteral("gnome-control-center"), QStringLiteral("bluetooth")};
    const QStringList kde{QStringLiteral("systemsettings"), QStringLiteral("kcm_bluetooth")};
    // The desktop's own panel first, then blueman, then any panel that is there.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    QList<QStringList> candidates;
    // "ubuntu:GNOME" matches GNOME, because contains ignores case and the other names in the list.
    // The GNOME panel may then be tried twice, with the same result.
    if (desktop.contains(QLatin1String("GNOME"), Qt::CaseInsensitive)) {
        candidates << gnome;
    } else if (desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive)) {
        candidates << kde;
    }
    candidates << QStringList{QStringLiteral("blueman-manager")} << gnome << kde;
    for (const QStringList& c : std::as_const(candidates)) {
        const QString path = QStandardPaths::findExecutable(c.first());
        if (!path.isEmpty()) {
            // The first candidate found wins, with its full path followed by its own arguments.
            return QStringList{path} + c.mid(1);
        }
    }
    return {};
}

QStringList Connect::wirelessManagerCommand() {
    const QString configured = qEnvironmentVariable("VARNOK_WIRELESS_MANAGER");
    if (!configured.trimmed().isEmpty()) {
        return QProcess::splitCommand(configured);
    }
    const QString editor = QStandardPaths::findExecutable(QStringLiteral("nm-connection-editor"));
    if (!editor.isEmpty()) {
        return {editor};
    }
    return {};
}

void Connect::createManagerProcess() {
    if (managerProcessReady_) {
        return;
    }
    // Created once, owned by the page. The tool button is connected in this same one-time step.
    process_ = new QProcess(this);
    connect(ui_->toolButton, &QToolButton::clicked, this, &Connect::onBtSystemClicked);
    // Back from the Bluetooth settings: what was paired there is listed.
    connect(process_, &QProcess::finished, this, [this] {
        if (method_ == kSysBt) {
            loadPairedDevices();
        }
    });
    managerProcessReady_ = true;
}

void Connect::onBtSystemClicked() {
    if (process_ == nullptr) {
        return;
    }
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        // If the running program does not end within kManagerKillWaitMs, this click starts
        // nothing.
        if (!process_->waitForFinished(kManagerKillWaitMs)) {
            return;
        }
    }
    const QStringList command =
        method_ == kSysBt ? bluetoothManagerCommand() : wirelessManagerCommand();
    if (command.isEmpty()) {
        showWarning(this, tr("Warning"),
                    method_ == kSysBt
                        ? tr("No Bluetooth settings program was found: install blueman (or your "
                             "desktop's Bluetooth settings), or name one in "
                             "VARNOK_BLUETOOTH_MANAGER.")
                        : tr("No wireless manager is configured."));
        return;
    }
    process_->start(command.first(), command.mid(1), QIODevice::ReadWrite);
}

}  // namespace Varnok
