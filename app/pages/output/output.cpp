#include "output.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "device_manager.h"
#include "device_observer.h"
#include "prompts.h"
#include "record_view.h"
#include "set_status_items.h"
#include "ui_output.h"

namespace Varnok {

namespace {

constexpr int kDefaultRate = 3;  // "1 Hz"
constexpr int kBauds[] = {9600, 19200, 38400, 57600, 115200};
// Marks a rate item added for a code the receiver's list has no name for.
constexpr int kReadItemRole = Qt::UserRole + 1;

// The codes whose baud rate the write sends back as the same code.
bool comCodeRoundTrips(int code) {
    return code == 3 || code == 5 || code == 6 || code == 8 || code == 9;
}

// A rate shown by its code goes back as read, or, where the board would log it at another
// rate, stops the Accept until one is chosen: the row's look says which.
bool showsReadRate(const QComboBox* combo) {
    return combo->currentIndex() >= 0 && combo->currentData(kReadItemRole).toBool();
}

bool rateStopsAccept(const QComboBox* combo) {
    return showsReadRate(combo) &&
           DeviceManager::instance()->nmeaRateRefused(combo->currentData().toInt());
}

void markRate(QComboBox* combo) {
    if (!showsReadRate(combo)) {
        markWidget(combo, Mark::Plain);
        return;
    }
    markWidget(combo, rateStopsAccept(combo) ? Mark::Refused : Mark::KeptAsRead,
               combo->currentData(Qt::ToolTipRole).toString());
}

}  // namespace

Output::Output(QWidget* parent) : Widget(parent), ui_(std::make_unique<Ui::Output>()) {
    ui_->setupUi(this);
    pickAll_ = createAction(tr("AllPick"), this);
    accept_ = createAction(tr("Accept"), this);
    stop_ = createAction(tr("Stop"), this);
    connect(pickAll_, &QAction::triggered, this, &Output::onPickAll);
    connect(accept_, &QAction::triggered, this, &Output::onAccept);
    connect(stop_, &QAction::triggered, this, &Output::onStop);
    connect(ui_->checkBox, &QCheckBox::stateChanged, this, &Output::on_checkBox_stateChanged);
    // The user's click gives a box shown as not known its two states back for good.
    connect(ui_->checkBox, &QCheckBox::clicked, this,
            [this] { ui_->checkBox->setTristate(false); });
    listNote_ = new QLabel(this);
    listNote_->setObjectName(QStringLiteral("labelListNote"));
    listNote_->setWordWrap(true);
    listNote_->hide();
    ui_->verticalLayout->addWidget(listNote_);
    fillFixedCombos();
    FieldBinder(this).bind(baud_, ui_->comboBox_baudrate).bind(method_, ui_->cbMethods);
    switchFieldEditors();
    ui_->checkBox->setChecked(false);
    ui_->cbMethods->setEnabled(false);
    ui_->scrollArea->setEnabled(false);
    pickAll_->setEnabled(false);
}

Output::~Output() = default;

std::optional<int> Output::rateOfListCode(int code) {
    switch (code) {
        case 2:
            return 255;
        case 5:
            return 13;
        case 6:
            return 1;
        case 7:
            return 2;
        case 8:
            return 11;
        case 9:
            return 3;
        case 10:
            return 4;
        case 11:
            return 5;
        case 12:
            return 6;
        case 0:
        case 1:
            return 0;
        default:
            // A code without a name is kept as read, so Accept sends it back unchanged.
            if (code > 0 && code <= 0xFFFF) {
                return std::nullopt;
            }
            return 0;
    }
}

int Output::baudOfComCode(int code) {
    switch (code) {
        case 5:
            return 19200;
        case 6:
            return 38400;
        case 8:
            return 57600;
        case 9:
        case 10:
            return 115200;
        default:
            return 9600;
    }
}

int Output::baudOfCode(int code) {
    switch (code) {
        case 1:
            return 19200;
        case 2:
            return 38400;
        case 3:
            return 57600;
        case 4:
            return 115200;
        default:
            return 9600;
    }
}

void Output::fillFixedCombos() {
    for (int baud : kBauds) {
        ui_->comboBox_baudrate->addItem(tr("%1 b/s").arg(baud), baud);
    }
    ui_->cbMethods->addItem(tr("BlueTooth"), 2);
    ui_->cbMethods->addItem(tr("Cable"), 1);
    ui_->cbMethods->addItem(tr("Both"), 3);
    ui_->cbMethods->setCurrentIndex(2);
}

void Output::selectBaud(int baud) {
    ui_->comboBox_baudrate->setCurrentIndex(ui_->comboBox_baudrate->findData(baud));
}

void Output::takeReadBaud(int baud, bool writable) {
    if (writable) {
        baud_.setReported(baud);
        return;
    }
    // Only a rate the user picks goes out.
    baud_.resetUnread(false);
    selectBaud(baud);
    baud_.mark(true);
}

void Output::on_checkBox_stateChanged(int state) {
    const bool on = state == Qt::Checked;
    ui_->cbMethods->setEnabled(on);
    ui_->scrollArea->setEnabled(on);
    pickAll_->setEnabled(on);
}

void Output::editorRules(bool on) {
    ui_->checkBox->setEnabled(on);
    const bool rows = on && ui_->checkBox->checkState() == Qt::Checked;
    ui_->cbMethods->setEnabled(rows);
    ui_->scrollArea->setEnabled(rows);
    // AllPick acts on the rows, so it follows them.
    pickAll_->setEnabled(rows);
    accept_->setEnabled(on);
    stop_->setEnabled(on);
}

void Output::buildRows() {
    while (ui_->formLayout->rowCount() > 0) {
        ui_->formLayout->removeRow(0);
    }
    rows_.clear();
    QStringList names;
    QList<int> ids;
    QStringList rateNames;
    QList<int> rateCodes;
    DeviceManager* dm = DeviceManager::instance();
    dm->nmeaSentenceNames(names, ids);
    dm->outputRateNames(rateNames, rateCodes);
    for (int i = 0; i < names.size() && i < ids.size(); ++i) {
        Row row;
        row.box = new QCheckBox(names.at(i), ui_->scrollAreaWidgetContents);
        row.rate = new QComboBox(ui_->scrollAreaWidgetContents);
        for (int r = 0; r < rateNames.size() && r < rateCodes.size(); ++r) {
            row.rate->addItem(tr(rateNames.at(r).toUtf8().constData()), rateCodes.at(r));
        }
        row.rate->setCurrentIndex(row.rate->findData(kDefaultRate));
        row.rate->setEnabled(false);
        row.id = ids.at(i);
        QComboBox* combo = row.rate;
        QCheckBox* box = row.box;
        // A row not known (partly checked) has no rate to edit until the user ticks it.
        connect(box, &QCheckBox::stateChanged, combo,
                [combo](int state) { combo->setEnabled(state == Qt::Checked); });
        connect(box, &QCheckBox::clicked, box, [box] { box->setTristate(false); });
        connect(combo, &QComboBox::currentIndexChanged, this, [combo] { markRate(combo); });
        ui_->formLayout->addRow(row.box, row.rate);
        rows_.push_back(row);
    }
}

void Output::activate() {
    DeviceManager* dm = DeviceManager::instance();
    // The handheld's own rate, shown until the receiver's is read; never written unless chosen.
    resetFields(false);
    // A method code an earlier receiver reported is not this one's.
    dropReadItems(ui_->cbMethods);
    if (dm->isOldProtocolReceiver()) {
        // The old receiver's method is its own: none is shown until it is read or chosen.
        ui_->cbMethods->setCurrentIndex(-1);
    }
    selectBaud(dm->baudRate());
    buildRows();
    listRead_.resetUnread(false);
    listNote_->hide();
    if (dm->hasNmeaOutputQuery()) {
        // Stopped with the page, so a page left at once asks nothing.
        after(kStartDelayMs, [this] { onQueryInfo(); });
        return;
    }
    // This receiver cannot say what it outputs, and its command writes every sentence: none is
    // shown off, so none is switched off but by the user. Its port's rate is not known either.
    showRowsUnread();
    ui_->comboBox_baudrate->setCurrentIndex(-1);
    listNote_->setText(
        tr("This receiver does not report its NMEA output, and Accept writes every sentence: "
           "tick Output Data Format, then tick or untick each sentence shown partly checked."));
    listNote_->show();
}

void Output::deactivate() {
    // Nothing of a hidden page may ask or write later.
    stopWaiting();
    setEditorsEnabled(true);
}

void Output::onQueryInfo() {
    listRead_.resetUnread(false);
    listNote_->hide();
    showRowsUnread();
    ui_->comboBox_baudrate->setCurrentIndex(-1);
    // The new protocol's wait always ends at the time-out: no message box either way; a list
    // that never came leaves the rows not known, and the page's line says so.
    ask(Query(kQueryMs)
            .warn(TimeoutWarning::Never)
            .afterTimeOut([this](bool) { onQueryTimedOut(); })
            .on(&DeviceObserver::nmeaConfigs, [this] { onNMEAConfigs(); })
            .on(&DeviceObserver::ioConfigs, [this] { onIOConfigs(); })
            .on(&DeviceObserver::comBaud, [this] { onComBaud(); }),
        [] { return DeviceManager::instance()->queryNmeaOutputConfigs(); });
}

void Output::showRowsUnread() {
    for (Row& row : rows_) {
        row.box->setTristate(true);
        row.box->setCheckState(Qt::PartiallyChecked);
        dropReadItem(row);
        row.rate->setCurrentIndex(-1);
    }
    ui_->checkBox->setTristate(true);
    ui_->checkBox->setCheckState(Qt::PartiallyChecked);
}

void Output::takeListAnswer() {
    listRead_.setReported(true);
    listNote_->hide();
    // A sentence the list does not name is off.
    for (Row& row : rows_) {
        row.box->setTristate(false);
        row.box->setCheckState(Qt::Unchecked);
    }
}

void Output::onQueryTimedOut() {
    if (!listRead_.unread()) {
        return;
    }
    listNote_->setText(
        DeviceManager::instance()->isNewProtocolReceiver()
            ? tr("The NMEA list was not read from the receiver: a sentence shown partly checked "
                 "keeps what the receiver has. Tick Output Data Format, then a sentence and its "
                 "rate, to set it; or press Back and open this page again to read the list.")
            : tr("The NMEA list was not read from the receiver, and Accept writes every "
                 "sentence: tick Output Data Format, then tick or untick each sentence shown "
                 "partly checked; or press Back and open this page again to read the list."));
    listNote_->show();
}

void Output::dropReadItem(Row& row) {
    for (int i = row.rate->count() - 1; i >= 0; --i) {
        if (row.rate->itemData(i, kReadItemRole).toBool()) {
            row.rate->removeItem(i);
        }
    }
}

void Output::applyRate(Row& row, std::optional<int> rate, bool on, int code, int asRead) {
    dropReadItem(row);
    int index = rate ? row.rate->findData(*rate) : -1;
    if (index < 0 && on) {
        // A rate no item carries is shown by its code, marked, and sent back unchanged.
        row.rate->addItem(reportedCodeText(code), asRead);
        index = row.rate->count() - 1;
        row.rate->setItemData(index, true, kReadItemRole);
        // The old command hands the rate to the board's log too: where that may re-rate it
        // (no interval for it, or the board not known), the row must be given a rate first.
        const QString tip =
            DeviceManager::instance()->nmeaRateRefused(code)
                ? reportedCodeStopped(QString(), tr("rate"), code,
                                      tr("the board may log at another rate: choose a rate to "
                                         "write this sentence."))
                : reportedCodeTip(tr("rate"), code);
        row.rate->setItemData(index, tip, Qt::ToolTipRole);
    }
    row.rate->setCurrentIndex(index);
    markRate(row.rate);
    row.box->setTristate(false);
    row.box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    row.rate->setEnabled(on);
}

void Output::onNMEAConfigs() {
    endQuery();
    NMEAConfigList list;
    DeviceManager::instance()->nmeaOutputConfigs(list);
    // A port byte the library does not know comes as -1: not written unless chosen.
    const bool known = list.port >= 0 && list.port <= 4;
    takeReadBaud(known ? baudOfCode(list.port) : 0, known);
    // The old protocol's method is the receiver's code: one no item carries is shown as read
    // and goes back so. The new protocol's is the page's choice of ports.
    if (DeviceManager::instance()->isOldProtocolReceiver()) {
        showReportedCode(method_, ui_->cbMethods, list.value);
    } else {
        dropReadItems(ui_->cbMethods);
        method_.setReported(list.value);
    }
    // The codes as sent: the list carries one it has no rate for as 3 ("1 Hz"), which a write
    // would then send back in its place.
    const std::vector<int> codes = DeviceManager::instance()->nmeaOutputRateCodes();
    takeListAnswer();
    bool any = false;
    for (std::size_t i = 0; i < list.messages.size(); ++i) {
        const NmeaRate& pair = list.messages[i];
        const int code = i < codes.size() ? codes[i] : pair.Rate_Id;
        for (Row& row : rows_) {
            if (row.id == pair.Nmea_Id) {
                applyRate(row, code, code != 0, code, code);
            }
        }
        any = any || code != 0;
    }
    ui_->checkBox->setTristate(false);
    ui_->checkBox->setCheckState(any ? Qt::Checked : Qt::Unchecked);
    setEditorsEnabled(true);
}

void Output::onIOConfigs() {
    QX_DATA_CONFIG_LIST list{};
    // Only IO 0's list is this page's: another page's lists may still be arriving.
    if (!DeviceManager::instance()->ioConfigs(0, list)) {
        return;
    }
    takeListAnswer();
    bool any = false;
    for (std::size_t id = 0; id < DataConfigList::kCodes; ++id) {
        const int code = DataConfigList::code(list, id);
        const std::optional<int> rate = rateOfListCode(code);
        const bool on = !rate || *rate != 0;
        for (Row& row : rows_) {
            if (row.id == static_cast<int>(id)) {
                // An added item carries the list code itself, which a write sends back as is.
                applyRate(row, rate, on, code, code);
            }
        }
        any = any || on;
    }
    ui_->checkBox->setTristate(false);
    ui_->checkBox->setCheckState(any ? Qt::Checked : Qt::Unchecked);
    setEditorsEnabled(isQuerying() ? false : true);
}

void Output::onComBaud() {
    const int code = DeviceManager::instance()->comBaudrate();
    const int baud = baudOfComCode(code);
    // Code 10 shows as 115200, but a write would send 9: only a choice writes it.
    takeReadBaud(comCodeRoundTrips(code) || code == 10 ? baud : 0, comCodeRoundTrips(code));
}

std::vector<DeviceManager::NmeaOutputEntry> Output::collectRates(QStringList* missing,
                                                                 QStringList* unread,
                                                                 bool forStop) {
    std::vector<DeviceManager::NmeaOutputEntry> rates;
    const bool newProtocol = DeviceManager::instance()->isNewProtocolReceiver();
    for (Row& row : rows_) {
        if (row.box->checkState() == Qt::PartiallyChecked && !forStop) {
            if (!newProtocol && unread) {
                unread->append(tr("%1 was not read from the receiver: tick it with a rate, or "
                                  "untick it, to write it.")
                                   .arg(row.box->text()));
            }
            continue;
        }
        const bool checked = row.box->checkState() == Qt::Checked;
        DeviceManager::NmeaOutputEntry entry{row.id, 0, std::nullopt};
        if (checked) {
            const int index = row.rate->currentIndex();
            if (index < 0) {
                if (missing) {
                    markInput(1, row.rate);
                    missing->append(tr("%1: no rate is chosen.").arg(row.box->text()));
                }
            } else if (!newProtocol && rateStopsAccept(row.rate)) {
                // Said before the reboot question: the board would log it at another rate.
                markRate(row.rate);
                if (unread) {
                    unread->append(reportedCodeStopped(
                        row.box->text(), tr("rate"), row.rate->currentData().toInt(),
                        tr("the board may log at another rate: choose a rate for it. Nothing "
                           "was sent.")));
                }
                entry.rate = row.rate->currentData().toInt();
            } else if (newProtocol && row.rate->itemData(index, kReadItemRole).toBool()) {
                entry.frequencyCode = row.rate->currentData().toInt();
            } else {
                entry.rate = row.rate->currentData().toInt();
            }
        }
        if (newProtocol || checked) {
            rates.push_back(entry);
        }
    }
    return rates;
}

void Output::onAccept() {
    QStringList missing;
    QStringList unread;
    const std::vector<DeviceManager::NmeaOutputEntry> chosen =
        collectRates(&missing, &unread, false);
    DeviceManager* dm = DeviceManager::instance();
    std::optional<std::vector<DeviceManager::NmeaOutputEntry>> rates;
    bool reboot = false;
    int output = 0;
    if (ui_->checkBox->checkState() == Qt::Checked) {
        if (std::none_of(rows_.begin(), rows_.end(),
                         [](const Row& row) { return row.box->checkState() == Qt::Checked; })) {
            Prompts::instance()->message(this, Prompts::Warning, tr("Varnok"),
                                         tr("No data selected."), QMessageBox::Yes);
            return;
        }
        // The old command carries the receiver's output method: only one read or chosen may
        // go out. The new protocol's is the page's choice of ports, not a receiver value.
        const bool oldProtocol = dm->isOldProtocolReceiver();
        std::optional<Refusal> noMethod = oldProtocol ? refusalOf({&method_}) : methodRefusal();
        // One message names every field that stops the Set.
        QStringList stops = unread;
        if (noMethod) {
            stops << (noMethod->named.isEmpty() ? noMethod->text : noMethod->named);
        }
        if (!missing.isEmpty()) {
            tellMissing(missing + stops);
            return;
        }
        if (noMethod && unread.isEmpty()) {
            tellRefusal(*noMethod);
            return;
        }
        if (!stops.isEmpty()) {
            tellRefusal(Refusal{Refusal::Unread, QString(), stops.join(QLatin1Char('\n'))});
            return;
        }
        output = oldProtocol ? *method_.toWrite() : ui_->cbMethods->currentData().toInt();
        if (oldProtocol) {
            reboot = Prompts::instance()->message(this, Prompts::Question, tr("Varnok"),
                                                  tr("Output selected data after reboot?"),
                                                  QMessageBox::Yes | QMessageBox::No) ==
                     QMessageBox::Yes;
        }
        rates = chosen;
    }
    // The port's rate goes out only when it was read or chosen: a logger on that port
    // would go deaf at another rate.
    const std::optional<int> baud = baud_.toWrite();
    if (!baud && !rates) {
        if (const std::optional<Refusal> r = refusalOf({&baud_})) {
            tellRefusal(*r);
        }
        return;
    }
    // One request: the rates and the port's rate go out together or not at all.
    if (!request([&] { return dm->setNmeaOutput(rates, reboot, output, baud); })) {
        return;
    }
    // The rate read written back changes nothing, whatever rate the link runs at.
    const int changedBaud = baud && baud != baud_.asRead() ? *baud : 0;
    // The page has no Get: reading again is leaving it and opening it again.
    confirmSet(
        tr("NMEA output settings"), kSetMs,
        [this, changedBaud](const SetResult& r) {
            if (changedBaud != 0 && changedBaud != DeviceManager::instance()->baudRate()) {
                warnPortChange(PortChange::Baud, r);
            }
        },
        ReadAgain::ReopenPage);
}

std::optional<Refusal> Output::methodRefusal() {
    // The new protocol sends the rates to the ports chosen here: with none they go nowhere.
    if (ui_->cbMethods->currentIndex() >= 0) {
        return std::nullopt;
    }
    method_.mark(true);
    return method_.because(Refusal::Empty);
}

bool Output::refusesNoMethod() {
    const std::optional<Refusal> r = methodRefusal();
    if (r) {
        tellRefusal(*r);
    }
    return r.has_value();
}

void Output::onStop() {
    DeviceManager* dm = DeviceManager::instance();
    if (!dm->isOldProtocolReceiver() && refusesNoMethod()) {
        return;
    }
    // Stop sends every rate as off: a row without a rate stops all the same, unmarked.
    std::vector<DeviceManager::NmeaOutputEntry> rates = collectRates(nullptr, nullptr, true);
    for (DeviceManager::NmeaOutputEntry& r : rates) {
        r.rate = 0;
        r.frequencyCode.reset();
    }
    const int output = dm->isOldProtocolReceiver() ? 3 : ui_->cbMethods->currentData().toInt();
    if (!request([&] { return dm->setNmeaOutput(rates, false, output, std::nullopt); })) {
        return;
    }
    confirmSet(tr("NMEA output settings"), kStopMs, {}, ReadAgain::ReopenPage);
}

void Output::onPickAll() {
    for (Row& row : rows_) {
        row.box->click();
    }
}

}  // namespace Varnok
