#include "wifi_config_widget.h"

#include <QMessageBox>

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
    // The query's optional answers: taken only while it runs (see each handler).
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

void WIFIConfigWidget::clearForm() {
    ui_->cbPowerOn->setChecked(false);
    ui_->cbHotSpot->setChecked(false);
    ui_->leSSID->clear();
    ui_->cbPswType->setCurrentIndex(-1);
    ui_->lePsw->clear();
    ui_->cbWifiAuto->setChecked(false);
}

void WIFIConfigWidget::queryInfo() {
    modemDialled_ = false;
    clearForm();
    // A query still out keeps the operation it began.
    if (!isQuerying()) {
        beginOperation();
    }
    // Complete on the access point and the auto-power flag; mode and share answers are taken
    // while it runs.
    RequestResult asked = RequestResult::Accepted;
    ask(Query(kQueryTimeoutMs)
            .on(&DeviceObserver::wifiParams, [this] { onWifiParams(); })
            .on(&DeviceObserver::wifiAutoPower, [this](bool on) { onWifiAutoPower(on); })
            .whenAll([this] { endOperation(); })
            .afterTimeOut([this](bool) { endOperation(); }),
        [&asked] { asked = DeviceManager::instance()->queryWifiSettings(); });
    if (!tellRequest(asked)) {
        endOperation();
    }
}

void WIFIConfigWidget::activate() {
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
    disconnect(dialAnswers_);
    powering_ = false;
    modemDialled_ = false;
    requestedPower_ = -1;
    busy_ = 0;
}

void WIFIConfigWidget::onWifiMode() {
    if (!isQuerying()) {
        return;
    }
    ui_->cbHotSpot->setChecked(DeviceManager::instance()->wifiMode() == 1);
}

void WIFIConfigWidget::onWifiParams() {
    const QX_WIFI_PARA_AP_STRUCT ap = DeviceManager::instance()->wifiParams();
    const QByteArray ssid = R::fieldBytes(ap.ssid, R::kField);
    ssid_.setReported(QString::fromLatin1(ssid), static_cast<int>(ssid.size()));
    pswType_.setReported(int(ap.value));
    const QByteArray password = R::fieldBytes(ap.password, R::kField);
    password_.setReported(QString::fromLatin1(password), static_cast<int>(password.size()));
}

void WIFIConfigWidget::onWifiAutoPower(bool on) {
    autoOpen_.setReported(on);
}

void WIFIConfigWidget::onWifiShare() {
    if (isQuerying()) {
        share_.setReported(DeviceManager::instance()->wifiShare() != 0);
    }
}

void WIFIConfigWidget::onWifiAutoShare() {
    if (isQuerying()) {
        autoShare_.setReported(DeviceManager::instance()->wifiAutoShare() != 0);
    }
}

void WIFIConfigWidget::onWifiStatus() {
    lastStatus_ = DeviceManager::instance()->wifiStatus();
    if (!powering_) {
        ui_->lblStatus->setText(R::wifiStatusText(lastStatus_));
    }
    if (isQuerying()) {
        ui_->cbPowerOn->setChecked(lastStatus_ == 2);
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
}

void WIFIConfigWidget::onPowerOnStateChanged(int state) {
    const bool on = state == Qt::Checked;
    updateEditors(on, ui_->cbHotSpot->isChecked());
    emit powerOn(on);
}

void WIFIConfigWidget::onHotSpotStateChanged(int state) {
    updateEditors(ui_->cbPowerOn->isChecked(), state == Qt::Checked);
}

void WIFIConfigWidget::setEditorsEnabled(bool e) {
    const bool p = ui_->cbPowerOn->isChecked();
    const bool h = ui_->cbHotSpot->isChecked();
    ui_->cbPowerOn->setEnabled(e);
    ui_->cbHotSpot->setEnabled(e && p);
    ui_->cbPswType->setEnabled(e && p && h);
    ui_->lePsw->setEnabled(e && p && h);
    ui_->cbPlainPsw->setEnabled(e && p && h);
    ui_->cbWifiAuto->setEnabled(e && p);
    ui_->cbShareHotSpot->setEnabled(e && p && modemDialled_);
    ui_->cbAutoShare->setEnabled(e && p);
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
    ui_->lblStatus->setText(on ? tr("WIFI Status: Powering on...")
                               : tr("WIFI Status: Powering off..."));
    if (!request([on] { return DeviceManager::instance()->switchWifiPower(on); })) {
        // Nothing went out: the box and the line show the radio as it was.
        ui_->cbPowerOn->setChecked(!on);
        ui_->lblStatus->setText(R::wifiStatusText(lastStatus_));
        return;
    }
    if (!powering_) {
        beginOperation();
    }
    powering_ = true;
    requestedPower_ = on ? 1 : 0;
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
        // The box goes back first, so the keys come back without Set for a dead radio.
        ui_->cbPowerOn->setChecked(!on);
        endOperation();
        showWarning(this, tr("Warning"),
                    on ? tr("Failed to power on WIFI") : tr("Failed to power off WIFI"));
    }
}

bool WIFIConfigWidget::checkInput() {
    // An access point never read has no SSID to send back.
    bool ok = ssid_.provenance() != Provenance::Unread;
    if (pswType_.refusal()) {
        pswType_.mark(true);
        ok = false;
    }
    const QString password = ui_->lePsw->text();
    if (password_.provenance() == Provenance::Unread || password.size() < R::kWifiPasswordMin ||
        !R::isPrintableAscii(password, R::kWifiPasswordMax)) {
        password_.mark(true);
        ok = false;
    }
    return ok;
}

void WIFIConfigWidget::setInfo() {
    if (!checkInput()) {
        Prompts::instance()->message(this, Prompts::Critical, tr("Error"),
                                     tr("Parameters invalid!"), QMessageBox::Ok);
        return;
    }
    // A password read longer than the editor holds is not sent cut.
    if (const std::optional<Refusal> r = refusalOf({&ssid_, &pswType_, &password_})) {
        Prompts::instance()->message(this, Prompts::Critical, tr("Error"), r->text,
                                     QMessageBox::Ok);
        return;
    }
    const QX_WIFI_PARA_AP_STRUCT ap =
        R::apRecord(ssid_.toWrite().value_or(QString()).toLatin1(), pswType_.toWrite().value_or(0),
                    password_.toWrite().value_or(QString()));
    const int mode = ui_->cbHotSpot->isChecked() ? 1 : 2;
    const bool power = ui_->cbPowerOn->isChecked();
    // Unread flags are left out; the share flags go once read or clicked.
    const RequestResult sent = DeviceManager::instance()->setWifiSettings(
        mode, std::optional<QX_WIFI_PARA_AP_STRUCT>(ap), autoOpen_.toWrite(), power,
        share_.toWrite(), autoShare_.toWrite());
    // Said by the window, whose Set key this is, so that the key says it once.
    if (!keyPage()->tellRequest(sent)) {
        return;
    }
    if (!isTicking(setPause_)) {
        beginOperation();
    }
    stopTicking(setPause_);
    setPause_ = after(kSetTimeoutMs, [this] { endOperation(); });
}

}  // namespace Varnok
