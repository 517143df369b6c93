#include "wifi_config_widget.h"

#include <QMessageBox>
#include <QStringList>

#include "device_manager.h"
#include "device_observer.h"
#include "prompts.h"
#include "ui_wifi_config_widget.h"
#include "wireless_rules.h"

namespace Varnok {

namespace R = WirelessRules;

WIFIConfigWidget::WIFIConfigWidget(QWidget* parent)
    : Widget(parent),
      ui_(std::make_unique<Ui::WIFIConfigWidgetClass>()),
      // Shown whole (20 bytes) in a read-only editor.
      ssid_(FieldMeta(tr("SSID")).length(R::kField).keepAsRead()),
      pswType_(FieldMeta(tr("Password Type")).choice(1, tr("WPA PSK")).choice(2, tr("WPA2 PSK"))),
      password_(FieldMeta(tr("Password")).length(R::kWifiPasswordMax)),
      autoOpen_(FieldMeta(tr("Auto power on")).notRequired()),
      share_(FieldMeta(tr("Internet Access")).notRequired()),
      autoShare_(FieldMeta(tr("Auto share hot spot")).notRequired()) {
    ui_->setupUi(this);
    FieldBinder(this)
        .bind(ssid_, ui_->leSSID)
        .bind(pswType_, ui_->cbPswType)
        .bind(password_, ui_->lePsw)
        .bind(autoOpen_, ui_->cbWifiAuto)
        .bind(share_, ui_->cbShareHotSpot)
        .bind(autoShare_, ui_->cbAutoShare);
    ui_->leSSID->setEnabled(false);
    ui_->lePsw->setEchoMode(QLineEdit::Password);
    ui_->cbHotSpot->hide();
    ui_->cbAutoShare->hide();
    connect(ui_->cbHotSpot, &QCheckBox::stateChanged, this,
            &WIFIConfigWidget::onHotSpotStateChanged);
    connect(ui_->cbPowerOn, &QCheckBox::stateChanged, this,
            &WIFIConfigWidget::onPowerOnStateChanged);
    connect(ui_->cbPowerOn, &QCheckBox::clicked, this, &WIFIConfigWidget::onPowerOn);
    connect(ui_->cbPlainPsw, &QCheckBox::stateChanged, this,
            &WIFIConfigWidget::on_cbPlainPsw_stateChanged);
    connect(ui_->cbPswType, &QComboBox::currentIndexChanged, this,
            &WIFIConfigWidget::on_cbPswType_currentIndexChanged);
    connect(ui_->lePsw, &QLineEdit::textChanged, this, &WIFIConfigWidget::on_lePsw_textChanged);
    DeviceObserver* hub = DeviceObserver::instance();
    connect(hub, &DeviceObserver::wifiStatus, this, &WIFIConfigWidget::onWifiStatus,
            Qt::QueuedConnection);
    // Answers that come after the query's time still fill what this visit left unknown.
    connect(
        hub, &DeviceObserver::wifiParams, this,
        [this] {
            if (late()) {
                onWifiParams();
            }
        },
        Qt::QueuedConnection);
    connect(
        hub, &DeviceObserver::wifiAutoPower, this,
        [this](bool on) {
            if (late() && autoOpen_.unread()) {
                autoOpen_.setReported(on);
            }
        },
        Qt::QueuedConnection);
    // The query's optional answers: taken while it runs, or late (see each handler).
    connect(hub, &DeviceObserver::wifiMode, this, &WIFIConfigWidget::onWifiMode,
            Qt::QueuedConnection);
    connect(hub, &DeviceObserver::wifiShare, this, &WIFIConfigWidget::onWifiShare,
            Qt::QueuedConnection);
    connect(hub, &DeviceObserver::wifiAutoShare, this, &WIFIConfigWidget::onWifiAutoShare,
            Qt::QueuedConnection);
}

WIFIConfigWidget::~WIFIConfigWidget() = default;

Widget* WIFIConfigWidget::keyPage() {
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* page = qobject_cast<Widget*>(w)) {
            return page;
        }
    }
    return this;
}

void WIFIConfigWidget::beginOperation() {
    if (busy_++ == 0) {
        emit busy(true);
    }
}

void WIFIConfigWidget::endOperation() {
    if (busy_ == 0) {
        return;
    }
    if (--busy_ == 0) {
        emit busy(false);
    }
}

void WIFIConfigWidget::holdForSet(bool on) {
    if (on) {
        beginOperation();
    } else {
        endOperation();
    }
}

void WIFIConfigWidget::showPowerUnknown() {
    power_.resetUnread(false);
    // Not a switch: the box only says that the radio's state is not known.
    showUnknown(ui_->cbPowerOn);
    // Not known to be on: its editors and the window's Set stay off.
    updateEditors(false, ui_->cbHotSpot->isChecked());
    emit powerOn(false);
}

void WIFIConfigWidget::showPower(bool on) {
    power_.setReported(on);
    markInput(0, ui_->cbPowerOn);
    ui_->cbPowerOn->setTristate(false);
    // From unknown this is a change of state, which the editors and the window follow.
    ui_->cbPowerOn->setChecked(on);
    sayWhyOff();
}

bool WIFIConfigWidget::powerShownOn() const {
    // A partly checked box counts as checked to the toolkit: unknown is not on here.
    return ui_->cbPowerOn->checkState() == Qt::Checked;
}

void WIFIConfigWidget::showUnknown(QCheckBox* box) {
    const QSignalBlocker block(box);
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
}

bool WIFIConfigWidget::late() const {
    return visiting_ && !isQuerying();
}

void WIFIConfigWidget::clearForm() {
    showPowerUnknown();
    ui_->cbHotSpot->setChecked(false);
    hotSpot_.resetUnread(false);
    // Until answered the share boxes are not known.
    share_.resetUnread(true);
    autoShare_.resetUnread(true);
    unknownMarked_ = false;
    queryEnded_ = false;
    sayWhyOff();
}

void WIFIConfigWidget::markUnknown() {
    if (!powerKnown()) {
        markInput(1, ui_->cbPowerOn);
    }
    for (const FieldBase* f :
         std::initializer_list<const FieldBase*>{&ssid_, &pswType_, &password_, &autoOpen_}) {
        if (f->unread()) {
            f->mark(true);
        }
    }
    unknownMarked_ = true;
    sayWhyOff();
}

void WIFIConfigWidget::sayWhyOff() {
    QStringList off;
    if (unknownMarked_) {
        for (const FieldBase* f :
             std::initializer_list<const FieldBase*>{&ssid_, &pswType_, &password_}) {
            if (f->unread() && f->editor() != nullptr && !f->editor()->isEnabledTo(this)) {
                off << f->meta().label;
            }
        }
    }
    // Once asked, a power the receiver did not report keeps every editor off: the line says
    // why, as on the modem tab, not only when a value went unread too.
    const bool powerUnknown = queryEnded_ && !powerKnown() && !powering_;
    if (off.isEmpty() && !powerUnknown) {
        ui_->lblWhy->clear();
        ui_->lblWhy->hide();
        return;
    }
    if (off.isEmpty()) {
        ui_->lblWhy->setText(
            tr("The Wi-Fi power is not known, so its settings cannot be set: "
               "press Get to read it, or check Power On to switch the Wi-Fi "
               "on."));
        ui_->lblWhy->show();
        return;
    }
    const QString names = off.join(QStringLiteral(", "));
    ui_->lblWhy->setText(
        powerKnown()
            ? tr("Not read from the receiver: %1. Press Get to read them.").arg(names)
            : tr("Not read from the receiver: %1. The Wi-Fi power is not known, so they cannot be "
                 "set: press Get to read them, or switch the power on.")
                  .arg(names));
    ui_->lblWhy->show();
}

void WIFIConfigWidget::queryInfo() {
    modemDialled_ = false;
    clearForm();
    // A query still out keeps the operation it began.
    if (!isQuerying()) {
        beginOperation();
    }
    // Complete on the access point and the auto-power flag; mode and share answers are taken
    // while it runs. What has not come by its time shows as unknown, and a late answer still
    // fills it.
    RequestResult asked = RequestResult::Accepted;
    ask(Query(kQueryTimeoutMs)
            .clearShown()
            .resets({&ssid_, &pswType_, &password_, &autoOpen_})
            .on(&DeviceObserver::wifiParams, [this] { onWifiParams(); })
            .into(&DeviceObserver::wifiAutoPower, autoOpen_)
            .whenAll([this] {
                queryEnded_ = true;
                endOperation();
                sayWhyOff();
            })
            .afterTimeOut([this](bool) {
                queryEnded_ = true;
                markUnknown();
                endOperation();
            }),
        [&asked] { asked = DeviceManager::instance()->queryWifiSettings(); });
    if (autoOpen_.unread()) {
        showUnknown(ui_->cbWifiAuto);
    }
    if (!tellRequest(asked)) {
        endOperation();
    }
}

void WIFIConfigWidget::activate() {
    visiting_ = true;
    ui_->cbShareHotSpot->setVisible(DeviceManager::instance()->isWifiShareSupported());
    ui_->cbAutoShare->hide();
    queryInfo();
    modemDialled_ = false;
    disconnect(dialAnswers_);
    dialAnswers_ = connect(DeviceObserver::instance(), &DeviceObserver::modemDialStatus, this,
                           &WIFIConfigWidget::onModemDialStatus, Qt::QueuedConnection);
    stopTicking(dialPoll_);
    // Only asks: a modem the modem tab read as off stays off while this tab is open.
    dialPoll_ = every(kDialPollMs,
                      [this] { tellPoll(DeviceManager::instance()->sendModemDialStatusQuery()); });
}

void WIFIConfigWidget::deactivate() {
    // The window gives back the cursor and the editors.
    leave();
    visiting_ = false;
    disconnect(dialAnswers_);
    powering_ = false;
    modemDialled_ = false;
    requestedPower_ = -1;
    busy_ = 0;
}

void WIFIConfigWidget::onWifiMode() {
    if (!isQuerying() && !(late() && !hotSpot_.toWrite())) {
        return;
    }
    const bool on = DeviceManager::instance()->wifiMode() == 1;
    hotSpot_.setReported(on);
    ui_->cbHotSpot->setChecked(on);
}

void WIFIConfigWidget::onWifiParams() {
    // Late, only what is still unread: an edit made since stays.
    const auto takes = [this](const FieldBase& f) { return isQuerying() || f.unread(); };
    const QX_WIFI_PARA_AP_STRUCT ap = DeviceManager::instance()->wifiParams();
    if (takes(ssid_)) {
        const QByteArray ssid = R::fieldBytes(ap.ssid, R::kField);
        ssid_.setReported(QString::fromLatin1(ssid), static_cast<int>(ssid.size()));
    }
    if (takes(pswType_)) {
        showReportedCode(pswType_, ui_->cbPswType, int(ap.value));
    }
    if (takes(password_)) {
        const QByteArray password = R::fieldBytes(ap.password, R::kField);
        password_.setReported(QString::fromLatin1(password), static_cast<int>(password.size()));
    }
    sayWhyOff();
}

void WIFIConfigWidget::onWifiShare() {
    if (isQuerying() || (late() && share_.unread())) {
        share_.setReported(DeviceManager::instance()->wifiShare() != 0);
    }
}

void WIFIConfigWidget::onWifiAutoShare() {
    if (isQuerying() || (late() && autoShare_.unread())) {
        autoShare_.setReported(DeviceManager::instance()->wifiAutoShare() != 0);
    }
}

void WIFIConfigWidget::onWifiStatus() {
    lastStatus_ = DeviceManager::instance()->wifiStatus();
    if (!powering_) {
        ui_->lblStatus->setText(R::wifiStatusText(lastStatus_));
    }
    // The box follows the status while the query runs, and later while it is still unknown;
    // a status the radio does not know (0) leaves it unknown.
    const bool lateStatus = late() && !powerKnown() && !powering_;
    if ((!isQuerying() && !lateStatus) || lastStatus_ < 1 || lastStatus_ > 3) {
        return;
    }
    showPower(lastStatus_ == 2);
    if (lateStatus && busy_ == 0) {
        // The window's Set follows the power known now.
        keyPage()->setEditorsEnabled(true);
    }
}

void WIFIConfigWidget::onModemDialStatus() {
    modemDialled_ = DeviceManager::instance()->modemDialStatus().status == 1;
    ui_->cbShareHotSpot->setEnabled(modemDialled_);
}

void WIFIConfigWidget::updateEditors(bool power, bool hotSpot) {
    if (isQuerying()) {
        return;
    }
    ui_->cbHotSpot->setEnabled(power);
    ui_->cbWifiAuto->setEnabled(power);
    ui_->cbPswType->setEnabled(power && hotSpot);
    ui_->lePsw->setEnabled(power && hotSpot);
    ui_->cbPlainPsw->setEnabled(power && hotSpot);
    sayWhyOff();
}

void WIFIConfigWidget::onPowerOnStateChanged(int state) {
    if (state == Qt::PartiallyChecked) {
        return;  // unknown: no switch (showPowerUnknown)
    }
    const bool on = state == Qt::Checked;
    updateEditors(on, ui_->cbHotSpot->isChecked());
    emit powerOn(on);
}

void WIFIConfigWidget::onHotSpotStateChanged(int state) {
    updateEditors(powerShownOn(), state == Qt::Checked);
}

void WIFIConfigWidget::editorRules(bool e) {
    const bool p = powerShownOn();
    const bool h = ui_->cbHotSpot->isChecked();
    ui_->cbPowerOn->setEnabled(e);
    ui_->cbHotSpot->setEnabled(e && p);
    ui_->cbPswType->setEnabled(e && p && h);
    ui_->lePsw->setEnabled(e && p && h);
    ui_->cbPlainPsw->setEnabled(e && p && h);
    ui_->cbWifiAuto->setEnabled(e && p);
    ui_->cbShareHotSpot->setEnabled(e && p && modemDialled_);
    ui_->cbAutoShare->setEnabled(e && p);
    sayWhyOff();
}

void WIFIConfigWidget::on_cbPlainPsw_stateChanged(int state) {
    ui_->lePsw->setEchoMode(state == Qt::Checked ? QLineEdit::Normal : QLineEdit::Password);
}

void WIFIConfigWidget::on_cbPswType_currentIndexChanged() {
    markInput(0, ui_->cbPswType);
}

void WIFIConfigWidget::on_lePsw_textChanged() {
    markInput(0, ui_->lePsw);
}

void WIFIConfigWidget::onPowerOn(bool on) {
    // The user's click: an unknown box went to checked, and has two states from now on.
    const bool wasKnown = powerKnown();
    ui_->cbPowerOn->setTristate(false);
    markInput(0, ui_->cbPowerOn);
    ui_->lblStatus->setText(on ? tr("WIFI Status: Powering on...")
                               : tr("WIFI Status: Powering off..."));
    if (!request([on] { return DeviceManager::instance()->switchWifiPower(on); })) {
        // Nothing went out: the box and the line show the radio as it was.
        if (wasKnown) {
            ui_->cbPowerOn->setChecked(!on);
        } else {
            showPowerUnknown();
        }
        ui_->lblStatus->setText(R::wifiStatusText(lastStatus_));
        return;
    }
    power_.setEdited(on);
    if (!powering_) {
        beginOperation();
    }
    powering_ = true;
    requestedPower_ = on ? 1 : 0;
    sayWhyOff();
    // One poll and one time-out, however often the box is clicked.
    stopTicking(powerPoll_);
    stopTicking(powerTimer_);
    powerPoll_ = every(kPowerPollMs,
                       [this] { tellPoll(DeviceManager::instance()->sendWifiPowerStatusQuery()); });
    powerTimer_ = after(kPowerTimeoutMs, [this] { onPowerTimeout(); });
}

void WIFIConfigWidget::onPowerTimeout() {
    powering_ = false;
    const bool on = requestedPower_ == 1;
    requestedPower_ = -1;
    ui_->lblStatus->setText(R::wifiStatusText(lastStatus_));
    if (lastStatus_ == (on ? 2 : 3)) {
        endOperation();
        updateEditors(on, ui_->cbHotSpot->isChecked());
    } else {
        // The box goes back first, so the keys come back without Set for a dead radio; a
        // radio that reports no state shows none.
        if (lastStatus_ >= 1 && lastStatus_ <= 3) {
            showPower(!on);
        } else {
            showPowerUnknown();
        }
        endOperation();
        showWarning(this, tr("Warning"),
                    on ? tr("Failed to power on WIFI") : tr("Failed to power off WIFI"));
    }
}

bool WIFIConfigWidget::checkInput() {
    // Each failure is marked and named under the tab's own words.
    QStringList named;
    const auto fail = [&named](const FieldBase& f, const QString& line) {
        f.mark(true);
        named << line;
    };
    // An access point never read has no SSID to send back, and the SSID is not typed here.
    if (ssid_.unread()) {
        fail(ssid_, tr("SSID was not read from the receiver: press Get to read it."));
    }
    if (const std::optional<Refusal> r = pswType_.refusal()) {
        fail(pswType_, r->named);
    }
    const QString password = ui_->lePsw->text();
    if (password_.unread()) {
        fail(password_, password_.because(Refusal::Unread).named);
    } else if (password.size() < R::kWifiPasswordMin) {
        fail(password_,
             tr("Password is too short: at least %1 characters.").arg(R::kWifiPasswordMin));
    } else if (!R::isPrintableAscii(password, R::kWifiPasswordMax)) {
        fail(password_, tr("Password: only printable ASCII characters are taken."));
    }
    if (named.isEmpty()) {
        return true;
    }
    tellRefusal(Refusal{Refusal::Invalid, tr("Parameters invalid!"), named.join(QLatin1Char('\n'))},
                errorBox(tr("Parameters invalid!")));
    return false;
}

void WIFIConfigWidget::setInfo() {
    if (!checkInput()) {
        return;
    }
    // A password read longer than the editor holds is not sent cut.
    if (const std::optional<Refusal> r = refusalOf({&ssid_, &pswType_, &password_})) {
        tellRefusal(*r);
        return;
    }
    const QX_WIFI_PARA_AP_STRUCT ap =
        R::apRecord(ssid_.toWrite().value_or(QString()).toLatin1(), pswType_.toWrite().value_or(0),
                    password_.toWrite().value_or(QString()));
    const int mode = ui_->cbHotSpot->isChecked() ? 1 : 2;
    const bool power = powerShownOn();
    // Unread flags are left out; the share flags go once read or clicked.
    const RequestResult sent = DeviceManager::instance()->setWifiSettings(
        mode, std::optional<QX_WIFI_PARA_AP_STRUCT>(ap), autoOpen_.toWrite(), power,
        share_.toWrite(), autoShare_.toWrite());
    // Said by the window, whose Set key this is, so that the key says it once.
    if (!keyPage()->tellRequest(sent)) {
        return;
    }
    confirmSet(tr("Wi-Fi settings"), kSetTimeoutMs);
}

}  // namespace Varnok
