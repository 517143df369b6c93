#include "apn_config_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStringList>

#include <vector>

#include "device_observer.h"
#include "prompts.h"
#include "ui_apn_config_widget.h"
#include "wireless_rules.h"

namespace Varnok {

namespace R = WirelessRules;

APNConfigWidget::APNConfigWidget(QWidget* parent)
    : Widget(parent), ui_(std::make_unique<Ui::APNConfigWidgetClass>()) {
    ui_->setupUi(this);
    ui_->lePsw->setEchoMode(QLineEdit::Password);
    FieldBinder(this)
        .bind(commMode_, ui_->cbCommMode)
        .bind(workMode_, ui_->cbWorkMode)
        .bind(band_, ui_->cbMode)
        .bind(apn_, ui_->leAPN)
        .bind(dialNumber_, ui_->leDialNum)
        .bind(csdNumber_, ui_->leCSDNum)
        .bind(user_, ui_->leName)
        .bind(password_, ui_->lePsw)
        .bind(autoPower_, ui_->cbAutoPowerOn)
        .bind(autoDial_, ui_->cbAutoDial);
    // The dial record may carry no user name or password: an empty one is set with a press.
    user_.offerEmpty();
    password_.offerEmpty();
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->lblCommMode), static_cast<QWidget*>(ui_->cbCommMode),
          static_cast<QWidget*>(ui_->lblCommModeNote), static_cast<QWidget*>(ui_->lblWorkMode),
          static_cast<QWidget*>(ui_->cbWorkMode)}) {
        w->hide();
    }
    updateEditors(false);
    DeviceObserver* hub = DeviceObserver::instance();
    connect(hub, &DeviceObserver::modemPowerStatus, this, &APNConfigWidget::onModemPowerStatus,
            Qt::QueuedConnection);
    useStatusSource(false);
    connect(ui_->cbPowerOn, &QCheckBox::stateChanged, this,
            &APNConfigWidget::onPowerOnStateChanged);
    connect(ui_->cbPowerOn, &QCheckBox::clicked, this, &APNConfigWidget::onPowerOn);
    connect(ui_->cbPlainPsw, &QCheckBox::stateChanged, this,
            &APNConfigWidget::on_cbPlainPsw_stateChanged);
    connect(ui_->cbMode, &QComboBox::currentIndexChanged, this,
            &APNConfigWidget::on_cbMode_currentIndexChanged);
    connect(ui_->leAPN, &QLineEdit::textChanged, this, &APNConfigWidget::on_leAPN_textChanged);
    connect(ui_->leDialNum, &QLineEdit::textChanged, this,
            &APNConfigWidget::on_leDialNum_textChanged);
    connect(ui_->leCSDNum, &QLineEdit::textChanged, this,
            &APNConfigWidget::on_leCSDNum_textChanged);
    connect(ui_->cbCommMode, &QComboBox::currentIndexChanged, this,
            &APNConfigWidget::on_cbCommMode_currentIndexChanged);
    connect(ui_->cbWorkMode, &QComboBox::currentIndexChanged, this,
            &APNConfigWidget::on_cbWorkMode_currentIndexChanged);
}

APNConfigWidget::~APNConfigWidget() = default;

bool APNConfigWidget::isCsdMode() const {
    return !ui_->cbCommMode->isHidden() && ui_->cbCommMode->currentData().toInt() == 2;
}

bool APNConfigWidget::isRover() const {
    const QVariant d = ui_->cbWorkMode->currentData();
    return d.isValid() && d.toInt() == 0;
}

void APNConfigWidget::beginOperation() {
    if (busy_++ == 0) {
        emit busy(true);
    }
}

void APNConfigWidget::endOperation() {
    if (busy_ == 0) {
        return;
    }
    if (--busy_ == 0) {
        emit busy(false);
    }
}

void APNConfigWidget::holdForSet(bool on) {
    if (on) {
        beginOperation();
    } else {
        endOperation();
    }
}

void APNConfigWidget::useStatusSource(bool csd) {
    disconnect(statusSource_);
    DeviceObserver* hub = DeviceObserver::instance();
    statusSource_ = csd ? connect(hub, &DeviceObserver::csdStatus, this,
                                  &APNConfigWidget::onCSDStatus, Qt::QueuedConnection)
                        : connect(hub, &DeviceObserver::modemDialStatus, this,
                                  &APNConfigWidget::onModemDialStatus, Qt::QueuedConnection);
}

void APNConfigWidget::queryInfo() {
    // A query still out keeps the operation it began.
    const bool wasQuerying = isQuerying();
    // Until the power status answers, the modem's state is not known and the line says none.
    lastPower_ = 0;
    ui_->lblStatus->clear();
    showPowerUnknown();
    if (!wasQuerying) {
        beginOperation();
    }
    // The power status counts as an answer; its own slot stays joined for the tab's life.
    Query q(kQueryTimeoutMs);
    q.clearShown()
        .on(&DeviceObserver::dialParams, [this] { onModemDialParam(); })
        .into(&DeviceObserver::modemAutoPower, autoPower_)
        .into(&DeviceObserver::modemAutoDial, autoDial_)
        .on(&DeviceObserver::modemBandMode, [this] { onModemBandMode(); })
        .on(&DeviceObserver::modemPowerStatus, [] {});
    if (DeviceManager::instance()->isCsdSupported()) {
        q.on(&DeviceObserver::modemWorkMode, [this] {
             onModemWorkMode();
         }).on(&DeviceObserver::csdParams, [this] { onCSDParams(); });
    }
    q.whenAll([this] { queryEnded(); }).afterTimeOut([this](bool) { queryEnded(); });
    RequestResult asked = RequestResult::Accepted;
    ask(std::move(q), [&asked] { asked = DeviceManager::instance()->queryModemSettings(); });
    // The mode was reset with the fields: no mode's rows until it is read again.
    if (!ui_->cbCommMode->isHidden()) {
        applyCommMode(ui_->cbCommMode->currentData().toInt());
    }
    if (!tellRequest(asked)) {
        endOperation();
    }
}

void APNConfigWidget::queryEnded() {
    endOperation();
    showCommModeNote();
    if (!powerKnown()) {
        sayPowerUnknown();
    }
}

void APNConfigWidget::sayPowerUnknown() {
    // Without it the editors are off with nothing to say why.
    ui_->lblStatus->setText(
        tr("Modem Status: not known, so its settings cannot be set. Press Get to read it, or "
           "check Power On to switch the modem on."));
}

void APNConfigWidget::activate() {
    const bool csd = DeviceManager::instance()->isCsdSupported();
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->lblCommMode), static_cast<QWidget*>(ui_->cbCommMode),
          static_cast<QWidget*>(ui_->lblWorkMode), static_cast<QWidget*>(ui_->cbWorkMode)}) {
        w->setVisible(csd);
    }
    if (!csd) {
        applyCommMode(1);
    }
    queryInfo();
}

void APNConfigWidget::deactivate() {
    for (int* t : {&powerPoll_, &dialPoll_, &dialTimeout_, &powerTimer_}) {
        stopTicking(*t);
        *t = 0;
    }
    stopWaiting();
    requestedPower_ = -1;
    direction_ = -1;
    // A dial left behind would end at a later Set's status.
    dialling_ = false;
    // The window gives back the cursor and the editors.
    busy_ = 0;
}

void APNConfigWidget::onModemDialParam() {
    const QX_MODEM_DIAL_PARA_STRUCT d = DeviceManager::instance()->dialParams();
    apn_.setReported(R::dialApn(d));
    dialNumber_.setReported(R::dialNumber(d));
    user_.setReported(R::dialUser(d));
    password_.setReported(R::dialPassword(d));
}

void APNConfigWidget::onModemBandMode() {
    showReportedCode(band_, ui_->cbMode, DeviceManager::instance()->modemBandMode());
}

void APNConfigWidget::onModemWorkMode() {
    const int mode = DeviceManager::instance()->modemWorkMode();
    showReportedCode(commMode_, ui_->cbCommMode, mode);
    applyCommMode(mode);
    // The status of the link the Set writes: a code no item carries keeps the packet data rows.
    useStatusSource(mode == 2);
}

void APNConfigWidget::onCSDParams() {
    const QX_MODEM_CSD_PARA_STRUCT c = DeviceManager::instance()->csdParams();
    showReportedCode(workMode_, ui_->cbWorkMode, int(c.mode));
    on_cbWorkMode_currentIndexChanged(ui_->cbWorkMode->currentIndex());
    csdNumber_.setReported(R::fieldText(c.number, R::kField));
}

void APNConfigWidget::onModemPowerStatus() {
    lastPower_ = DeviceManager::instance()->modemPowerStatus();
    // A status the modem does not know (0) leaves the box unknown. One after the query fills
    // a box still not known, unless a switch is out.
    const bool late = !isQuerying() && requestedPower_ < 0 && !powerKnown();
    if ((isQuerying() || late) && lastPower_ >= 1 && lastPower_ <= 3) {
        ui_->lblStatus->setText(R::modemPowerText(lastPower_));
        showPower(lastPower_ == 2);
    }
}

void APNConfigWidget::showPowerUnknown() {
    power_.resetUnread(false);
    // Not a switch: the box only says that the modem's state is not known.
    const QSignalBlocker block(ui_->cbPowerOn);
    ui_->cbPowerOn->setTristate(true);
    ui_->cbPowerOn->setCheckState(Qt::PartiallyChecked);
    // Not known to be on: its editors and the window's Set stay off.
    updateEditors(false);
    emit powerOn(false);
}

void APNConfigWidget::showPower(bool on) {
    power_.setReported(on);
    ui_->cbPowerOn->setTristate(false);
    // From unknown this is a change of state, which the editors and the window follow.
    ui_->cbPowerOn->setChecked(on);
    showCommModeNote();
}

bool APNConfigWidget::powerShownOn() const {
    // A partly checked box counts as checked to the toolkit: unknown is not on here.
    return ui_->cbPowerOn->checkState() == Qt::Checked;
}

QString APNConfigWidget::statusLine(const QString& base, int status, int countStatus,
                                    int errorStatus, std::uint32_t count, int code) const {
    QString text = base;
    if (direction_ != -1 || isQuerying()) {
        if (status == countStatus) {
            text += tr("...(%1)").arg(count);
        } else if (status == errorStatus) {
            text += tr(", error code: %1").arg(code);
        }
    }
    return text;
}

void APNConfigWidget::onModemDialStatus() {
    if (lastPower_ != 2) {
        return;
    }
    const QX_MODEM_DIAL_STATUS_STRUCT s = DeviceManager::instance()->modemDialStatus();
    ui_->lblStatus->setText(
        statusLine(R::dialStatusText(s.status), s.status, 4, 3, s.value, s.code));
    if (dialling_ && R::dialEnds(false, direction_, lastDial_.status, s.status)) {
        endDial();
    }
    lastDial_ = s;
}

void APNConfigWidget::onCSDStatus() {
    if (lastPower_ != 2) {
        return;
    }
    QX_MODEM_CSD_STATUS_STRUCT s{};
    DeviceManager::instance()->csdStatus(s);
    ui_->lblStatus->setText(
        statusLine(R::csdStatusText(s.status), s.status, 3, 2, s.value, s.code));
    if (dialling_ && R::dialEnds(true, direction_, lastCsd_.status, s.status)) {
        endDial();
    }
    lastCsd_ = s;
}

void APNConfigWidget::endDial() {
    stopTicking(dialPoll_);
    stopTicking(dialTimeout_);
    dialPoll_ = dialTimeout_ = 0;
    dialling_ = false;
    endOperation();
    direction_ = -1;
}

void APNConfigWidget::updateEditors(bool on) {
    if (isQuerying()) {
        return;
    }
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->cbCommMode), static_cast<QWidget*>(ui_->cbWorkMode),
          static_cast<QWidget*>(ui_->leAPN), static_cast<QWidget*>(ui_->leDialNum),
          static_cast<QWidget*>(ui_->leName), static_cast<QWidget*>(ui_->lePsw),
          static_cast<QWidget*>(ui_->cbPlainPsw), static_cast<QWidget*>(ui_->cbAutoPowerOn),
          static_cast<QWidget*>(ui_->cbAutoDial), static_cast<QWidget*>(ui_->cbMode)}) {
        w->setEnabled(on);
    }
}

void APNConfigWidget::onPowerOnStateChanged(int state) {
    if (state == Qt::PartiallyChecked) {
        return;  // unknown: no switch (showPowerUnknown)
    }
    const bool on = state == Qt::Checked;
    updateEditors(on);
    emit powerOn(on);
}

void APNConfigWidget::editorRules(bool e) {
    const bool p = powerShownOn();
    const bool s = DeviceManager::instance()->isCsdSupported();
    ui_->cbPowerOn->setEnabled(e);
    ui_->cbCommMode->setEnabled(e && p && s);
    ui_->cbWorkMode->setEnabled(e && p && s);
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->leAPN), static_cast<QWidget*>(ui_->leDialNum),
          static_cast<QWidget*>(ui_->leName), static_cast<QWidget*>(ui_->lePsw),
          static_cast<QWidget*>(ui_->cbPlainPsw), static_cast<QWidget*>(ui_->cbAutoPowerOn),
          static_cast<QWidget*>(ui_->cbAutoDial), static_cast<QWidget*>(ui_->cbMode)}) {
        w->setEnabled(e && p);
    }
    ui_->leCSDNum->setEnabled(e && p && s && isCsdMode() && isRover());
}

void APNConfigWidget::applyCommMode(int mode) {
    // Not read: the mode is not guessed, and neither mode's rows show, since each has its own
    // dial number under the same label. A code no item carries goes back as read with the
    // packet data record, which the Set writes for any mode but CSD: those rows show.
    const bool notRead = !ui_->cbCommMode->isHidden() && ui_->cbCommMode->currentIndex() < 0;
    const bool csd = mode == 2;
    const bool packet = !csd && !notRead;
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->lblWorkMode), static_cast<QWidget*>(ui_->cbWorkMode),
          static_cast<QWidget*>(ui_->lblCSDNumber), static_cast<QWidget*>(ui_->leCSDNum)}) {
        w->setVisible(csd);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->lblMode), static_cast<QWidget*>(ui_->cbMode),
          static_cast<QWidget*>(ui_->lblAPN), static_cast<QWidget*>(ui_->leAPN),
          static_cast<QWidget*>(ui_->lblDialNum), static_cast<QWidget*>(ui_->leDialNum),
          static_cast<QWidget*>(ui_->lblName), static_cast<QWidget*>(ui_->leName),
          static_cast<QWidget*>(ui_->lblPsw), static_cast<QWidget*>(ui_->lePsw),
          static_cast<QWidget*>(ui_->cbPlainPsw), static_cast<QWidget*>(ui_->cbAutoPowerOn),
          static_cast<QWidget*>(ui_->cbAutoDial)}) {
        w->setVisible(packet);
    }
    ui_->leCSDNum->setEnabled(isRover() && DeviceManager::instance()->isCsdSupported() && !packet);
    showCommModeNote();
}

bool APNConfigWidget::commModeKnown() const {
    const int mode = ui_->cbCommMode->currentData().toInt();
    return mode == 1 || mode == 2;
}

void APNConfigWidget::showCommModeNote() {
    // While a query is out the mode may still come. With the power not known the box is off:
    // the power line alone says what to do.
    const bool show =
        !ui_->cbCommMode->isHidden() && !commModeKnown() && !isQuerying() && powerKnown();
    if (show && commMode_.unread()) {
        ui_->lblCommModeNote->setText(
            tr("Communication Mode not known, so neither mode's settings are shown. Press Get "
               "to read it, or choose one to show its settings."));
    } else if (show) {
        // The shell's words for a code no item carries, and what goes out with it.
        ui_->lblCommModeNote->setText(
            reportedCodeTip(tr("communication mode"), ui_->cbCommMode->currentData().toInt()) +
            u' ' + tr("The packet data settings below go with it."));
    }
    ui_->lblCommModeNote->setVisible(show);
}

void APNConfigWidget::on_cbCommMode_currentIndexChanged(int index) {
    applyCommMode(ui_->cbCommMode->itemData(index).toInt());
}

void APNConfigWidget::on_cbWorkMode_currentIndexChanged(int) {
    markInput(0, ui_->cbWorkMode);
    ui_->leCSDNum->setEnabled(!isQuerying() && lastPower_ == 2 && isRover());
}

void APNConfigWidget::on_cbMode_currentIndexChanged() {
    markInput(0, ui_->cbMode);
}

void APNConfigWidget::on_leAPN_textChanged() {
    markInput(0, ui_->leAPN);
}

void APNConfigWidget::on_leDialNum_textChanged() {
    markInput(0, ui_->leDialNum);
}

void APNConfigWidget::on_leCSDNum_textChanged() {
    markInput(0, ui_->leCSDNum);
}

void APNConfigWidget::on_cbPlainPsw_stateChanged(int state) {
    ui_->lePsw->setEchoMode(state == Qt::Checked ? QLineEdit::Normal : QLineEdit::Password);
}

void APNConfigWidget::onPowerOn(bool on) {
    // The user's click: an unknown box went to checked, and has two states from now on.
    const bool wasKnown = powerKnown();
    ui_->cbPowerOn->setTristate(false);
    ui_->lblStatus->setText(on ? tr("Modem Status: Powering on...")
                               : tr("Modem Status: Powering off..."));
    updateEditors(false);
    ui_->cbPowerOn->setEnabled(false);
    if (requestedPower_ < 0) {
        beginOperation();
    }
    requestedPower_ = on ? 1 : 0;
    DeviceManager* dm = DeviceManager::instance();
    // The status query, then the switch; the polls start once both were taken, so a full
    // queue is said once and leaves the tab as it was.
    if (!tellRequest(dm->sendModemPowerStatusQuery()) || !tellRequest(dm->sendModemPower(on))) {
        // Not sent: the box goes back to the modem's state.
        requestedPower_ = -1;
        ui_->lblStatus->setText(R::modemPowerText(lastPower_));
        if (wasKnown) {
            ui_->cbPowerOn->setChecked(!on);
        } else {
            showPowerUnknown();
            sayPowerUnknown();
        }
        endOperation();
        return;
    }
    power_.setEdited(on);
    stopTicking(powerPoll_);
    powerPoll_ = every(
        kPowerPollMs, [this] { tellPoll(DeviceManager::instance()->sendModemPowerStatusQuery()); });
    stopTicking(powerTimer_);
    powerTimer_ = after(kPowerTimeoutMs, [this] { powerTimedOut(); });
}

void APNConfigWidget::powerTimedOut() {
    stopTicking(powerPoll_);
    powerPoll_ = powerTimer_ = 0;
    ui_->lblStatus->setText(R::modemPowerText(lastPower_));
    const bool on = requestedPower_ == 1;
    const int expected = on ? 2 : 3;
    requestedPower_ = -1;
    if (lastPower_ == expected) {
        updateEditors(on);
        endOperation();
    } else {
        // A modem that reports no state shows none.
        if (lastPower_ >= 1 && lastPower_ <= 3) {
            showPower(!on);
        } else {
            showPowerUnknown();
            sayPowerUnknown();
        }
        endOperation();
        showWarning(this, tr("Warning"),
                    on ? tr("Failed to power on modem") : tr("Failed to power off modem"));
    }
}

bool APNConfigWidget::checkInput() {
    // Each field that stops the Set is marked and named under the tab's own words.
    QStringList missing;
    const auto fail = [&missing](const FieldBase& field, const QString& line) {
        field.mark(true);
        missing << line;
    };
    const auto choose = [&fail](const QComboBox* box, const FieldBase& field) {
        if (box->currentIndex() < 0) {
            const std::optional<Refusal> r = field.refusal();
            fail(field, r ? r->named : field.because(Refusal::Empty).named);
        }
    };
    // Each record is written whole: a text in it never read and never typed stops the Set,
    // a required one must not be empty, and one the user typed must fit its field as
    // printable ASCII (one read goes back as read).
    const auto text = [&fail](const Field<QString>& f, bool required) {
        const QString t = f.editor() ? static_cast<QLineEdit*>(f.editor())->text() : QString();
        if (f.unread()) {
            fail(f, f.because(Refusal::Unread).named);
        } else if (required && t.isEmpty()) {
            fail(f, f.because(Refusal::Empty).named);
        } else if (f.edited() && !R::isPrintableAscii(t, R::kField)) {
            fail(f, tr("%1: only printable ASCII characters are taken.").arg(f.meta().label));
        }
    };
    if (!ui_->cbCommMode->isHidden() && commMode_.unread()) {
        // Neither mode's rows are shown: only the user's choice says which record to write.
        fail(commMode_, commMode_.because(Refusal::Unread).named);
    } else if (isCsdMode()) {
        choose(ui_->cbWorkMode, workMode_);
        // Only a rover dials out; a base answers and needs no number.
        text(csdNumber_, isRover());
    } else {
        choose(ui_->cbMode, band_);
        text(apn_, true);
        text(dialNumber_, true);
        text(user_, false);
        text(password_, false);
    }
    if (missing.isEmpty()) {
        return true;
    }
    tellMissing(missing);
    return false;
}

int APNConfigWidget::currentDirection() const {
    return R::dialDirection(isCsdMode(), lastDial_.status, lastCsd_.status);
}

bool APNConfigWidget::sendSettings(std::optional<ModemDial> dial) {
    ModemWrite items;
    if (!ui_->cbCommMode->isHidden()) {
        if (const std::optional<int> m = commMode_.toWrite()) {
            items.workMode = static_cast<unsigned short>(*m);
        }
    }
    if (isCsdMode()) {
        items.csd =
            R::csdRecord(csdNumber_.toWrite().value_or(QString()), workMode_.toWrite().value_or(0));
    } else {
        items.dialParams =
            R::dialRecord(DeviceManager::instance()->dialParams(), dialNumber_.toWrite(),
                          user_.toWrite(), password_.toWrite(), apn_.toWrite());
        items.autoPower = autoPower_.toWrite();
        items.autoDial = autoDial_.toWrite();
        if (const std::optional<int> b = band_.toWrite()) {
            items.bandMode = static_cast<unsigned short>(*b);
        }
    }
    items.dial = dial;
    return request([&] { return DeviceManager::instance()->setModemSettings(items); });
}

void APNConfigWidget::setInfo() {
    if (!checkInput()) {
        return;
    }
    const bool csd = isCsdMode();
    direction_ = currentDirection();
    useStatusSource(csd);
    const QMessageBox::StandardButton answer =
        Prompts::instance()->message(this, Prompts::Question, tr("Modem"),
                                     direction_ == 1 ? tr("Dial on now ?") : tr("Dial off now"),
                                     QMessageBox::Yes | QMessageBox::No);
    ui_->lblStatus->clear();
    const bool dial = answer == QMessageBox::Yes;
    const ModemDial order{direction_ == 1, csd};
    if (!sendSettings(std::nullopt)) {
        return;
    }
    direction_ = currentDirection();
    if (!dial) {
        confirmSet(tr("modem settings"), kSetTimeoutMs);
        return;
    }
    if (!dialling_) {
        beginOperation();  // one dial at a time: the new one replaces it
    }
    dialling_ = true;
    stopTicking(dialPoll_);
    stopTicking(dialTimeout_);
    dialPoll_ = dialTimeout_ = 0;
    // The dial waits for the receiver to take the settings: never with refused ones.
    const bool watched =
        confirmSet(tr("modem settings"), kSetTimeoutMs, [this, order](const SetResult& r) {
            if (!r.watched) {
                return;  // dialled at once
            }
            if (r.taken) {
                startDial(order);
            } else {
                endDial();
            }
        });
    if (!watched) {
        startDial(order);
    }
}

void APNConfigWidget::startDial(ModemDial order) {
    if (!dialling_) {
        return;
    }
    ModemWrite items;
    items.dial = order;
    if (!request([&] { return DeviceManager::instance()->setModemSettings(items); })) {
        endDial();
        return;
    }
    dialPoll_ = every(kDialPollMs, [this] {
        DeviceManager* dm = DeviceManager::instance();
        tellPoll(isCsdMode() ? dm->queryCsdStatus() : dm->queryModemDialStatus());
    });
    dialTimeout_ = after(kDialTimeoutMs, [this] { dialTimedOut(); });
}

void APNConfigWidget::dialTimedOut() {
    dialTimeout_ = 0;
    const QString text = direction_ == 1 ? tr("Dial on timeout.") : tr("Dial off timeout.");
    endDial();
    ui_->lblStatus->clear();
    showWarning(this, tr("Warning"), text);
}

}  // namespace Varnok
