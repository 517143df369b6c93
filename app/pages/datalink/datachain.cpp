#include "datachain.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

#include "datachain_net.h"
#include "datachain_radio.h"
#include "device_manager.h"
#include "device_observer.h"
#include "link_fields.h"
#include "prompts.h"
#include "ui_datachain.h"

namespace Varnok {

DataChain::DataChain(QWidget* parent) : Widget(parent), ui_(std::make_unique<Ui::DataChain>()) {
    ui_->setupUi(this);
    get_ = createAction(tr("Get"), this);
    set_ = createAction(tr("Set"), this);
    connect(get_, &QAction::triggered, this, &DataChain::sendCommand);
    connect(set_, &QAction::triggered, this, &DataChain::setInfo);
    radio_ = new DataChain_Radio(this);
    net_ = new DataChain_Net(this);
    radio_->hide();
    net_->hide();
    ui_->cbDataChain->addItem(tr("GPRS"), 0);
    ui_->cbDataChain->addItem(tr("Internal UHF"), 1);
    ui_->cbDataChain->setCurrentIndex(-1);
    connect(ui_->cbDataChain, &QComboBox::currentIndexChanged, this,
            &DataChain::onDataLinkTypeChanged);
    connect(net_, &DataChain_Net::enableInterface, this, &DataChain::onEnableNetInterface);
    connect(net_, &DataChain_Net::queryTimedOut, this, &DataChain::onNetTimeout);
    connect(radio_, &DataChain_Radio::gotData, this, &DataChain::onGotRadioData);
    connect(radio_, &DataChain_Radio::frequencyAsked, this,
            [this](RequestResult asked) { tellRequest(asked); });
}

DataChain::~DataChain() = default;

void DataChain::stop(int& tick) {
    stopTicking(tick);
    tick = 0;
}

bool DataChain::anyTimerRunning() const {
    return isQuerying() || net_->isQuerying() || isTicking(setTick_);
}

void DataChain::resetChoice() {
    disconnect(ui_->cbDataChain, &QComboBox::currentIndexChanged, this,
               &DataChain::onDataLinkTypeChanged);
    ui_->cbDataChain->setCurrentIndex(-1);
    connect(ui_->cbDataChain, &QComboBox::currentIndexChanged, this,
            &DataChain::onDataLinkTypeChanged);
}

void DataChain::activate() {
    if (radio_->inSetting()) {
        return;
    }
    resetChoice();
    mode_ = -1;
    radio_->setModeFrequency(std::nullopt);
    // Only listens: the cursor and the editors stay free and no time-out is said.
    ask(modeQuery(0), [] { return DeviceManager::instance()->queryDataLinkMode(); });
}

Widget::Query DataChain::modeQuery(int timeoutMs) {
    // One answer brings the frequency, then the mode: the frequency is kept for the panel
    // and does not end the wait.
    return Query(timeoutMs)
        .on(&DeviceObserver::radioFreqValue,
            [this](double mhz) {
                radio_->setModeFrequency(mhz);
                return false;
            })
        .on(&DeviceObserver::radioProtocolValue, [this](int mode) { return onRadioProtocol(mode); })
        .resets({})
        .warn(TimeoutWarning::Never)
        .afterTimeOut([this](bool) { onLinkTimeout(); });
}

void DataChain::sendCommand() {
    // Get starts over: the answers of an earlier panel query no longer count.
    if (isQuerying()) {
        stopWaiting();
    }
    setWaitCursor(true);
    resetChoice();
    mode_ = -1;
    radio_->setModeFrequency(std::nullopt);
    setEditorsEnabled(false);
    radio_->setInSetting(false);
    ask(modeQuery(kLinkTypeTimeoutMs), [] {
        DeviceManager* dm = DeviceManager::instance();
        // A radio that never said its type is asked again first: the panel's band and channel
        // step come from it, and its answer comes before the mode's.
        if (!DataChain_Radio::radioKnown()) {
            const RequestResult asked = dm->queryRadioInfo();
            if (asked != RequestResult::Accepted) {
                return asked;
            }
        }
        return dm->queryDataLinkMode();
    });
}

bool DataChain::onRadioProtocol(int mode) {
    if (mode == -1) {
        return false;
    }
    mode_ = mode;
    // The wait ends here, before the panel is shown: an empty query cuts it and its timer but
    // keeps the cursor and the editors, which a Get holds until the panel's answers.
    ask(Query().resets({}), [] {});
    answering_ = true;
    ui_->cbDataChain->setCurrentIndex(mode != 0 ? 1 : 0);
    answering_ = false;
    return true;
}

void DataChain::onDataLinkTypeChanged(int index) {
    // The user's pick cuts a mode answer still listened for: it would swap the panel back and
    // hide what was picked and typed.
    if (!answering_ && !isQuerying()) {
        stopWaiting();
    }
    if (index == 0) {
        showNet();
    } else if (index == 1) {
        showRadio();
    }
}

void DataChain::showPanel(Widget* panel) {
    if (!shown_.isEmpty()) {
        Widget* old = shown_.takeLast();
        old->hide();
        ui_->datachainLayout->removeWidget(old);
    }
    panel->show();
    shown_.append(panel);
    ui_->datachainLayout->addWidget(panel, 1, 0, 1, 2);
}

void DataChain::hidePanel() {
    if (isQuerying()) {
        stopWaiting();
    }
    net_->connectObserverSignals(false);
    net_->stopLogonWait();
    if (!shown_.isEmpty()) {
        Widget* old = shown_.takeLast();
        old->hide();
        ui_->datachainLayout->removeWidget(old);
    }
}

void DataChain::showNet() {
    net_->clearEditors();
    showPanel(net_);
    net_->connectObserverSignals(false);
    radio_->setInSetting(false);
    if (isQuerying()) {
        stopWaiting();  // the radio's answers no longer count
    }
    net_->connectObserverSignals(true);
    if (!tellRequest(net_->queryInfo())) {
        net_->connectObserverSignals(false);
    }
}

void DataChain::showRadio() {
    if (radio_->inSetting()) {
        return;
    }
    radio_->clearEditors();
    showPanel(radio_);
    disconnect(radio_->callsignButton(), &QPushButton::clicked, this, &DataChain::onCallsign);
    net_->connectObserverSignals(false);
    connect(radio_->callsignButton(), &QPushButton::clicked, this, &DataChain::onCallsign);
    std::optional<Query> answers = radio_->prepareQuery(kRadioQueryTimeoutMs);
    if (!answers) {
        // Nothing to wait for: the frequency the mode answer brought is all there is.
        radio_->completeQuery();
        radio_->selectProtocol(mode_);
        return;
    }
    // Only a Get holds the cursor and the editors until the radio's answers; after activate
    // or a chosen item they stay free, as the page had them.
    const bool held = holdsWaitCursor();
    ask(std::move(*answers), [this] {
        const RequestResult asked = radio_->queryInfo();
        radio_->selectProtocol(mode_);
        return asked;
    });
    if (!held && isQuerying()) {
        setWaitCursor(false);
        setEditorsEnabled(true);
    }
}

void DataChain::onGotRadioData() {
    setWaitCursor(false);
    setEditorsEnabled(true);
}

void DataChain::onEnableNetInterface(bool on) {
    if (on) {
        stop(setTick_);
        setWaitCursor(false);
        setEditorsEnabled(true);
    } else {
        setWaitCursor(true);
        setEditorsEnabled(false);
    }
}

int DataChain::checkInput() {
    QList<int> results;
    QStringList missing;
    const int index = ui_->cbDataChain->currentIndex();
    results << (index >= 0 ? 1 : 0);
    if (index < 0) {
        // Only the query fills it, and no choice empties it: not read.
        markInput(1, ui_->cbDataChain);
        missing << notReadPressGet(tr("Work Mode"), ui_->cbDataChain);
    } else {
        const int value = ui_->cbDataChain->currentData().toInt();
        results << (value != 0 && index >= 1 ? radio_->checkInput(&missing)
                                             : net_->checkInput(&missing));
    }
    if (results.contains(0)) {
        // The page's own words first, then each field the panel or the page names.
        const QString text = tr("Please enter parameters!");
        tellRefusal(Refusal{Refusal::Empty, text, missing.join(QLatin1Char('\n'))},
                    RefusalBox{Prompts::Warning, tr("Warning"), text});
        return 0;
    }
    return results.contains(-1) ? -1 : 1;
}

void DataChain::setInfo() {
    setFocus(Qt::OtherFocusReason);
    if (checkInput() != 1) {
        return;
    }
    setWaitCursor(true);
    setEditorsEnabled(false);
    stop(setTick_);
    if (ui_->cbDataChain->currentData().toInt() == 1) {
        // Refused whole: the base says so once and gives the editors back.
        if (request([this] { return radio_->setInfo(); })) {
            setTick_ = after(kRadioSetMs, [this] { onSetTimeout(); });
        }
        return;
    }
    if (!net_->setInfo()) {
        setWaitCursor(false);
        setEditorsEnabled(true);
        return;
    }
    setTick_ = after(kNetSetMs, [this] { onSetTimeout(); });
}

void DataChain::onLinkTimeout() {
    // Runs only while no mode came (its answer ends the query); the base then gives the
    // editors back. No link is known: the panel of an earlier read would show values as if
    // read.
    hidePanel();
    showWarning(this, tr("Warning"), tr("Failed to get data link type!"));
}

void DataChain::onNetTimeout(bool anyCame) {
    setWaitCursor(false);
    if (!anyCame) {
        showWarning(this, tr("Warning"), tr("Failed to get net parameters!"));
    }
    setEditorsEnabled(true);
}

void DataChain::onSetTimeout() {
    setTick_ = 0;
    setWaitCursor(false);
    setEditorsEnabled(true);
    if (ui_->cbDataChain->currentIndex() >= 0 && ui_->cbDataChain->currentData().toInt() == 0) {
        net_->onSetTimeout();
    }
}

void DataChain::onCallsign() {
    values() = LinkFields::callsignToHash(radio_->callsign());
    values().insert(QStringLiteral("CSCut"), radio_->callsignCut());
    emit command(QStringLiteral("CallSign"));
}

void DataChain::setParams(const ValueHash& values, Widget*) {
    const bool edited = values.value(QStringLiteral("InSetting")).toBool();
    // Only the call sign page's Ok brings a call sign; anything else leaves none known, so
    // a Set writes none until the radio has been read again.
    radio_->setCallsign(edited ? LinkFields::callsignFromHash(values) : Radio_Callsign{}, edited);
    radio_->setInSetting(edited);
}

void DataChain::deactivate() {
    stop(setTick_);
    stopWaiting();
    net_->connectObserverSignals(false);
    net_->stopLogonWait();
    setWaitCursor(false);
    setEditorsEnabled(true);
}

void DataChain::editorRules(bool enabled) {
    onSetEditorEnabled(enabled);
    net_->setEditorsEnabled(enabled);
    radio_->setEditorsEnabled(enabled);
}

void DataChain::onSetEditorEnabled(bool on) {
    ui_->cbDataChain->setEnabled(on);
    get_->setEnabled(on);
    set_->setEnabled(on);
}

}  // namespace Varnok
