#include "datachain_radio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>

#include "device_observer.h"
#include "link_fields.h"
#include "logic_context.h"
#include "prompts.h"
#include "sip_helper.h"
#include "ui_datachain_radio.h"

namespace Varnok {

namespace LF = LinkFields;

namespace {

void fill(QComboBox* box, const QList<LF::Choice>& items) {
    QSignalBlocker block(box);
    box->clear();
    for (const LF::Choice& c : items) {
        box->addItem(c.text, c.value);
    }
    box->setCurrentIndex(-1);
}

int currentValue(const QComboBox* box, int none = 0) {
    const QVariant v = box->currentData();
    return v.isValid() ? v.toInt() : none;
}

constexpr int kChannelZeroLocked = 170;
// The editor holds whatever is typed, so Set can name the band instead of the spin box
// silently moving the value to an edge.
constexpr double kEditorMax = 9999.9999;

}  // namespace

DataChain_Radio::DataChain_Radio(QWidget* parent)
    : Widget(parent),
      ui_(std::make_unique<Ui::DataChain_Radio>()),
      protocol_(FieldMeta(tr("Protocol"))),
      power_(FieldMeta(tr("Power")).keepAsRead()),
      baud_(FieldMeta(tr("OTA Baud")).keepAsRead()),
      sensitivity_(FieldMeta(tr("Sensitivity")).keepAsRead()),
      fec_(FieldMeta(tr("FEC")).notRequired()),
      spacing_(FieldMeta(tr("Spacing")).notRequired()),
      frequency_(FieldMeta(tr("Frequency")).notRequired()) {
    ui_->setupUi(this);
    // Under the range: what a query that ran out of time left unanswered.
    ui_->formLayout->insertRow(1, notReadLine(false));
    FieldBinder(this)
        .bind(protocol_, ui_->comboBox_protocol_radio)
        .bind(power_, ui_->comboBox_sendPower)
        .bind(baud_, ui_->comboBox_baudrate)
        .bind(sensitivity_, ui_->comboBox_sensitivity)
        .bind(fec_, ui_->checkBox_fec);
    switchFieldEditors();
    // Shown through their own editors' rules, but unread again at every query.
    addField(&spacing_);
    addField(&frequency_);
    fill(ui_->cbType, LF::radioBands());
    fill(ui_->comboBox_sensitivity, LF::radioSensitivities());
    fill(ui_->comboBox_freqstep, LF::radioSpacings());
    ui_->label_sendPower->hide();
    ui_->comboBox_sendPower->hide();
    ui_->comboBox_sendPower->setCurrentIndex(-1);
    ui_->lineEdit_radioRange->setReadOnly(true);
    ui_->lblFreqTips->setWordWrap(true);
    ui_->lineEdit_radioRange->setPlaceholderText(tr("Not known"));
    ui_->lblType->hide();
    ui_->cbType->hide();
    ui_->label_sensitivity->hide();
    ui_->comboBox_sensitivity->hide();
    ui_->checkBox_fec->hide();
    connect(ui_->comboBox_protocol_radio, &QComboBox::currentIndexChanged, this,
            &DataChain_Radio::onStepAndProChanged);
    connect(ui_->comboBox_protocol_radio, &QComboBox::currentIndexChanged, this,
            &DataChain_Radio::onProtocolChanged);
    connect(ui_->comboBox_freqstep, &QComboBox::currentIndexChanged, this,
            &DataChain_Radio::onStepAndProChanged);
    connect(ui_->comboBox_freqstep, &QComboBox::currentIndexChanged, this,
            &DataChain_Radio::onFreqStepChanged);
    connect(ui_->cbType, &QComboBox::currentIndexChanged, this,
            &DataChain_Radio::onChannelTypeChanged);
    connect(ui_->doubleSpinBox_currentFrq_RX, &QDoubleSpinBox::valueChanged, this,
            &DataChain_Radio::onFreqChanged);
    connect(ui_->comboBox_signalChannel_RX, &QComboBox::currentIndexChanged, this,
            &DataChain_Radio::onChannelChanged);
    connect(ui_->comboBox_sendPower, &QComboBox::currentIndexChanged, this,
            &DataChain_Radio::on_comboBox_sendPower_currentIndexChanged);
    // A protocol or spacing the user picks brings the baud the store gives for them: the
    // user's choice too, or none when the store has no entry.
    for (QComboBox* box : {ui_->comboBox_protocol_radio, ui_->comboBox_freqstep}) {
        connect(box, &QComboBox::activated, this, [this] {
            if (!followsBaud()) {
                return;
            }
            QComboBox* baud = ui_->comboBox_baudrate;
            baud->setCurrentIndex(baud->findData(storeBaud()));
            const QVariant chosen = baud->currentData();
            if (chosen.isValid()) {
                baud_.setEdited(chosen.toInt());
            } else {
                baud_.resetUnread(false);
            }
        });
    }
    // The user's spacing and frequency (typed, or a channel picked): a late answer leaves them.
    connect(ui_->comboBox_freqstep, &QComboBox::activated, this, [this](int index) {
        spacing_.setEdited(ui_->comboBox_freqstep->itemData(index).toInt());
    });
    // Every value the page shows itself arrives under a signal blocker: this is the user's.
    connect(ui_->doubleSpinBox_currentFrq_RX, &QDoubleSpinBox::valueChanged, this,
            [this](double f) { frequency_.setEdited(f); });
    connect(ui_->comboBox_signalChannel_RX, &QComboBox::activated, this,
            [this] { frequency_.setEdited(ui_->doubleSpinBox_currentFrq_RX->value()); });
    ui_->doubleSpinBox_currentFrq_RX->installEventFilter(this);
    // The user's click gives the box two states (the field takes the value): a read code's
    // words go.
    connect(ui_->checkBox_fec, &QCheckBox::clicked, this, [this] {
        ui_->checkBox_fec->setText(tr("FEC"));
        ui_->checkBox_fec->setToolTip(QString());
    });
}

DataChain_Radio::~DataChain_Radio() = default;

QPushButton* DataChain_Radio::callsignButton() const {
    return ui_->pushButton_callsign;
}

void DataChain_Radio::setCallsign(const Radio_Callsign& callsign, bool valid) {
    if (valid) {
        callsign_.setEdited(callsign);
    } else {
        callsign_.resetUnread(false);
    }
}

void DataChain_Radio::clearEditors() {
    ui_->comboBox_protocol_radio->setCurrentIndex(-1);
    ui_->comboBox_signalChannel_RX->setCurrentIndex(-1);
    ui_->comboBox_sendPower->setCurrentIndex(-1);
    ui_->lineEdit_radioRange->clear();
    ui_->doubleSpinBox_currentFrq_RX->setValue(0);
    ui_->comboBox_baudrate->setCurrentIndex(ui_->comboBox_baudrate->count() == 1 ? 0 : -1);
    ui_->comboBox_sensitivity->setCurrentIndex(-1);
    ui_->comboBox_freqstep->setCurrentIndex(-1);
    showFecUnknown();
}

void DataChain_Radio::showFecUnknown() {
    // Not read: neither on nor off. The radio's answer or the user's click gives it two states.
    QCheckBox* box = ui_->checkBox_fec;
    const QSignalBlocker block(box);
    box->setText(tr("FEC"));
    box->setToolTip(QString());
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
}

void DataChain_Radio::onRadioFec(bool on) {
    if (editedInQuery(fec_)) {
        return;  // what the user set while the query was out stays
    }
    // The value signal carries only on or off: the code as sent tells one that is neither.
    const int code = DeviceManager::instance()->radioCodes().fec;
    if (code < 0 || code == 0 || code == 1) {
        fec_.setReported(on);
        ui_->checkBox_fec->setText(tr("FEC"));
        ui_->checkBox_fec->setToolTip(QString());
        return;
    }
    // A code neither on nor off: shown as read and marked; left as the radio has it (the
    // command carries only on and off) unless the user sets the box.
    fec_.resetUnread(false);
    QCheckBox* box = ui_->checkBox_fec;
    const QSignalBlocker block(box);
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
    box->setText(tr("FEC: %1").arg(reportedCodeText(code)));
    markWidget(box, Mark::KeptAsRead,
               tr("The radio reports FEC code %1, which is neither on nor off: it stays as the "
                  "radio has it unless the box is set.")
                   .arg(code));
}

void DataChain_Radio::takeCode(Field<int>& field, QComboBox* box, int code) {
    if (editedInQuery(field)) {
        return;  // what the user picked while the query was out stays
    }
    showReportedCode(field, box, code);
}

void DataChain_Radio::markReadCodes() {
    for (QComboBox* box :
         {ui_->comboBox_protocol_radio, ui_->comboBox_sendPower, ui_->comboBox_baudrate,
          ui_->comboBox_sensitivity, ui_->comboBox_freqstep}) {
        if (showsReadItem(box)) {
            markWidget(box, Mark::KeptAsRead, box->currentData(Qt::ToolTipRole).toString());
        }
    }
}

std::optional<Widget::Query> DataChain_Radio::prepareQuery(int timeoutMs) {
    DeviceManager* dm = DeviceManager::instance();
    using Hub = DeviceObserver;
    Query query(timeoutMs);
    const Radio_Info info = dm->radioInfo();
    fill(ui_->comboBox_protocol_radio, LF::radioProtocols(info.wordA));
    // Items of an earlier read's codes go.
    fill(ui_->comboBox_sensitivity, LF::radioSensitivities());
    fill(ui_->comboBox_freqstep, LF::radioSpacings());
    showFecUnknown();
    ui_->lblFreqTips->clear();
    ui_->lblFreqTips->hide();
    sayNotRead({});

    caps_ = LF::radioCaps(info.wordC);
    ui_->label_sendPower->setVisible(caps_.power);
    ui_->comboBox_sendPower->setVisible(caps_.power);
    ui_->label_sensitivity->setVisible(caps_.sensitivity);
    ui_->comboBox_sensitivity->setVisible(caps_.sensitivity);
    ui_->label_freqstep->setVisible(caps_.spacing);
    ui_->comboBox_freqstep->setVisible(caps_.spacing);
    ui_->label_freqstepkhz->setVisible(caps_.spacing);
    ui_->checkBox_fec->setVisible(caps_.fec);
    ui_->pushButton_callsign->setVisible(caps_.callsign);
    channelV2_ = dm->isRadioChannelV2();
    // Only this query's channel uses count.
    channelTypes_.clear();

    {
        QDoubleSpinBox* f = ui_->doubleSpinBox_currentFrq_RX;
        QSignalBlocker block(f);
        f->setDecimals(4);
        f->setRange(0, kEditorMax);
        f->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        // A radio that never said its type has no band to show.
        ui_->lineEdit_radioRange->setText(radioKnown() ? LF::rangeText(info.lower, info.upper)
                                                       : QString());
        if (!caps_.spacing) {
            step_ = info.spacing * 0.001;
            f->setSingleStep(step_);
        }
    }

    // The record is the receiver's again only once its answer is in.
    callsign_.resetUnread(false);
    resetFields(false);
    spacingAnswered_ = false;
    frequencyAnswered_ = false;
    readSpacing_ = -1;

    QComboBox* baud = ui_->comboBox_baudrate;
    fill(baud, LF::radioBauds(dm->deviceInfo()->byte113));
    if (baud->count() == 1) {
        // Shown, never asked and never written: it is not the radio's air baud.
        baud->setCurrentIndex(0);
    }
    baud_.allowEdits(caps_.baudSettable && baud->count() > 1);
    // Said while the answers are out too: no Get brings it.
    sayNotRead({}, baudNeverReported() ? neverReportedText(baud_.meta().label) : QString());
    if (caps_.baudReadable && baud->count() > 1) {
        query
            .on(&Hub::radioBaudrateValue,
                [this](int code) { takeCode(baud_, ui_->comboBox_baudrate, code); })
            .named(baud_.meta().label);
    }
    if (caps_.sensitivity) {
        query.on(&Hub::radioSensitiveValue,
                 [this](int code) { takeCode(sensitivity_, ui_->comboBox_sensitivity, code); });
        query.named(sensitivity_.meta().label);
    }
    const double freq = modeFrequency_.value_or(0);
    // The mode answer's frequency code is counted in the radio's channel step, which a radio
    // with a spacing setting tells only in its spacing answer (20 kHz or 12.5 kHz): until the
    // frequency has been read again after it, none is known and Set refuses.
    if (caps_.spacing) {
        query.on(&Hub::radioFreqStepValue, [this](int folded) { onRadioFreqStep(folded); })
            .named(spacing_.meta().label)
            .on(&Hub::radioFreqValue, [this](double mhz) { return onRadioFreq(mhz); })
            .named(frequency_.meta().label);
    }
    freeFreq_ = caps_.spacing ? 0 : freq;
    if (!caps_.spacing && modeFrequency_) {
        frequency_.setReported(freq);
    }
    {
        QSignalBlocker block(ui_->doubleSpinBox_currentFrq_RX);
        ui_->doubleSpinBox_currentFrq_RX->setValue(freeFreq_);
    }

    const bool typeRow = !channelV2_ && RadioChannelsConfig::bandOfType(info.radioType) == 3;
    ui_->lblType->setVisible(typeRow);
    ui_->cbType->setVisible(typeRow);
    if (channelV2_) {
        query.on(&Hub::channelFreqs, [] {}).named(channelsName());
        if (dm->hasRadioChannelTypes()) {
            query.on(&Hub::channelTypes, [] {}).named(usesName());
        }
    } else {
        const int band = RadioChannelsConfig::bandOfFrequency(freq, info.radioType);
        if (typeRow) {
            QSignalBlocker block(ui_->cbType);
            ui_->cbType->setCurrentIndex(ui_->cbType->findData(band));
        }
        channels_.load(band, channelFreqs_);
        QSignalBlocker block(ui_->comboBox_signalChannel_RX);
        ui_->comboBox_signalChannel_RX->clear();
        for (std::size_t i = 0; i < channelFreqs_.size(); ++i) {
            ui_->comboBox_signalChannel_RX->addItem(QString::number(i), static_cast<int>(i));
        }
        ui_->comboBox_signalChannel_RX->setCurrentIndex(-1);
    }
    if (caps_.callsign) {
        query.on(&Hub::radioCallsign, [this] { onRadioCallsign(); }).named(callsign_.meta().label);
    }
    if (caps_.fec) {
        query.on(&Hub::radioFECValue, [this](bool on) { onRadioFec(on); }).named(fec_.meta().label);
    }
    if (caps_.power) {
        // No power is chosen until the radio's answer: one not read is never written.
        fill(ui_->comboBox_sendPower, LF::radioPowers(info.wordD));
        query.on(&Hub::radioPowerValue,
                 [this](int code) { takeCode(power_, ui_->comboBox_sendPower, code); });
        query.named(power_.meta().label);
    }
    if (query.empty()) {
        return std::nullopt;
    }
    // What came is shown when the time is up too, and the line names what did not.
    return std::move(
        query.whenAll([this] { completeQuery(); })
            .afterTimeOutNaming([this](const QStringList& notCame) { completeQuery(notCame); }));
}

RequestResult DataChain_Radio::queryInfo() {
    DeviceManager* dm = DeviceManager::instance();
    // The first refusal is what the page says; the queries are independent of each other.
    RequestResult result = RequestResult::Accepted;
    const auto keep = [&result](RequestResult r) {
        if (result == RequestResult::Accepted) {
            result = r;
        }
    };
    if (caps_.baudReadable && ui_->comboBox_baudrate->count() > 1) {
        keep(dm->queryRadioBaudrates());
    }
    if (caps_.sensitivity) {
        keep(dm->sendRadioSensitivity());
    }
    if (caps_.spacing) {
        keep(dm->queryRadioChannelSpacing());
    }
    if (channelV2_) {
        keep(dm->queryRadioChannelList(caps_.spacing, dm->hasRadioChannelTypes()));
    }
    if (caps_.callsign) {
        keep(dm->sendRadioCallsign());
    }
    if (caps_.fec) {
        keep(dm->sendRadioFec());
    }
    if (caps_.power) {
        keep(dm->sendRadioPower());
    }
    return result;
}

void DataChain_Radio::onRadioFreqStep(int folded) {
    const bool first = !spacingAnswered_;
    spacingAnswered_ = true;
    readSpacing_ = folded;
    if (!editedInQuery(spacing_)) {
        showSpacing(folded);
    }
    if (first) {
        // The session now decodes the frequency code with the radio's own step.
        emit frequencyAsked(DeviceManager::instance()->queryDataLinkMode());
    }
}

void DataChain_Radio::showSpacing(int folded) {
    // The value signal carries the spacing folded to a listed one; the code as sent tells one
    // no list carries.
    const int sent = DeviceManager::instance()->radioCodes().spacing;
    // A code no list carries (20 kHz aside, which has no item) is shown and kept as read.
    const int space = sent > 2 ? sent : folded;
    spacing_.setReported(space);
    QComboBox* box = ui_->comboBox_freqstep;
    if (space > 2) {
        offerReportedCode(box, space, spacing_.meta().label);
    }
    const int index = box->findData(space);
    box->setCurrentIndex(index);
    markReadCodes();
    if (index < 0) {
        // 20 kHz has no item: its step and the channel-0 lock still hold.
        applySpacing(space);
        onStepAndProChanged();
    }
}

bool DataChain_Radio::onRadioFreq(double mhz) {
    // Only the answer to the question asked after the spacing: an earlier one may have been
    // decoded with another step.
    if (!spacingAnswered_ || frequencyAnswered_) {
        return false;
    }
    frequencyAnswered_ = true;
    if (!editedInQuery(frequency_)) {
        freeFreq_ = mhz;
        showFrequency(freeFreq_);
    }
    return true;
}

void DataChain_Radio::showFrequency(double f) {
    frequency_.setReported(f);
    {
        QSignalBlocker block(ui_->doubleSpinBox_currentFrq_RX);
        ui_->doubleSpinBox_currentFrq_RX->setValue(f);
    }
    // Run even when the value is the one shown already, so the channel and the editor's lock
    // follow the read.
    onFreqChanged(f);
    // Shown as read even past the band; Set refuses it until the user types one inside.
    double lower = 0, upper = 0, step = 0;
    DeviceManager::instance()->radioFreqRange(lower, upper, step);
    if (radioKnown() && f != 0 && (f < lower || f > upper)) {
        markInput(1, ui_->doubleSpinBox_currentFrq_RX);
    }
}

void DataChain_Radio::onRadioCallsign() {
    // The hub sends no value for the call sign: the record and its length as read.
    callsign_.setReported(*DeviceManager::instance()->radioCallsign(),
                          DeviceManager::instance()->textLengths().callsign);
}

bool DataChain_Radio::radioKnown() {
    return DeviceManager::instance()->radioInfo().radioType != 0;
}

QString DataChain_Radio::unknownTypeNote() {
    return tr(
        "Radio type not known: the radio did not say it, so its band and channel step "
        "are not known and nothing can be set. Press Get to ask again.");
}

double DataChain_Radio::channelUnit() const {
    const Radio_Info info = DeviceManager::instance()->radioInfo();
    if (caps_.spacing && readSpacing_ < 0) {
        return 0;  // counted in the spacing the radio did not tell
    }
    return LF::channelUnit(caps_.spacing, readSpacing_, info.spacing);
}

void DataChain_Radio::completeQuery(const QStringList& notCame) {
    DeviceManager* dm = DeviceManager::instance();
    // The lists have no value signal: they are read from the store once their answers came.
    // What came: every answer, or at the time-out all but those named.
    if (channelV2_ && !notCame.contains(channelsName())) {
        const std::vector<double> numbers = dm->channelFreqs();
        // The uses where the radio reports them and they came.
        const bool types = dm->hasRadioChannelTypes() && !notCame.contains(usesName());
        channelFreqs_.clear();
        ui_->lblFreqTips->clear();
        ui_->lblFreqTips->setVisible(types);
        QSignalBlocker block(ui_->comboBox_signalChannel_RX);
        ui_->comboBox_signalChannel_RX->clear();
        channelTypes_ = types ? dm->channelTypes() : std::vector<int>();
        // Without the radio's step the channels show the receiver's counts: none is a
        // frequency, so none can be picked.
        const double unit = channelUnit();
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (unit > 0) {
                channelFreqs_.push_back(numbers[i] * unit);
            }
            ui_->comboBox_signalChannel_RX->addItem(
                unit > 0 ? QString::number(i)
                         : tr("%1: count %2").arg(i).arg(QString::number(numbers[i], 'f', 0)),
                static_cast<int>(i));
        }
        ui_->comboBox_signalChannel_RX->setEnabled(unit > 0 && spacingValue() != 1);
        if (!(unit > 0)) {
            ui_->comboBox_signalChannel_RX->setCurrentIndex(-1);
        }
    }
    if (!radioKnown()) {
        ui_->lblFreqTips->setText(unknownTypeNote());
        ui_->lblFreqTips->setVisible(true);
    }
    if (editedInQuery(frequency_)) {
        // What the user typed or picked meanwhile stays; the channel row follows it.
        onFreqChanged(ui_->doubleSpinBox_currentFrq_RX->value());
    } else if (!caps_.spacing ? modeFrequency_.has_value() : frequencyAnswered_) {
        // Only a frequency read: one not answered stays not known.
        freeFreq_ = caps_.spacing ? freeFreq_ : *modeFrequency_;
        showFrequency(freeFreq_);
    }
    markReadCodes();
    showNotAnswered(notCame);
    emit gotData();
}

void DataChain_Radio::showNotAnswered(const QStringList& notCame) {
    QStringList more;
    // No Get can help: the radio takes an air baud but never tells its own.
    if (baudNeverReported()) {
        more << neverReportedText(baud_.meta().label);
    }
    // A hint only: the store's usual rate is not the radio's, so none is chosen.
    if (notCame.contains(baud_.meta().label) && !editedInQuery(baud_)) {
        const int usual = usualBaud();
        const int index = ui_->comboBox_baudrate->findData(usual);
        if (usual >= 0 && index >= 0) {
            more << tr("The usual OTA Baud for this spacing and protocol is %1.")
                        .arg(ui_->comboBox_baudrate->itemText(index));
        }
    }
    sayNotRead(notCame, more.join(QLatin1Char(' ')));
}

bool DataChain_Radio::baudNeverReported() const {
    return !caps_.baudReadable && baud_.editsAllowed() && baud_.unread() &&
           ui_->comboBox_baudrate->isVisibleTo(this);
}

QString DataChain_Radio::channelsName() {
    return tr("Channels");
}

QString DataChain_Radio::usesName() {
    return tr("Channel uses");
}

int DataChain_Radio::usualBaud() {
    if (caps_.spacing) {
        return storeBaud();
    }
    // A radio without a spacing setting has the one step of its record.
    const double step = DeviceManager::instance()->radioInfo().spacing;
    int space = -1;
    for (const int code : {0, 1, 2}) {
        if (std::fabs(LF::spacingStep(code) * 1000 - step) < 0.001) {
            space = code;
        }
    }
    const int protocol = currentValue(ui_->comboBox_protocol_radio, -1);
    int baud = -1;
    if (space >= 0 && protocol >= 0) {
        bauds_.load(space, protocol, baud);
    }
    return baud;
}

int DataChain_Radio::spacingValue() const {
    const QVariant v = ui_->comboBox_freqstep->currentData();
    if (v.isValid()) {
        return v.toInt();
    }
    return spacing_.toWrite().value_or(-1);
}

void DataChain_Radio::applySpacing(int value) {
    const double step = LF::spacingStep(value);
    QDoubleSpinBox* f = ui_->doubleSpinBox_currentFrq_RX;
    if (step > 0) {
        f->setSingleStep(step);
        step_ = step;
    }
    if (step_ > 0) {
        const Radio_Info info = DeviceManager::instance()->radioInfo();
        QSignalBlocker block(f);
        const double v = f->value();
        f->setValue(
            LF::snappedOrKept(v, LogicContext::snapToGrid(v, info.lower, info.upper, step_)));
    }
    ui_->comboBox_signalChannel_RX->setEnabled(true);
    if (value == 1) {
        ui_->comboBox_signalChannel_RX->setCurrentIndex(0);
        ui_->comboBox_signalChannel_RX->setEnabled(false);
    }
}

void DataChain_Radio::onFreqStepChanged(int index) {
    markInput(0, ui_->comboBox_freqstep);
    if (index < 0) {
        return;
    }
    applySpacing(ui_->comboBox_freqstep->itemData(index).toInt());
}

bool DataChain_Radio::followsBaud() const {
    return caps_.spacing && ui_->comboBox_baudrate->count() != 1;
}

int DataChain_Radio::storeBaud() {
    int baud = -1;
    const int space = spacingValue();
    if (space >= 0) {
        bauds_.load(space, currentValue(ui_->comboBox_protocol_radio, -1), baud);
    }
    return baud;
}

void DataChain_Radio::onStepAndProChanged() {
    if (!followsBaud()) {
        return;
    }
    // A baud read or chosen stays (a choice of the user's brings the store's as an edit,
    // above); one not read shows none: the store's rate is not the radio's.
    baud_.reshow();
    markReadCodes();
}

void DataChain_Radio::onProtocolChanged(int index) {
    markInput(0, ui_->comboBox_protocol_radio);
    const int value = ui_->comboBox_protocol_radio->itemData(index).toInt();
    ui_->checkBox_fec->setVisible(index >= 0 && value == 8 && caps_.fec);
}

void DataChain_Radio::on_comboBox_sendPower_currentIndexChanged() {
    markInput(0, ui_->comboBox_sendPower);
}

void DataChain_Radio::selectProtocol(int mode) {
    QComboBox* box = ui_->comboBox_protocol_radio;
    if (mode > 0) {
        // Without the radio's record there is no list from its mask: a mode the protocol table
        // names is shown by its name, not as a code no item carries.
        const QString name = LF::radioProtocolName(mode);
        if (!radioKnown() && !name.isEmpty() && box->findData(mode) < 0) {
            const QSignalBlocker block(box);
            box->addItem(name, mode);
        }
        showReportedCode(protocol_, box, mode);
    } else {
        // A network link has no radio protocol: none is chosen for the user.
        protocol_.resetUnread(true);
    }
    // The rows that follow the protocol.
    onProtocolChanged(box->currentIndex());
    onStepAndProChanged();
    markReadCodes();
}

void DataChain_Radio::enableFrequencyFor(int channel) {
    if (channel < 0) {
        return;
    }
    const bool locked = DeviceManager::instance()->deviceInfo()->byte109 == kChannelZeroLocked;
    ui_->doubleSpinBox_currentFrq_RX->setEnabled(channel == 0 && !locked);
}

void DataChain_Radio::applyChannel() {
    const int index = ui_->comboBox_signalChannel_RX->currentIndex();
    // After a refill the combo may point nowhere, or past a shorter band list.
    if (index < 0 || index >= static_cast<int>(channelFreqs_.size())) {
        return;
    }
    const int channel = ui_->comboBox_signalChannel_RX->itemData(index).toInt();
    double f = channelFreqs_[static_cast<std::size_t>(index)];
    // Channel 0 is the radio's own frequency (or the one typed for it), not its list entry.
    if (channel == 0 && freeFreq_ != 0) {
        f = freeFreq_;
    }
    {
        QSignalBlocker block(ui_->doubleSpinBox_currentFrq_RX);
        ui_->doubleSpinBox_currentFrq_RX->setValue(f);
    }
    enableFrequencyFor(channel);
}

void DataChain_Radio::onChannelChanged(int index) {
    if (index < 0 || channelFreqs_.empty()) {
        return;
    }
    applyChannel();
    const int v = ui_->comboBox_signalChannel_RX->itemData(index).toInt();
    if (v >= 0 && v < static_cast<int>(channelTypes_.size())) {
        ui_->lblFreqTips->setText(LF::channelUseText(channelTypes_[static_cast<std::size_t>(v)],
                                                     LogicContext::radioCanTransmit()));
    } else if (!channelTypes_.empty()) {
        // A short uses answer: this channel's use was not read, and the last one shown is
        // another channel's.
        ui_->lblFreqTips->clear();
    }
    if (v == 0 && !ui_->cbType->isHidden()) {
        {
            QSignalBlocker block(ui_->cbType);
            ui_->cbType->setCurrentIndex(-1);
        }
        ui_->cbType->setCurrentIndex(ui_->cbType->findData(1));
    }
}

void DataChain_Radio::onChannelTypeChanged(int index) {
    if (index < 0) {
        return;
    }
    channels_.load(ui_->cbType->itemData(index).toInt(), channelFreqs_);
    applyChannel();
}

int DataChain_Radio::findChannel(double f) const {
    for (std::size_t i = 0; i < channelFreqs_.size(); ++i) {
        if (std::fabs(channelFreqs_[i] - f) < 0.00001) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void DataChain_Radio::onFreqChanged(double f) {
    markInput(0, ui_->doubleSpinBox_currentFrq_RX);
    if (channelFreqs_.empty()) {
        freeFreq_ = f;
        return;
    }
    // A 20 kHz radio stays on channel 0: the fixed channels sit on another grid.
    const int k = spacingValue() == 1 ? -1 : findChannel(f);
    if (k <= 0) {
        freeFreq_ = f;
    }
    {
        QSignalBlocker block(ui_->comboBox_signalChannel_RX);
        ui_->comboBox_signalChannel_RX->setCurrentIndex(k >= 0 ? k : 0);
    }
    enableFrequencyFor(k >= 0 ? k : 0);
    updateChannelTypeByFreq(f);
}

void DataChain_Radio::updateChannelTypeByFreq(double f) {
    const int k = findChannel(f);
    const int band = k >= 1 ? RadioChannelsConfig::bandOfFrequency(
                                  f, DeviceManager::instance()->radioInfo().radioType)
                            : 2;
    QSignalBlocker block(ui_->cbType);
    ui_->cbType->setCurrentIndex(ui_->cbType->findData(band));
}

void DataChain_Radio::snapEditor() {
    QDoubleSpinBox* f = ui_->doubleSpinBox_currentFrq_RX;
    const double value = f->value();
    // The value read stays as read, off the grid too: a focus change never alters it.
    if (!f->isEnabled() || value == 0 || value == frequency_.asRead().value_or(0)) {
        return;
    }
    double lower = 0, upper = 0, step = 0;
    DeviceManager::instance()->radioFreqRange(lower, upper, step);
    if (LogicContext::isOffGrid(value, lower, step_)) {
        f->setValue(LF::snappedOrKept(value, LogicContext::snapToGrid(value, lower, upper, step_)));
    }
}

bool DataChain_Radio::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->doubleSpinBox_currentFrq_RX) {
        if (event->type() == QEvent::FocusIn) {
            SipHelper::instance()->setVisible(true);
        } else if (event->type() == QEvent::FocusOut) {
            SipHelper::instance()->setVisible(false);
        }
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::Leave) {
            snapEditor();
        }
    }
    return Widget::eventFilter(watched, event);
}

void DataChain_Radio::mousePressEvent(QMouseEvent* event) {
    if (QWidget* focused = focusWidget()) {
        focused->clearFocus();
    }
    Widget::mousePressEvent(event);
}

int DataChain_Radio::checkInput(QStringList* missing) {
    const auto mark = [this, missing](QWidget* w, const QString& line) {
        markInput(1, w);
        *missing << line;
    };
    if (!radioKnown()) {
        // No band and no channel step: nothing on the panel can be checked or written.
        mark(ui_->comboBox_signalChannel_RX, unknownTypeNote());
        return 0;
    }
    // A row neither read nor chosen, each marked and named (a hidden or locked one aside).
    for (const FieldBase* f :
         std::initializer_list<const FieldBase*>{&protocol_, &power_, &baud_, &sensitivity_}) {
        if (!f->editor()->isVisibleTo(this)) {
            continue;
        }
        if (f == &baud_ && baudNeverReported()) {
            mark(ui_->comboBox_baudrate, neverReportedText(baud_.meta().label));
            continue;
        }
        if (const std::optional<Refusal> r = refusalOf({f})) {
            *missing << r->named;
        }
    }
    const double f = ui_->doubleSpinBox_currentFrq_RX->value();
    if (f == 0) {
        // A 0 shown is either a frequency never read or one the user cleared.
        mark(ui_->doubleSpinBox_currentFrq_RX,
             frequency_.because(frequency_.unread() ? Refusal::Unread : Refusal::Empty).named);
    }
    // Without an item or the radio's own answer, a Set would switch the spacing to 12.5 kHz.
    if (caps_.spacing && spacingValue() < 0) {
        mark(ui_->comboBox_freqstep,
             tr("Spacing was not read from the receiver: choose one to write it."));
    }
    // A frequency outside the band and a disabled channel stop the Set too: with a missing
    // value they are named in the same message, alone they get their own.
    QStringList bad;
    double lower = 0, upper = 0, step = 0;
    DeviceManager::instance()->radioFreqRange(lower, upper, step);
    if (f != 0 && (f < lower || f > upper)) {
        markInput(1, ui_->doubleSpinBox_currentFrq_RX);
        bad << tr("Radio frq is out of %1 - %2!")
                   .arg(QString::number(lower, 'g', 6), QString::number(upper, 'g', 6));
    }
    const int v = currentValue(ui_->comboBox_signalChannel_RX, -1);
    if (v >= 0 && v < static_cast<int>(channelTypes_.size()) &&
        channelTypes_[static_cast<std::size_t>(v)] == 3) {
        bad << tr("Radio frequency is disable.");
    }
    if (!missing->isEmpty()) {
        *missing << bad;
        return 0;
    }
    if (!bad.isEmpty()) {
        Prompts::instance()->message(this, Prompts::Critical, tr("Error"),
                                     bad.join(QLatin1Char('\n')), QMessageBox::Ok);
        return -1;
    }
    return 1;
}

namespace {

template <class E>
std::optional<E> code(const Field<int>& field) {
    const std::optional<int> v = field.toWrite();
    return v ? std::optional<E>(static_cast<E>(*v)) : std::nullopt;
}

}  // namespace

RequestResult DataChain_Radio::setInfo() {
    const int space = spacingValue();
    // Each item as read or chosen; one neither (a one-item baud list, never asked) is left
    // out. A spacing code no item carries is left as the radio has it: the command carries
    // only the listed ones.
    const std::optional<Channel_Space> spacing =
        showsReadItem(ui_->comboBox_freqstep)
            ? std::nullopt
            : std::optional<Channel_Space>(static_cast<Channel_Space>(space < 0 ? 0 : space));
    RadioWrite items;
    items.mode = code<Rdo_Mdl>(protocol_);
    items.mhz = ui_->doubleSpinBox_currentFrq_RX->value();
    items.power = code<Radio_Power>(power_);
    items.baud = code<Radio_Baudrate>(baud_);
    items.sensitivity = code<Rdo_Sensitv>(sensitivity_);
    items.space = spacing;
    items.fec = fec_.toWrite();
    items.callsign = callsign_.writable();
    return DeviceManager::instance()->setRadioSettings(items);
}

void DataChain_Radio::editorRules(bool enabled) {
    // The panel with its channel and frequency rows rests while the page waits.
    setEnabled(enabled);
}

}  // namespace Varnok
