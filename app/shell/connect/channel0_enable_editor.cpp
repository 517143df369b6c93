/*
 * Runs a stand-alone service window over the shared DeviceManager and DeviceObserver. Connect
 * shows a ConnectingProgress dialog through execDialog, and a short timer then calls exec to ask
 * the manager to connect on the chosen COM number and baud. The dialog's accepted, canceled and
 * timedOut signals settle result_ and which controls are enabled. Device info from the observer
 * fills the identity labels and the channel 0 buttons. Update sends the channel 0 setting and
 * holds a wait cursor for kUpdateMs before re-enabling from the manager's state. Closing the
 * window closes the port and exits the event loop.
 */
#include "channel0_enable_editor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QTimer>

#include "connect_bauds_config.h"
#include "connecting_progress.h"
#include "device_manager.h"
#include "device_observer.h"
#include "logic_context.h"
#include "prompts.h"
#include "record_view.h"
#include "timer_scale.h"
#include "ui_channel0_enable_editor.h"

namespace Varnok {

namespace {
// Passed to DeviceManager::setManufacturer at the start of every connect attempt.
constexpr int kManufacturer = 2;
// The timer is queued before execDialog, so exec runs from the event loop after the dialog has
// been handed over, and it checks that the dialog is still active.
constexpr int kExecDelayMs = 50;
constexpr int kExitDelayMs = 5;
// The values result() reports; on_pbConnect_clicked clears it to 0 at the start of each attempt.
constexpr int kResultFailed = 1;
constexpr int kResultCanceled = 2;
constexpr int kResultStarted = 3;
}  // namespace

// Each handler is joined by hand here because the on_... handlers are declared as ordinary
// methods, not slots. The port and baud boxes carry their numbers as item data, and exec and
// onConnectSucceeded read that data rather than the shown text.
Channel0EnableEditor::Channel0EnableEditor(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui_(std::make_unique<Ui::Channel0EnableEditorClass>()) {
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    ui_->setupUi(this);
    connect(ui_->pbConnect, &QPushButton::clicked, this,
            &Channel0EnableEditor::on_pbConnect_clicked);
    connect(ui_->pbBreak, &QPushButton::clicked, this, &Channel0EnableEditor::on_pbBreak_clicked);
    connect(ui_->pbUpdate, &QPushButton::clicked, this, &Channel0EnableEditor::on_pbUpdate_clicked);
    connect(ui_->cbAuto, &QCheckBox::stateChanged, this,
            &Channel0EnableEditor::on_cbAuto_stateChanged);
    ConnectBaudsConfig config(LogicContext::connectBaudsPath());
    // For example, 115200 shows as "115200 b/s" with data 115200; exec sends every item's data as
    // the auto-baud list.
    for (int baud : config.bauds()) {
        ui_->cbBaud->addItem(tr("%1 b/s").arg(baud), baud);
    }
    for (int port : config.ports()) {
        // For example, "COM3" carries 3, which exec narrows to unsigned char for connectDevice.
        ui_->cbPort->addItem(tr("COM") + QString::number(port), port);
    }
    // With auto checked, the manager is given the whole baud list, so the single rate box is off.
    ui_->cbBaud->setEnabled(!ui_->cbAuto->isChecked());
    // Narrow boxes: the window fits a handheld's 480-pixel width.
    for (QComboBox* box : {ui_->cbPort, ui_->cbBaud}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(6);
    }
    // Queued, so onDeviceInfo runs on this window's thread after the emitter returns, whatever
    // thread emits.
    connect(DeviceObserver::instance(), &DeviceObserver::deviceInfo, this,
            &Channel0EnableEditor::onDeviceInfo, Qt::QueuedConnection);
}

Channel0EnableEditor::~Channel0EnableEditor() {
    // Override cursors stack, so a window destroyed during an update must pop the one
    // on_pbUpdate_clicked pushed, or the application stays busy.
    if (updating_) {
        QApplication::restoreOverrideCursor();
    }
}

void Channel0EnableEditor::on_pbConnect_clicked() {
    // The dialog is made once and reused by later clicks, so its three signals are joined only
    // once.
    if (progress_ == nullptr) {
        progress_ =
            new ConnectingProgress(this, DeviceObserver::instance(), uiMs(kConnectTimeoutMs));
        connect(progress_, &QProgressDialog::canceled, this,
                &Channel0EnableEditor::onConnectingCanceled);
        connect(progress_, &QDialog::accepted, this, &Channel0EnableEditor::onConnectSucceeded);
        connect(progress_, &ConnectingProgress::timedOut, this,
                &Channel0EnableEditor::onConnectingTimedOut);
    }
    result_ = 0;
    // The dialog is not active yet when the timer is queued; exec checks its state when it fires.
    QTimer::singleShot(uiMs(kExecDelayMs), this, &Channel0EnableEditor::exec);
    execDialog(progress_);
}

void Channel0EnableEditor::exec() {
    // A dialog cancelled or timed out before the timer fired starts nothing. progress_ is null
    // only when exec is called directly.
    if (progress_ == nullptr || !progress_->isActive()) {
        return;
    }
    DeviceManager* dm = DeviceManager::instance();
    dm->setManufacturer(kManufacturer);
    QList<int> bauds;
    for (int i = 0; i < ui_->cbBaud->count(); ++i) {
        bauds << ui_->cbBaud->itemData(i).toInt();
    }
    // Auto baud needs the box both checked and shown; otherwise the rate from cbBaud is used
    // alone.
    dm->setConnectOptions(ui_->cbAuto->isChecked() && !ui_->cbAuto->isHidden(), bauds);
    dm->setDeviceType(0);
    const bool started =
        dm->connectDevice(0, static_cast<unsigned char>(ui_->cbPort->currentData().toInt()),
                          ui_->cbBaud->currentData().toInt(), SocketTarget{});
    result_ = started ? kResultStarted : kResultFailed;
    if (!started) {
        failed();
    }
}

// Common end of a failed attempt. It cancels the dialog first and closes the port, and it sets
// kResultFailed after both so nothing they trigger leaves another result in place.
void Channel0EnableEditor::failed() {
    progress_->cancel();
    DeviceManager::instance()->closePort();
    result_ = kResultFailed;
    showWarning(this, tr("Confirm"), tr("Connection Failed!"));
}

void Channel0EnableEditor::onConnectingTimedOut() {
    // The receiver never answered: a failure, not the user's Cancel.
    failed();
}

void Channel0EnableEditor::onConnectingCanceled() {
    // A Cancel that arrives once the working status is 4 changes nothing. Any other status marks
    // the attempt cancelled and closes its port.
    if (DeviceManager::instance()->workingStatus() != 4) {
        result_ = kResultCanceled;
        DeviceManager::instance()->closePort();
    }
}

// Locks the connection choices and enables Break. The baud box shows the rate the manager settled
// on, and stays as it was when that rate is not listed.
void Channel0EnableEditor::onConnectSucceeded() {
    ui_->cbAuto->setEnabled(false);
    ui_->cbBaud->setEnabled(false);
    ui_->cbPort->setEnabled(false);
    ui_->pbConnect->setEnabled(false);
    ui_->pbBreak->setEnabled(true);
    const int index = ui_->cbBaud->findData(DeviceManager::instance()->baudRate());
    if (index >= 0) {
        ui_->cbBaud->setCurrentIndex(index);
    }
    Prompts::instance()->message(this, Prompts::Information, tr("Information"),
                                 tr("Successfully connected"), QMessageBox::Ok);
}

// Fills the labels from the manager's current record. Latin-1 maps each byte to one character, so
// no byte fails to decode.
void Channel0EnableEditor::onDeviceInfo() {
    DeviceManager* dm = DeviceManager::instance();
    const DEVICE_STR& d = *dm->deviceInfo();
    ui_->lblSN->setText(QString::fromLatin1(DeviceRecord::receiverId(d).c_str()));
    ui_->lblPN->setText(QString::fromLatin1(DeviceRecord::text92(d).c_str()));
    ui_->lblFWVersion->setText(QString::fromLatin1(DeviceRecord::firmwareVersion(d).c_str()));
    const bool editable = dm->isRadioChannelV2();
    ui_->lblChannel0Editable->setText(editable ? tr("Yes") : tr("No"));
    // An update in progress keeps the group off even when the radio channel is V2.
    ui_->gbChannel0->setEnabled(editable && !updating_);
    // Only the byte kLocked shows as disabled; any other value shows as enabled.
    const bool locked = DeviceRecord::channel0(d) == kLocked;
    ui_->rbEnable->setChecked(!locked);
    ui_->rbDisable->setChecked(locked);
}

void Channel0EnableEditor::on_pbUpdate_clicked() {
    // The cursor and flag are set once, even if Update is pressed again before updateFinish, so
    // one restore balances one override.
    if (!updating_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        updating_ = true;
    }
    ui_->gbChannel0->setEnabled(false);
    ui_->pbBreak->setEnabled(false);
    const RequestResult sent =
        DeviceManager::instance()->setRadioChannel0Enabled(ui_->rbEnable->isChecked());
    // The group and Break stay off for kUpdateMs, then updateFinish reads the state again.
    if (sent == RequestResult::Accepted) {
        QTimer::singleShot(uiMs(kUpdateMs), this, &Channel0EnableEditor::updateFinish);
        return;
    }
    // Nothing went out: no wait, and the user is told.
    updateFinish();
    // Any result other than Accepted, QueueFull or NothingSent is reported as no receiver
    // connected.
    Prompts::instance()->message(
        this, Prompts::Warning, tr("Warning"),
        sent == RequestResult::QueueFull     ? tr("The receiver is busy, try again.")
        : sent == RequestResult::NothingSent ? tr("Nothing was sent to the receiver.")
                                             : tr("No receiver is connected."),
        QMessageBox::Ok);
}

// Runs after both accepted and unsent updates. The group returns only with working status 4 and a
// V2 radio channel, and Break returns only with status 4.
void Channel0EnableEditor::updateFinish() {
    if (updating_) {
        QApplication::restoreOverrideCursor();
        updating_ = false;
    }
    ui_->gbChannel0->setEnabled(DeviceManager::instance()->workingStatus() == 4 &&
                                DeviceManager::instance()->isRadioChannelV2());
    ui_->pbBreak->setEnabled(DeviceManager::instance()->workingStatus() == 4);
}

void Channel0EnableEditor::on_pbBreak_clicked() {
    // The labels are cleared before the close is tried. If the close fails, they stay cleared
    // while the connection controls stay locked.
    for (QLabel* l : {ui_->lblSN, ui_->lblPN, ui_->lblFWVersion, ui_->lblChannel0Editable}) {
        l->setText(tr("NONE"));
    }
    // Both unchecked: exclusivity would keep one on.
    ui_->rbEnable->setAutoExclusive(false);
    ui_->rbDisable->setAutoExclusive(false);
    ui_->rbEnable->setChecked(false);
    ui_->rbDisable->setChecked(false);
    ui_->rbEnable->setAutoExclusive(true);
    ui_->rbDisable->setAutoExclusive(true);
    // The port close can block, so the wait cursor covers it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool closed = DeviceManager::instance()->closePort();
    QApplication::restoreOverrideCursor();
    if (!closed) {
        showWarning(this, tr("Warning"), tr("Failed to close port"));
        return;
    }
    ui_->pbBreak->setEnabled(false);
    ui_->pbConnect->setEnabled(true);
    ui_->cbAuto->setEnabled(true);
    ui_->cbBaud->setEnabled(!ui_->cbAuto->isChecked());
    ui_->cbPort->setEnabled(true);
    ui_->gbChannel0->setEnabled(false);
}

void Channel0EnableEditor::on_cbAuto_stateChanged(int state) {
    ui_->cbBaud->setEnabled(state != Qt::Checked);
}

void Channel0EnableEditor::closeEvent(QCloseEvent* event) {
    event->accept();
    // The close is accepted at once. Closing the port and exiting run a few milliseconds later
    // from the event loop, after the close event has finished.
    QTimer::singleShot(uiMs(kExitDelayMs), this, &Channel0EnableEditor::exitApp);
}

void Channel0EnableEditor::exitApp() {
    DeviceManager::instance()->closePort();
    // Ends the application's event loop, so closing this window ends the program.
    QCoreApplication::exit(0);
}

}  // namespace Varnok
