#include "radio_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device_manager.h"
#include "device_observer.h"
#include "link_fields.h"
#include "logic_context.h"
#include "prompts.h"
#include "radio_config.h"
#include "sip_helper.h"
#include "ui_radio_widget.h"

namespace Varnok {

namespace LF = LinkFields;

namespace {

// Support indices of RadioConfig.
constexpr int kProtocolSupport = 1;
constexpr int kPowerSupport = 2;
constexpr int kSpacingSupport = 3;
constexpr int kBaudSupport = 4;
constexpr int kSensitivitySupport = 5;
constexpr int kFecSupport = 6;
constexpr int kCallSignSupport = 7;

// The editor holds a reported or typed value outside the module's band as it is: the band is
// checked on Set, and a value the spin box moved to an edge would be written unseen.
constexpr double kEditorMax = 9999.9999;

// The sensitivity items carry the receiver's own codes; one it reports beyond them is added.
constexpr int kSensitivityItems = 3;

QString shortNumber(double v) {
    return QString::number(v, 'g', 6);
}

void selectData(QComboBox* box, int value) {
    box->setCurrentIndex(box->findData(value));
}

}  // namespace

RadioWidget::RadioWidget(QWidget* parent)
    : Widget(parent), ui_(std::make_unique<Ui::RadioWidgetClass>()) {
    ui_->setupUi(this);
    initForm();
    FieldBinder(this)
        .bind(protocol_, ui_->cbProtocol)
        .bind(spacing_, ui_->cbSpacing)
        .bind(baud_, ui_->cbBaud)
        .bind(power_, ui_->cbPower)
        .bind(sensitivity_, ui_->cbSen)
        .bind(fec_, ui_->cbFEC)
        .bind(autoPower_, ui_->cbAutoPower);
    addField(&frequency_);
    switchFieldEditors();
    using W = RadioWidget;
    connect(ui_->cbPowerOn, &QCheckBox::stateChanged, this, &W::on_cbPowerOn_stateChanged);
    connect(ui_->cbPowerOn, &QCheckBox::clicked, this, &W::on_cbPowerOn_clicked);
    connect(ui_->cbChannel, &QComboBox::currentIndexChanged, this,
            &W::on_cbChannel_currentIndexChanged);
    // A channel the user picks sets the frequency it stands for.
    connect(ui_->cbChannel, &QComboBox::activated, this,
            [this] { frequency_.setEdited(ui_->sbFreq->value()); });
    connect(ui_->sbFreq, &QDoubleSpinBox::valueChanged, this, &W::on_sbFreq_valueChanged);
    connect(ui_->cbType, &QComboBox::currentIndexChanged, this, &W::on_cbType_currentIndexChanged);
    connect(ui_->cbProtocol, &QComboBox::currentIndexChanged, this,
            &W::on_cbProtocol_currentIndexChanged);
    connect(ui_->cbSpacing, &QComboBox::currentIndexChanged, this,
            &W::on_cbSpacing_currentIndexChanged);
    connect(ui_->pbCallSign, &QPushButton::clicked, this, &W::on_pbCallSign_clicked);
    connect(ui_->cbBaud, &QComboBox::currentIndexChanged, this, &W::on_cbBaud_currentIndexChanged);
    connect(ui_->cbPower, &QComboBox::currentIndexChanged, this,
            &W::on_cbPower_currentIndexChanged);
    connect(ui_->cbSen, &QComboBox::currentIndexChanged, this, &W::on_cbSen_currentIndexChanged);
}

RadioWidget::~RadioWidget() {
    joinPowerStatus(false);
}

void RadioWidget::initForm() {
    const QList<QWidget*> hidden = {ui_->lblSpacing, ui_->cbSpacing, ui_->lblKHz, ui_->lblBaud,
                                    ui_->cbBaud,     ui_->lblType,   ui_->cbType, ui_->lblPower,
                                    ui_->cbPower,    ui_->lblSen,    ui_->cbSen,  ui_->cbFEC,
                                    ui_->pbCallSign};
    for (QWidget* w : hidden) {
        w->hide();
    }
    ui_->lblBaudWhy->hide();
    ui_->groupBox->setEnabled(false);
    ui_->cbSen->addItem(tr("High"), 3);
    ui_->cbSen->addItem(tr("Medium"), 2);
    ui_->cbSen->addItem(tr("Low"), 1);
    ui_->cbSen->setCurrentIndex(-1);
    ui_->sbFreq->setDecimals(4);
    ui_->sbFreq->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    ui_->sbFreq->setSpecialValueText(QStringLiteral(" "));
    ui_->sbFreq->installEventFilter(this);
}

bool RadioWidget::anyTimerRunning() const {
    return isQuerying() || polling() || switching() || setting();
}

void RadioWidget::stop(int& tick) {
    stopTicking(tick);
    tick = 0;
}

void RadioWidget::begin() {
    if (running_++ == 0) {
        emit busy(true);
    }
}

void RadioWidget::end() {
    if (running_ > 0 && --running_ == 0) {
        emit busy(false);
    }
}

void RadioWidget::holdForSet(bool on) {
    if (on) {
        begin();
    } else {
        end();
    }
}

// The power status is followed for the whole visit, not only while a query is out.
void RadioWidget::joinPowerStatus(bool on) {
    DeviceObserver* hub = on ? DeviceObserver::instance() : DeviceObserver::existingInstance();
    if (!hub) {
        return;
    }
    disconnect(hub, &DeviceObserver::radioPowerStatus, this, &RadioWidget::onRadioPowerStatus);
    if (on) {
        connect(hub, &DeviceObserver::radioPowerStatus, this, &RadioWidget::onRadioPowerStatus,
                Qt::QueuedConnection);
    }
}

void RadioWidget::clearValues() {
    showPowerUnknown();
    for (QCheckBox* box : {ui_->cbFEC, ui_->cbAutoPower}) {
        const QSignalBlocker block(box);
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    }
    ui_->leRange->clear();
    ui_->lblBaudWhy->clear();
    ui_->lblBaudWhy->hide();
    resetFields(false);
    freeFreq_ = 0;
    {
        const QSignalBlocker block(ui_->sbFreq);
        ui_->sbFreq->setRange(0.0, 0.0);
        ui_->sbFreq->setValue(0.0);
    }
    ui_->lblStatus->clear();
    for (QComboBox* box :
         {ui_->cbProtocol, ui_->cbSpacing, ui_->cbBaud, ui_->cbType, ui_->cbPower, ui_->cbSen}) {
        box->setCurrentIndex(-1);
    }
    while (ui_->cbSen->count() > kSensitivityItems) {
        ui_->cbSen->removeItem(ui_->cbSen->count() - 1);
    }
    channels_.clear();
    ui_->cbChannel->clear();
}

void RadioWidget::activate() {
    if (!RadioConfig::instance().loaded()) {
        Prompts::instance()->message(this, Prompts::Warning, tr("Warning"),
                                     tr("Failed to get radio type!"), QMessageBox::Ok);
        return;
    }
    startQuery(true);
}

void RadioWidget::refresh() {
    startQuery(false);
}

void RadioWidget::startQuery(bool withPowerStatus) {
    if (withPowerStatus) {
        joinPowerStatus(true);
    }
    // The call sign goes out only when this visit read it or the call sign page handed one.
    callSign_.resetUnread(false);
    clearValues();
    if (isQuerying()) {
        end();
    }
    begin();
    // Each answer's value goes into its field; the editors are built and shown at the end of
    // the wait, which always runs its full time.
    using Hub = DeviceObserver;
    ask(Query(kQueryMs)
            .into(&Hub::radioProtocolValue, protocol_)
            .into(&Hub::radioFreqValue, frequency_)
            .into(&Hub::radioBaudrateValue, baud_)
            .into(&Hub::radioPowerValue, power_)
            .into(&Hub::radioFreqStepValue, spacing_)
            .into(&Hub::radioAutoPower, autoPower_)
            .into(&Hub::radioSensitiveValue, sensitivity_)
            .into(&Hub::radioFECValue, fec_)
            .on(&Hub::radioCallsign, [this] { onRadioCallSign(); })
            .untilTimeOut()
            .afterTimeOut([this](bool anyCame) {
                end();
                if (anyCame) {
                    showRadioValues();
                }
            }),
        [] { return DeviceManager::instance()->queryRadioSettings(); });
    if (!isQuerying()) {
        end();  // refused: the base has said so
    }
}

void RadioWidget::deactivate() {
    joinPowerStatus(false);
    stopWaiting();
    stop(pollTick_);
    stop(switchTick_);
    if (running_ > 0) {
        running_ = 0;
        emit busy(false);
    }
}

void RadioWidget::editorRules(bool enabled) {
    ui_->cbPowerOn->setEnabled(enabled);
    ui_->groupBox->setEnabled(enabled && powerShownOn());
}

void RadioWidget::showPowerUnknown() {
    // Not a switch: the box only says that the radio's state is not known.
    {
        const QSignalBlocker block(ui_->cbPowerOn);
        ui_->cbPowerOn->setTristate(true);
        ui_->cbPowerOn->setCheckState(Qt::PartiallyChecked);
    }
    on_cbPowerOn_stateChanged(Qt::PartiallyChecked);
}

void RadioWidget::showPower(bool on) {
    ui_->cbPowerOn->setTristate(false);
    const QSignalBlocker block(ui_->cbPowerOn);
    ui_->cbPowerOn->setChecked(on);
    on_cbPowerOn_stateChanged(on ? Qt::Checked : Qt::Unchecked);
}

bool RadioWidget::powerShownOn() const {
    // A partly checked box counts as checked to the toolkit: unknown is not on here.
    return ui_->cbPowerOn->checkState() == Qt::Checked;
}

void RadioWidget::sayWhySettingsOff() {
    const Qt::CheckState state = ui_->cbPowerOn->checkState();
    if (state == Qt::Checked) {
        ui_->lblPowerWhy->clear();
        ui_->lblPowerWhy->hide();
        return;
    }
    ui_->lblPowerWhy->setText(
        state == Qt::PartiallyChecked
            ? tr("The radio's power is not known, so its settings cannot be set: press Get to "
                 "read it, or check Power on to switch the radio on.")
            : tr("The radio is off, so its settings cannot be set: check Power on to switch it "
                 "on."));
    ui_->lblPowerWhy->show();
}

void RadioWidget::setSettingsEnabled(bool on) {
    if (!isQuerying()) {
        ui_->groupBox->setEnabled(on);
    }
}

void RadioWidget::setCallSign(const QX_RADIO_CALLSIGN_STRUCT& record) {
    QX_RADIO_CALLSIGN_STRUCT whole = record;
    whole.text[sizeof whole.text - 1] = 0;
    callSign_.setEdited(whole);
}

void RadioWidget::onRadioCallSign() {
    QX_RADIO_CALLSIGN_STRUCT record{};
    DeviceManager::instance()->radioCallsignRecord(record);
    record.text[sizeof record.text - 1] = 0;
    callSign_.setReported(record, DeviceManager::instance()->textLengths().callsign);
}

void RadioWidget::onRadioPowerStatus() {
    powerStatus_ = DeviceManager::instance()->radioPowerStatus();
    if (!switching()) {
        QString state;
        switch (powerStatus_) {
            case 1:
                state = tr("Initializing");
                break;
            case 2:
                state = tr("ON");
                break;
            case 3:
                state = tr("OFF");
                break;
            default:
                state = tr("NONE");
                break;
        }
        ui_->lblStatus->setText(tr("Power Status: ") + state);
    }
    // Initialising or no state: the box stays as it was, not known until on or off. A status
    // after the query fills a box still not known; one the user switched is the switch's.
    const bool unknown = ui_->cbPowerOn->checkState() == Qt::PartiallyChecked && !switching();
    if ((isQuerying() || unknown) && (powerStatus_ == 2 || powerStatus_ == 3)) {
        showPower(powerStatus_ == 2);
    }
}

void RadioWidget::queryPowerStatus() {
    tellPoll(DeviceManager::instance()->sendRadioPowerStatusQuery());
}

bool RadioWidget::switchPower(bool on) {
    // One poll and one check at a time: a second click restarts both.
    stop(pollTick_);
    if (switching()) {
        stop(switchTick_);
        end();
    }
    if (!request([on] { return DeviceManager::instance()->switchRadioPower(on); })) {
        return false;
    }
    pollTick_ = every(kPollMs, [this] { queryPowerStatus(); });
    switchTick_ = after(kSwitchMs, [this, on] { switchChecked(on); });
    return true;
}

// ---- Power check box.

void RadioWidget::on_cbPowerOn_stateChanged(int state) {
    const bool on = state == Qt::Checked;
    if (!isQuerying()) {
        ui_->groupBox->setEnabled(on && ui_->cbPowerOn->isEnabled());
    }
    sayWhySettingsOff();
    emit powerOn(on);
}

void RadioWidget::on_cbPowerOn_clicked(bool checked) {
    // The user's click: an unknown box went to checked, and has two states from now on.
    const bool wasKnown = !ui_->cbPowerOn->isTristate();
    ui_->cbPowerOn->setTristate(false);
    ui_->lblStatus->setText(checked ? tr("Power Status: Powering on...")
                                    : tr("Power Status: Powering off..."));
    if (!switchPower(checked)) {
        // Refused: nothing was sent, so the box goes back to the radio's state.
        if (wasKnown) {
            showPower(!checked);
        } else {
            showPowerUnknown();
        }
        ui_->lblStatus->clear();
        return;
    }
    begin();
}

// The switch's time is up: the status must show the state asked for.
void RadioWidget::switchChecked(bool wantedOn) {
    switchTick_ = 0;
    if (powerStatus_ == (wantedOn ? 2 : 3)) {
        if (!isQuerying()) {
            ui_->groupBox->setEnabled(wantedOn && ui_->cbPowerOn->isEnabled());
        }
    } else {
        Prompts::instance()->message(
            this, Prompts::Warning, tr("Warning"),
            wantedOn ? tr("Failed to power on radio") : tr("Failed to power off radio"),
            QMessageBox::Ok);
        // A radio that reports no state shows none.
        if (powerStatus_ == 2 || powerStatus_ == 3) {
            showPower(powerStatus_ == 2);
        } else {
            showPowerUnknown();
        }
    }
    // Last, so the host enables its keys for the box as it now stands.
    end();
}

// ---- Showing the values.

int RadioWidget::band() const {
    const RadioConfig& r = RadioConfig::instance();
    return LogicContext::typeBandOfFrequency(r.minFrequency(), r.maxFrequency(),
                                             frequency_.asRead().value_or(0.0), r.radioType());
}

// The lists come from the module's capabilities, the values from this visit's answers only:
// an item that did not answer shows none.
void RadioWidget::showRadioValues() {
    const RadioConfig& r = RadioConfig::instance();
    // Channel 0 stands for the reported frequency while the lists are built.
    const double read = frequency_.asRead().value_or(0.0);
    freeFreq_ = read;
    showRange(r.minFrequency(), r.maxFrequency());
    fillTypes();
    fillProtocols();
    fillSpacings();
    fillBauds();
    fillPowers();
    fillChannels(band());
    const int sensitivity = r.support(kSensitivitySupport);
    ui_->lblSen->setVisible(sensitivity != 0);
    ui_->cbSen->setVisible(sensitivity != 0);
    sensitivity_.allowEdits(sensitivity == 2);
    offerReadCode(sensitivity_, ui_->cbSen, tr("sensitivity"));
    // Beside a list to choose from (a module without power items keeps its box empty).
    if (r.support(kPowerSupport) != 0 && ui_->cbPower->count() > 0) {
        offerReadCode(power_, ui_->cbPower, tr("power"));
    }
    fec_.allowEdits(r.support(kFecSupport) == 2);
    ui_->pbCallSign->setVisible(r.support(kCallSignSupport) != 0);
    const int readStep = spacing_.asRead().value_or(0);
    const int stepper = readStep >= 1 ? readStep : r.defaultStepper();
    ui_->sbFreq->setSingleStep(stepper * RadioConfig::stepperUnit() * 0.001);
    showFrequency(read);
    for (FieldBase* f :
         std::initializer_list<FieldBase*>{&protocol_, &power_, &sensitivity_, &spacing_}) {
        f->reshow();
    }
    showFecFor(ui_->cbProtocol->currentData().toInt());
    const QVariant step = ui_->cbSpacing->currentData();
    if (step.isValid() && step.toInt() > 0) {
        ui_->sbFreq->setSingleStep(step.toInt() * RadioConfig::stepperUnit() * 0.001);
    }
    // Last: the protocol and the spacing rebuild the baud list, which must then hold the
    // reported rate.
    updateBauds(false);
    for (FieldBase* f : std::initializer_list<FieldBase*>{&baud_, &fec_, &autoPower_}) {
        f->reshow();
    }
    // A code no list carries is shown as read, marked as kept.
    for (QComboBox* box :
         {ui_->cbSen, ui_->cbPower, ui_->cbProtocol, ui_->cbSpacing, ui_->cbBaud}) {
        if (showsReadItem(box)) {
            markInput(0, box);
        }
    }
    // A box whose answer did not come is neither on nor off.
    showUnknownIfUnread(fec_, ui_->cbFEC);
    showUnknownIfUnread(autoPower_, ui_->cbAutoPower);
}

void RadioWidget::showUnknownIfUnread(const Field<bool>& field, QCheckBox* box) {
    if (!field.unread()) {
        return;
    }
    const QSignalBlocker block(box);
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
}

void RadioWidget::offerReadCode(const Field<int>& field, QComboBox* box, const QString& what,
                                const std::function<QString(int)>& shown) {
    const std::optional<int> code = field.asRead();
    if (!code) {
        return;
    }
    // Among the items, and written back as the receiver has it unless another is chosen.
    offerReportedCode(box, *code, what, shown ? shown(*code) : QString());
}

void RadioWidget::showFecFor(int protocol) {
    ui_->cbFEC->setVisible(protocol == 4 && RadioConfig::instance().support(kFecSupport) != 0);
}

void RadioWidget::showRange(double lower, double upper) {
    ui_->leRange->setText(
        QStringLiteral("%1--%2 %3").arg(shortNumber(lower), shortNumber(upper), tr("MHz")));
    const QSignalBlocker block(ui_->sbFreq);
    // 0 shows blank: no frequency.
    ui_->sbFreq->setRange(0.0, kEditorMax);
    ui_->sbFreq->setDecimals(4);
    const QSignalBlocker blockType(ui_->cbType);
    ui_->cbType->clear();
}

void RadioWidget::fillTypes() {
    const RadioConfig& r = RadioConfig::instance();
    const bool shown = LogicContext::radioTypeGroup(r.radioType()) == 4;
    ui_->lblType->setVisible(shown);
    ui_->cbType->setVisible(shown);
    const QSignalBlocker block(ui_->cbType);
    ui_->cbType->clear();
    for (const LF::Choice& c : LF::frequencyTypes(r.minFrequency(), r.maxFrequency())) {
        ui_->cbType->addItem(c.text, c.value);
    }
    selectData(ui_->cbType, band());
}

void RadioWidget::finishList(Field<int>& field, QComboBox* box, int supportIndex) {
    field.allowEdits(box->count() >= 2 && !setting() &&
                     RadioConfig::instance().support(supportIndex) == 2);
}

void RadioWidget::fillProtocols() {
    const QSignalBlocker block(ui_->cbProtocol);
    ui_->cbProtocol->clear();
    for (const RadioProtocol& p : RadioConfig::instance().protocols()) {
        const QString name = LF::newRadioProtocolName(p.id);
        if (!name.isEmpty()) {
            ui_->cbProtocol->addItem(name, p.id);
        }
    }
    // Beside the module's list (a module without protocols keeps its box empty), so the one
    // the panel cannot name counts among the choices even where it names none of the list.
    if (RadioConfig::instance().support(kProtocolSupport) != 0 &&
        !RadioConfig::instance().protocols().empty()) {
        offerReadCode(protocol_, ui_->cbProtocol, tr("protocol"));
    }
    ui_->cbProtocol->setCurrentIndex(-1);
    finishList(protocol_, ui_->cbProtocol, kProtocolSupport);
}

void RadioWidget::fillSpacings() {
    const RadioConfig& r = RadioConfig::instance();
    const bool shown = r.support(kSpacingSupport) != 0;
    ui_->lblSpacing->setVisible(shown);
    ui_->cbSpacing->setVisible(shown);
    ui_->lblKHz->setVisible(shown);
    if (!shown) {
        return;
    }
    const QSignalBlocker block(ui_->cbSpacing);
    ui_->cbSpacing->clear();
    // Codes in the module's unit: one no item carries is shown in kHz too.
    const auto kHz = [](int code) {
        return tr("%1 KHz").arg(shortNumber(code * RadioConfig::stepperUnit()));
    };
    for (int code : r.steppers()) {
        ui_->cbSpacing->addItem(kHz(code), code);
    }
    if (ui_->cbSpacing->count() > 0) {
        offerReadCode(spacing_, ui_->cbSpacing, tr("channel spacing"), kHz);
    }
    ui_->cbSpacing->setCurrentIndex(-1);
    finishList(spacing_, ui_->cbSpacing, kSpacingSupport);
}

void RadioWidget::fillBauds() {
    const RadioConfig& r = RadioConfig::instance();
    const bool shown = r.support(kBaudSupport) != 0;
    ui_->lblBaud->setVisible(shown);
    ui_->cbBaud->setVisible(shown);
    if (shown) {
        const QSignalBlocker block(ui_->cbBaud);
        ui_->cbBaud->clear();
        for (int baud : r.bauds(0, 0)) {
            ui_->cbBaud->addItem(tr("%1 b/s").arg(baud), baud);
        }
        ui_->cbBaud->setCurrentIndex(-1);
    }
    finishList(baud_, ui_->cbBaud, kBaudSupport);
    if (r.radioType() == 5) {
        baud_.allowEdits(false);
    }
}

void RadioWidget::updateBauds(bool byUser) {
    const RadioConfig& r = RadioConfig::instance();
    const QVariant protocol = ui_->cbProtocol->currentData();
    const QVariant spacing = ui_->cbSpacing->currentData();
    const std::vector<int> list =
        r.bauds(protocol.isValid() ? protocol.toInt() : 0, spacing.isValid() ? spacing.toInt() : 0);
    const QVariant shownBaud = ui_->cbBaud->currentData();
    {
        const QSignalBlocker block(ui_->cbBaud);
        ui_->cbBaud->clear();
        for (int baud : list) {
            ui_->cbBaud->addItem(tr("%1 b/s").arg(baud), baud);
        }
        // A settable rate the receiver reports that the rates shown lack goes back as read
        // under its code, among the rates to choose from, until the user picks another.
        const std::optional<int> read = baud_.asRead();
        if (read && baudSettable() && ui_->cbBaud->findData(*read) < 0) {
            offerReadCode(baud_, ui_->cbBaud, tr("air baud"));
        }
        // The rate shown before the rebuild stays when the new list has it.
        ui_->cbBaud->setCurrentIndex(ui_->cbBaud->findData(shownBaud));
    }
    baud_.reshow();
    finishList(baud_, ui_->cbBaud, kBaudSupport);
    if (r.radioType() == 5) {
        baud_.allowEdits(false);
    }
    if (list.size() == 1 && (byUser || !baud_.asRead())) {
        // The only rate the protocol and spacing allow: the user's when the user's choice
        // led here, otherwise only shown (an unread rate stays so). Never shown over another
        // rate the receiver reports.
        if (byUser) {
            baud_.setEdited(list.front());
        }
        const QSignalBlocker block(ui_->cbBaud);
        ui_->cbBaud->setCurrentIndex(0);
    }
    if (showsReadItem(ui_->cbBaud)) {
        markInput(0, ui_->cbBaud);
    }
    sayWhyBaudUnshown();
}

bool RadioWidget::baudSettable() const {
    const RadioConfig& r = RadioConfig::instance();
    return r.support(kBaudSupport) == 2 && r.radioType() != 5;
}

void RadioWidget::sayWhyBaudUnshown() {
    // A settable rate the box lacks is offered as read, so only one that cannot be set is
    // left unshown: the line says what the receiver reports and that it stays so.
    const std::optional<int> read = baud_.asRead();
    if (!read || !baud_.readUnshowable() || baudSettable() ||
        RadioConfig::instance().support(kBaudSupport) == 0) {
        ui_->lblBaudWhy->clear();
        ui_->lblBaudWhy->hide();
        return;
    }
    ui_->lblBaudWhy->setText(tr("OTA Baud: the receiver reports %1 b/s, which this radio's list "
                                "does not carry. It is left as the radio has it.")
                                 .arg(*read));
    ui_->lblBaudWhy->show();
}

void RadioWidget::fillPowers() {
    const RadioConfig& r = RadioConfig::instance();
    const bool shown = r.support(kPowerSupport) != 0;
    ui_->lblPower->setVisible(shown);
    ui_->cbPower->setVisible(shown);
    if (!shown) {
        return;
    }
    const QSignalBlocker block(ui_->cbPower);
    ui_->cbPower->clear();
    for (int code : r.powers()) {
        ui_->cbPower->addItem(tr("%1 w").arg(shortNumber(code * RadioConfig::powerUnit())), code);
    }
    ui_->cbPower->setCurrentIndex(-1);
    finishList(power_, ui_->cbPower, kPowerSupport);
}

void RadioWidget::fillChannels(int bandCode) {
    channels_.clear();
    {
        const QSignalBlocker block(ui_->cbChannel);
        ui_->cbChannel->clear();
    }
    const RadioConfig& r = RadioConfig::instance();
    LF::ChannelLists radio;
    r.bandChannels(0, radio.high);
    r.bandChannels(1, radio.middle);
    r.bandChannels(2, radio.low);
    r.singleBandChannels(radio.single);
    LF::ChannelLists defaults;
    if (radio.high.empty() && radio.middle.empty() && radio.low.empty() && radio.single.empty()) {
        LogicContext::defaultChannelTables(defaults.single, defaults.high, defaults.middle,
                                           defaults.low);
    }
    channels_ = LF::channelsOfBand(bandCode, radio, defaults);
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        ui_->cbChannel->addItem(QString::number(i), static_cast<int>(i));
    }
    if (!channels_.empty()) {
        ui_->cbChannel->setCurrentIndex(-1);
        ui_->cbChannel->setCurrentIndex(0);
    }
}

// ---- Editors.

// Runs for the user's choice only: the values read are shown under a signal blocker.
void RadioWidget::on_cbProtocol_currentIndexChanged(int) {
    markInput(0, ui_->cbProtocol);
    // "3AS" turns FEC on, any other protocol off: the user's edit, through the protocol.
    const bool threeAs = ui_->cbProtocol->currentData().toInt() == 4;
    showFecFor(threeAs ? 4 : 0);
    ui_->cbFEC->setTristate(false);
    ui_->cbFEC->setChecked(threeAs);
    fec_.setEdited(threeAs);
    updateBauds(true);
}

void RadioWidget::on_cbSpacing_currentIndexChanged(int) {
    const QVariant code = ui_->cbSpacing->currentData();
    if (code.isValid() && code.toInt() > 0) {
        ui_->sbFreq->setSingleStep(code.toInt() * RadioConfig::stepperUnit() * 0.001);
    }
    markInput(0, ui_->cbSpacing);
    updateBauds(true);
}

void RadioWidget::on_cbType_currentIndexChanged(int) {
    const QVariant type = ui_->cbType->currentData();
    if (!type.isValid()) {
        return;
    }
    const int index = ui_->cbChannel->currentIndex();
    fillChannels(type.toInt());
    if (index > 0 && static_cast<std::size_t>(index) < channels_.size()) {
        ui_->sbFreq->setValue(channels_[static_cast<std::size_t>(index)]);
    } else if (index == 0) {
        showFrequency(freeFreq_);
    }
}

void RadioWidget::on_cbChannel_currentIndexChanged(int index) {
    markInput(0, ui_->cbChannel);
    if (index < 0 || static_cast<std::size_t>(index) >= channels_.size()) {
        return;
    }
    const QSignalBlocker block(ui_->sbFreq);
    const int channel = ui_->cbChannel->itemData(index).toInt();
    if (channel >= 0 && static_cast<std::size_t>(channel) < channels_.size()) {
        double f = channels_[static_cast<std::size_t>(channel)];
        // Channel 0 is the free frequency: its entry 0 means the one reported or typed.
        if (channel == 0 && f == 0.0) {
            f = freeFreq_;
        }
        ui_->sbFreq->setValue(f);
        if (outsideBand(f) && f == frequency_.asRead()) {
            markKeptOutside();
        }
    }
    ui_->sbFreq->setEnabled(channel == 0);
}

// The spin box's own change: typed, stepped or snapped by the user (values shown by the page
// are set under a signal blocker).
void RadioWidget::on_sbFreq_valueChanged(double value) {
    followFrequency(value);
    frequency_.setEdited(value);
}

void RadioWidget::followFrequency(double value) {
    markInput(0, ui_->sbFreq);
    if (channels_.empty()) {
        freeFreq_ = value;
        return;
    }
    const int channel = LF::channelOfFrequency(channels_, value);
    if (channel == 0) {
        freeFreq_ = value;
    }
    const QSignalBlocker block(ui_->cbChannel);
    ui_->cbChannel->setCurrentIndex(channel);
    ui_->sbFreq->setEnabled(channel == 0);
}

void RadioWidget::showFrequency(double mhz) {
    {
        const QSignalBlocker block(ui_->sbFreq);
        ui_->sbFreq->setValue(mhz);
    }
    // Also when the value shown is the same, so the channel and the lock follow the read.
    followFrequency(mhz);
    if (mhz == frequency_.asRead() && outsideBand(mhz)) {
        markKeptOutside();
    }
}

void RadioWidget::markKeptOutside() {
    // As reported, though outside the module's band: kept as read, and written back as is
    // unless the user changes it.
    const RadioConfig& r = RadioConfig::instance();
    Varnok::markKeptOutside(ui_->sbFreq, tr("frequency"),
                            tr("%1 MHz").arg(shortNumber(ui_->sbFreq->value())),
                            tr("the module's %1 to %2 MHz")
                                .arg(shortNumber(r.minFrequency()), shortNumber(r.maxFrequency())));
}

bool RadioWidget::outsideBand(double mhz) const {
    const RadioConfig& r = RadioConfig::instance();
    return mhz != 0.0 && (mhz < r.minFrequency() - 1e-9 || mhz > r.maxFrequency() + 1e-9);
}

void RadioWidget::on_cbBaud_currentIndexChanged(int) {
    markInput(0, ui_->cbBaud);
}

void RadioWidget::on_cbPower_currentIndexChanged(int) {
    markInput(0, ui_->cbPower);
}

void RadioWidget::on_cbSen_currentIndexChanged(int) {
    markInput(0, ui_->cbSen);
}

void RadioWidget::on_pbCallSign_clicked() {
    const QX_RADIO_CALLSIGN_STRUCT shown = callSignRecord();
    emit callSign(shown.b1, shown.b2, LF::newCallsignText(shown));
}

double RadioWidget::channelSpacing() const {
    const QVariant code = ui_->cbSpacing->currentData();
    int stepper = code.isValid() ? code.toInt() : spacing_.asRead().value_or(0);
    if (stepper < 1) {
        stepper = RadioConfig::instance().defaultStepper();
    }
    return stepper * RadioConfig::stepperUnit() * 0.001;
}

void RadioWidget::snapFrequency() {
    const double value = ui_->sbFreq->value();
    // The value read stays as read, off the grid too: a focus change never alters it.
    const double shownRead =
        QString::number(frequency_.asRead().value_or(0.0), 'f', ui_->sbFreq->decimals()).toDouble();
    if (!ui_->sbFreq->isEnabled() || value == 0.0 || value == shownRead) {
        return;
    }
    const RadioConfig& r = RadioConfig::instance();
    const double spacing = channelSpacing();
    if (LogicContext::isOffGrid(value, r.minFrequency(), spacing)) {
        const double snapped =
            LogicContext::snapToGrid(value, r.minFrequency(), r.maxFrequency(), spacing);
        ui_->sbFreq->setValue(LF::snappedOrKept(value, snapped));
    }
}

bool RadioWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->sbFreq) {
        if (event->type() == QEvent::FocusIn) {
            SipHelper::instance()->setVisible(true);
        } else if (event->type() == QEvent::FocusOut) {
            SipHelper::instance()->setVisible(false);
        }
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::Leave) {
            snapFrequency();
        }
    }
    return Widget::eventFilter(watched, event);
}

// ---- Applying.

bool RadioWidget::checkInput() {
    // Every row that stops the Set is marked and named in one message, under the panel's
    // own words. A row the user cannot choose in (hidden, locked) is left out.
    QStringList lines;
    for (const FieldBase* f : fieldsInView()) {
        if (f == &frequency_) {
            continue;  // told below, by what the editor shows
        }
        if (const std::optional<Refusal> r = f->refusal()) {
            f->mark(true);
            lines << r->named;
        }
    }
    const double f = ui_->sbFreq->value();
    if (f == 0.0) {
        markInput(1, ui_->sbFreq);
        // A 0 shown is either a frequency never read or one the user cleared.
        lines << frequency_.because(frequency_.unread() ? Refusal::Unread : Refusal::Empty).named;
    }
    // Outside the band only as the receiver reported it; a typed value must lie inside.
    const RadioConfig& r = RadioConfig::instance();
    const QString outside = tr("Radio frq is out of %1 - %2!")
                                .arg(shortNumber(r.minFrequency()), shortNumber(r.maxFrequency()));
    const bool typedOutside =
        outsideBand(f) && std::abs(f - frequency_.asRead().value_or(0.0)) > 1e-9;
    if (typedOutside) {
        markInput(1, ui_->sbFreq);
    }
    if (!lines.isEmpty()) {
        if (typedOutside) {
            lines << outside;
        }
        const RefusalBox missing = missingBox();
        tellRefusal(Refusal{Refusal::Empty, missing.text, lines.join(QLatin1Char('\n'))}, missing);
        return false;
    }
    if (typedOutside) {
        Prompts::instance()->message(this, Prompts::Critical, tr("Error"), outside,
                                     QMessageBox::Ok);
        return false;
    }
    return true;
}

std::optional<RequestResult> RadioWidget::applySettings() {
    if (!checkInput()) {
        return std::nullopt;
    }
    // Every item as read this visit or as the user set it; one neither read nor set is left
    // out of the batch.
    // A code no item carries (in a list the user cannot choose in) is left as the radio has
    // it.
    const auto code = [](const Field<int>& field) -> std::optional<unsigned int> {
        const std::optional<int> v = field.writable();
        return v ? std::optional<unsigned int>(static_cast<unsigned int>(*v)) : std::nullopt;
    };
    RadioLinkWrite items;
    items.protocol = protocol_.writable();
    items.mhz = *frequency_.toWrite();
    items.autoPower = autoPower_.toWrite();
    items.stepper = code(spacing_);
    items.airBaud = code(baud_);
    items.power = code(power_);
    items.fec = fec_.toWrite();
    items.sensitivity = sensitivity_.writable();
    items.callsign = callSign_.writable();
    const RequestResult result = DeviceManager::instance()->setRadioLinkSettings(items);
    if (result != RequestResult::Accepted) {
        return result;
    }
    // Not read back: the window stays busy until the receiver's answer or the set's time.
    confirmSet(tr("radio settings"), kSetMs);
    return result;
}

}  // namespace Varnok
