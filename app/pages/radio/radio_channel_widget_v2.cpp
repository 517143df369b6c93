#include "radio_channel_widget_v2.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <vector>

#include "device_manager.h"
#include "device_observer.h"
#include "logic_context.h"
#include "login_dialog.h"
#include "password_store.h"
#include "prompts.h"

namespace Varnok {

// A frequency spin box that can show a text of its own in place of its value: nothing while
// a read is out, or a received frequency outside the radio's range (which the spin box would
// otherwise clamp).
class ChannelFrequencyEditor : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    void showText(const QString& text) {
        override_ = true;
        text_ = text;
        refresh();
    }
    void showValue(double mhz) {
        override_ = false;
        setValue(mhz);
        refresh();
    }
    void dropText() {
        if (!override_) {
            return;
        }
        override_ = false;
        // While the user types, the line edit holds their text: rewriting it would cut the
        // digits still to come (463.02 would stop at 463).
        if (lineEdit()->text() == text_) {
            refresh();
        }
    }
    bool showsText() const { return override_; }

protected:
    QString textFromValue(double value) const override {
        return override_ ? text_ : QDoubleSpinBox::textFromValue(value);
    }

private:
    void refresh() { lineEdit()->setText(textFromValue(value())); }

    bool override_ = false;
    QString text_;
};

namespace {

constexpr double kDefaultLower = 450.0;
constexpr double kDefaultUpper = 470.0;
constexpr double kDefaultStep = 0.0125;
constexpr int kHeaderRows = 2;
// Channel use codes: receive and transmit, receive only, transmit only, neither.
constexpr int kRxTx = 0, kRxOnly = 1, kTxOnly = 2, kNeither = 3;

}  // namespace

RadioChannelWidget_V2::RadioChannelWidget_V2(QWidget* parent) : Widget(parent) {
    setupTable();
    createActions();
    setWindowTitle(tr("Radio Channel"));
}

RadioChannelWidget_V2::~RadioChannelWidget_V2() {
    clearActions();
}

void RadioChannelWidget_V2::setupTable() {
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("labelStepNote"));
    note_->setWordWrap(true);
    note_->setContentsMargins(4, 4, 4, 4);
    note_->hide();
    outer->addWidget(note_);
    // Above the table: what the read did not bring.
    QLabel* notRead = notReadLine(false);
    notRead->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(notRead);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    grid_ = new QGridLayout(body);
    grid_->setHorizontalSpacing(4);
    grid_->setVerticalSpacing(4);
    grid_->setContentsMargins(0, 0, 0, 0);

    grid_->addWidget(new QLabel(body), 0, 0, 2, 1);
    auto* frequency = new QLabel(tr("Frequency(MHz)"), body);
    frequency->setAlignment(Qt::AlignCenter);
    grid_->addWidget(frequency, 0, 1, 2, 1);
    property_ = new QLabel(tr("Property"), body);
    property_->setAlignment(Qt::AlignCenter);
    grid_->addWidget(property_, 0, 2, 1, 2);
    allRx_ = new QCheckBox(tr("All"), body);
    allTx_ = new QCheckBox(tr("All"), body);
    grid_->addWidget(allRx_, 1, 2, Qt::AlignCenter);
    grid_->addWidget(allTx_, 1, 3, Qt::AlignCenter);
    connect(allRx_, &QCheckBox::stateChanged, this, &RadioChannelWidget_V2::onSelectAllRX);
    connect(allTx_, &QCheckBox::stateChanged, this, &RadioChannelWidget_V2::onSelectAllTX);

    FieldBinder binder(this);
    for (int ch = 0; ch < kChannels; ++ch) {
        Row& row = rows_[static_cast<size_t>(ch)];
        const int r = kHeaderRows + ch;
        auto* number = new QLabel(QString::number(ch), body);
        number->setAlignment(Qt::AlignCenter);
        grid_->addWidget(number, r, 0);
        row.editor = new ChannelFrequencyEditor(body);
        row.editor->setDecimals(4);
        row.editor->setRange(kDefaultLower, kDefaultUpper);
        row.editor->setSingleStep(kDefaultStep);
        row.editor->installEventFilter(this);
        grid_->addWidget(row.editor, r, 1);
        row.rx = new QCheckBox(tr("RX"), body);
        row.tx = new QCheckBox(tr("TX"), body);
        grid_->addWidget(row.rx, r, 2, Qt::AlignCenter);
        grid_->addWidget(row.tx, r, 3, Qt::AlignCenter);
        row.code = new QLabel(body);
        row.code->setObjectName(QStringLiteral("labelUseCode"));
        row.code->setAlignment(Qt::AlignCenter);
        row.code->setAutoFillBackground(true);
        // Rich text always: the code becomes a link once the user picked another use.
        row.code->setTextFormat(Qt::RichText);
        row.code->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                          Qt::LinksAccessibleByKeyboard);
        row.code->hide();
        grid_->addWidget(row.code, r, 4);
        // Once the user picked a use, the code as read is a link back to it.
        connect(row.code, &QLabel::linkActivated, this,
                [this, ch](const QString&) { returnToReadCode(ch); });
        binder.bind(row.frequency, row.editor).bind(row.receive, row.rx).bind(row.transmit, row.tx);
        // Shown by the row's code label; unread again at every query.
        addField(&row.readCode);
        // After the binder's: the field holds the edit when the page looks at it.
        connect(row.editor, &QDoubleSpinBox::valueChanged, this,
                [this, ch](double) { onEditorChanged(ch); });
        // The receiver's values arrive under a signal blocker: a change here is the user's,
        // by the box itself or through its All box.
        connect(row.rx, &QCheckBox::stateChanged, this, [this, ch](int state) {
            userChangedUse(ch, true, state);
            onRXStateChanged(state);
        });
        connect(row.tx, &QCheckBox::stateChanged, this, [this, ch](int state) {
            userChangedUse(ch, false, state);
            onTXStateChanged(state);
        });
    }
    switchFieldEditors();
    grid_->setColumnStretch(1, 1);
    grid_->setRowStretch(kHeaderRows + kChannels, 1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

void RadioChannelWidget_V2::createActions() {
    if (PasswordStore::instance().fileExists()) {
        login_ = createAction(tr("Login"), this);
        connect(login_, &QAction::triggered, this, &RadioChannelWidget_V2::onLogin);
    }
    set_ = createAction(tr("Set"), this);
    connect(set_, &QAction::triggered, this, &RadioChannelWidget_V2::onSet);
    set_->setEnabled(false);
}

QDoubleSpinBox* RadioChannelWidget_V2::frequencyEditor(int channel) const {
    return channel >= 0 && channel < kChannels ? rows_[static_cast<size_t>(channel)].editor
                                               : nullptr;
}

QCheckBox* RadioChannelWidget_V2::rxBox(int channel) const {
    return channel >= 0 && channel < kChannels ? rows_[static_cast<size_t>(channel)].rx : nullptr;
}

QCheckBox* RadioChannelWidget_V2::txBox(int channel) const {
    return channel >= 0 && channel < kChannels ? rows_[static_cast<size_t>(channel)].tx : nullptr;
}

std::optional<int> RadioChannelWidget_V2::unlistedUse(int channel) const {
    if (channel < 0 || channel >= kChannels) {
        return std::nullopt;
    }
    const Row& row = rows_[static_cast<size_t>(channel)];
    return row.readCode.showsRead() ? row.readCode.asRead() : std::nullopt;
}

QLabel* RadioChannelWidget_V2::useCodeLabel(int channel) const {
    return channel >= 0 && channel < kChannels ? rows_[static_cast<size_t>(channel)].code : nullptr;
}

bool RadioChannelWidget_V2::isOutsideRange(int channel) const {
    return channel >= 0 && channel < kChannels &&
           rows_[static_cast<size_t>(channel)].frequency.readUnshowable();
}

// The receiver counts its channel table in 20 kHz steps on a 20 kHz radio and in 12.5 kHz
// steps otherwise, a 25 kHz radio included: the write (Set_Radio_Channel_Freq) takes the same
// 12.5 kHz step for the 25 kHz code, so a channel read and written back keeps its frequency.
double RadioChannelWidget_V2::frequencyStep() {
    const DeviceManager* m = DeviceManager::instance();
    if (LogicContext::radioHasChannelSpacing()) {
        return m->radioChannelSpace() == 1 ? 0.02 : 0.0125;
    }
    const double s = m->radioInfo().spacing * 0.001;
    return std::fabs(s - 0.02) <= 0.0001 ? 0.02 : 0.0125;
}

// The step comes from the radio's type, or from its spacing answer where it has that setting.
// A receiver that never said its radio's type has no step to count its table in.
bool RadioChannelWidget_V2::radioStepKnown() {
    return LogicContext::radioTypeReported() || LogicContext::radioHasChannelSpacing();
}

int RadioChannelWidget_V2::spacingCode() {
    return LogicContext::channelSpaceCode();
}

void RadioChannelWidget_V2::activate() {
    setupForRadio();
    applyLoginState();
    onGet();
}

void RadioChannelWidget_V2::setupForRadio() {
    const DeviceManager* m = DeviceManager::instance();
    const bool types = m->hasRadioChannelTypes();
    const bool transmit = LogicContext::radioCanTransmit();
    property_->setVisible(types);
    allRx_->setVisible(types);
    allTx_->setVisible(types && transmit);
    const Radio_Info info = m->radioInfo();
    // Before the receiver told its band the editors keep a sane one.
    const bool band =
        std::isfinite(info.lower) && std::isfinite(info.upper) && info.lower < info.upper;
    const double step =
        std::isfinite(info.spacing) && info.spacing > 0 ? info.spacing * 0.001 : frequencyStep();
    for (Row& row : rows_) {
        // A value the new range moves is no edit.
        const QSignalBlocker block(row.editor);
        row.editor->setRange(band ? info.lower : kDefaultLower, band ? info.upper : kDefaultUpper);
        row.editor->setSingleStep(step);
        row.rx->setVisible(types);
        row.tx->setVisible(types && transmit);
    }
}

void RadioChannelWidget_V2::applyLoginState() {
    // A table shown as counts cannot be written: no frequency typed can be made a count.
    const bool logged = PasswordStore::instance().isLoggedIn() && stepKnown();
    const bool transmit = LogicContext::radioCanTransmit();
    set_->setEnabled(logged && tableRead() && isEnabled());
    allRx_->setEnabled(logged);
    allTx_->setEnabled(logged && transmit);
    for (Row& row : rows_) {
        row.frequency.allowEdits(logged);
        row.receive.allowEdits(logged);
        row.transmit.allowEdits(logged && transmit);
    }
}

void RadioChannelWidget_V2::onGet() {
    DeviceManager* m = DeviceManager::instance();
    // The channels' step is the radio's: a receiver connected without its radio's type (no
    // modem version asked yet) is asked for it first, or a 20 kHz radio's table would be
    // read and written in 12.5 kHz counts.
    if (LogicContext::radioTypeReported() || m->radioInfo().wordC != 0) {
        readTable();
        return;
    }
    clearTable();
    // The type is taken from the device manager once the query has ended. Unanswered, the
    // table is still asked for and shown as the receiver's counts, which cannot be set: the
    // read that follows says what it gets, so this one stays silent. The read starts once the
    // time-out has been dealt with, which gives the editors back.
    ask(Query(kQueryMs)
            .clearShown()
            .resets(tableFields())
            .on(&DeviceObserver::radioInfo, [] {})
            .warn(TimeoutWarning::Never)
            .afterTimeOut([this](bool) { after(0, [this] { onRadioInfo(); }); })
            .whenAll([this] { onRadioInfo(); }),
        [m] { return m->queryRadioInfo(); });
}

void RadioChannelWidget_V2::onRadioInfo() {
    setupForRadio();
    // Read once the type is known, or not: the table is asked for either way.
    readTable();
}

void RadioChannelWidget_V2::readTable() {
    DeviceManager* m = DeviceManager::instance();
    const bool types = m->hasRadioChannelTypes();
    const bool step = LogicContext::radioHasChannelSpacing();
    clearTable();
    // The table is shown whole, once every answer is in; a read that ends without them all
    // shows nothing.
    Query query(kQueryMs);
    query.clearShown()
        .resets(tableFields())
        .on(&DeviceObserver::channelFreqs, [] {})
        .named(tr("Channel frequencies"));
    if (types) {
        query.on(&DeviceObserver::channelTypes, [] {}).named(tr("Channel uses"));
    }
    if (step) {
        query.on(&DeviceObserver::radioFreqStep, [] {}).named(tr("Channel spacing"));
    }
    query.whenAll([this, types] { showTable(types); });
    ask(std::move(query), [m, step, types] { return m->queryRadioChannelList(step, types); });
}

std::vector<FieldBase*> RadioChannelWidget_V2::tableFields() {
    std::vector<FieldBase*> all = fields();
    all.push_back(&readInStep_);
    return all;
}

void RadioChannelWidget_V2::clearTable() {
    const QSignalBlocker blockRx(allRx_);
    const QSignalBlocker blockTx(allTx_);
    allRx_->setChecked(false);
    allTx_->setChecked(false);
    note_->hide();
    for (Row& row : rows_) {
        const QSignalBlocker block(row.editor);
        row.editor->showText(QString());
        row.editor->setToolTip(QString());
        row.readCode.resetUnread(false);
        row.code->hide();
        for (QCheckBox* box : {row.rx, row.tx}) {
            const QSignalBlocker blockBox(box);
            box->setTristate(false);
            box->setChecked(false);
        }
    }
}

void RadioChannelWidget_V2::showTable(bool withTypes) {
    const DeviceManager* m = DeviceManager::instance();
    const std::vector<double> counts = m->channelFreqs();
    const bool inStep = radioStepKnown();
    if (inStep) {
        showFrequencies(counts);
    } else {
        showCounts(counts);
    }
    if (withTypes) {
        showChannelTypes(m->channelTypes());
    }
    readInStep_.setReported(inStep);
    note_->setVisible(!inStep);
    applyLoginState();
}

void RadioChannelWidget_V2::showCounts(const std::vector<double>& counts) {
    note_->setText(
        tr("Channel step not known: the radio did not say its type. The channels show the "
           "receiver's counts and cannot be set; press Back and open this page again to ask "
           "again."));
    const size_t n = std::min(counts.size(), rows_.size());
    for (size_t i = 0; i < n; ++i) {
        Row& row = rows_[i];
        // Left unread: a count is no frequency until the step is known.
        const QSignalBlocker block(row.editor);
        row.editor->showText(tr("Count %1").arg(QString::number(counts[i], 'f', 0)));
        row.editor->setToolTip(tr("The receiver's count of channel steps; the step is not known"));
    }
}

void RadioChannelWidget_V2::showFrequencies(const std::vector<double>& counts) {
    const double step = frequencyStep();
    const size_t n = std::min(counts.size(), rows_.size());
    for (size_t i = 0; i < n; ++i) {
        Row& row = rows_[i];
        const double mhz = counts[i] * step;
        const QSignalBlocker block(row.editor);
        row.frequency.setReported(mhz);
        if (row.frequency.readUnshowable()) {
            // Shown as read and marked; it goes back unchanged unless the user edits it.
            row.editor->showText(QString::number(mhz, 'f', 4));
            markKeptOutside(row.editor, tr("frequency"), tr("%1 MHz").arg(mhz, 0, 'f', 4),
                            tr("the radio's %1 to %2 MHz")
                                .arg(row.editor->minimum(), 0, 'f', 4)
                                .arg(row.editor->maximum(), 0, 'f', 4));
        } else {
            row.editor->showValue(mhz);
        }
    }
}

void RadioChannelWidget_V2::showChannelTypes(const std::vector<int>& codes) {
    const bool transmit = LogicContext::radioCanTransmit();
    bool allRx = true;
    bool allTx = true;
    const size_t n = std::min(codes.size(), rows_.size());
    for (size_t i = 0; i < n; ++i) {
        Row& row = rows_[i];
        const int code = codes[i];
        if (code < kRxTx || code > kNeither) {
            showUnlisted(row, code);
            allRx = false;
            allTx = allTx && !transmit;
            continue;
        }
        const bool rx = code == kRxTx || code == kRxOnly;
        const bool tx = code == kRxTx || code == kTxOnly;
        row.receive.setReported(rx);
        // Kept even where the box is hidden: a radio that cannot transmit gets it back as read.
        row.transmit.setReported(tx);
        allRx = allRx && rx;
        allTx = allTx && (!transmit || tx);
    }
    // A use not reported is not known: neither box says on or off.
    for (size_t i = n; i < rows_.size(); ++i) {
        for (QCheckBox* box : {rows_[i].rx, rows_[i].tx}) {
            const QSignalBlocker block(box);
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
        }
    }
    // An All box speaks for every channel: not while some use is not known.
    const bool whole = n == rows_.size();
    sayNotRead(whole ? QStringList()
                     : QStringList{tr("Use of channels %1 to %2").arg(n).arg(rows_.size() - 1)});
    setAllBox(allRx_, whole && allRx);
    setAllBox(allTx_, whole && allTx);
}

void RadioChannelWidget_V2::showUnlisted(Row& row, int code) {
    // Neither half can be told from a code no list carries: both boxes show it not known and
    // the code itself stands beside them, marked. It goes back as read.
    row.readCode.setReported(code);
    row.receive.resetUnread(false);
    row.transmit.resetUnread(false);
    for (QCheckBox* box : {row.rx, row.tx}) {
        const QSignalBlocker block(box);
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    }
    showReportedCode(row.code, code, tr("channel use"));
    row.code->show();
}

void RadioChannelWidget_V2::userChangedUse(int channel, bool rxBox, int state) {
    Row& row = rows_[static_cast<size_t>(channel)];
    QCheckBox* box = rxBox ? row.rx : row.tx;
    // A box the user set has two states again, whether clicked or set through its All box.
    box->setTristate(false);
    const bool takesOver = row.readCode.showsRead();
    if (takesOver) {
        // The user picks a listed use for this channel: the other half shows off, as it goes.
        QCheckBox* other = rxBox ? row.tx : row.rx;
        {
            const QSignalBlocker block(other);
            other->setTristate(false);
            other->setChecked(false);
        }
        (rxBox ? row.transmit : row.receive).setEdited(false);
    }
    (rxBox ? row.receive : row.transmit).setEdited(state == Qt::Checked);
    if (takesOver) {
        // The use is the user's now, "neither" too once both boxes are cleared; the code as
        // read stays beside the boxes as the way back to it.
        row.readCode.setEdited(typeCodeOf(row));
        offerReadCodeBack(row);
    }
}

void RadioChannelWidget_V2::offerReadCodeBack(Row& row) {
    const std::optional<int> read = row.readCode.asRead();
    if (!read) {
        return;
    }
    row.code->setAutoFillBackground(false);
    row.code->setText(QStringLiteral("<a href=\"read\">%1</a>").arg(reportedCodeText(*read)));
    row.code->setToolTip(reportedCodeBackTip(tr("channel use"), *read));
}

void RadioChannelWidget_V2::returnToReadCode(int channel) {
    Row& row = rows_[static_cast<size_t>(channel)];
    const std::optional<int> read = row.readCode.asRead();
    // Only a row the user took over, in a table the user may change.
    if (!read || row.readCode.showsRead() || !row.rx->isEnabled()) {
        return;
    }
    showUnlisted(row, *read);
    onRXStateChanged(Qt::Unchecked);
    onTXStateChanged(Qt::Unchecked);
}

int RadioChannelWidget_V2::typeCodeOf(const Row& row) const {
    const bool rx = row.receive.toWrite().value_or(false);
    const bool tx = row.transmit.toWrite().value_or(false);
    if (rx && tx) {
        return kRxTx;
    }
    if (rx) {
        return kRxOnly;
    }
    return tx ? kTxOnly : kNeither;
}

void RadioChannelWidget_V2::onSet() {
    if (!PasswordStore::instance().isLoggedIn() || !tableRead() || !stepKnown()) {
        return;
    }
    DeviceManager* m = DeviceManager::instance();
    const bool types = m->hasRadioChannelTypes();
    for (int ch = 0; ch < kChannels; ++ch) {
        // An editor still being typed in is put on the grid here, in view, before it is sent.
        snapEditor(ch);
    }
    // A channel's use is one code of two halves: a half the user changed goes out only with
    // the other half read, never with it guessed as off. On a radio that cannot transmit the
    // hidden transmit half counts as off.
    const auto useKnown = [this](const Row& row) {
        const bool rxKnown = row.receive.toWrite().has_value();
        const bool txKnown = row.transmit.toWrite().has_value();
        return (rxKnown && txKnown) ||
               (rxKnown != txKnown && !(rxKnown ? row.tx : row.rx)->isVisibleTo(this));
    };
    // Every row whose edited half stops the Set is named in the one refusal.
    QStringList halves;
    QString box;
    for (int ch = 0; types && ch < kChannels; ++ch) {
        const Row& row = rows_[static_cast<size_t>(ch)];
        const bool rxKnown = row.receive.toWrite().has_value();
        const bool txKnown = row.transmit.toWrite().has_value();
        if (rxKnown != txKnown && !useKnown(row) && row.frequency.toWrite() &&
            (rxKnown ? row.receive : row.transmit).userSet()) {
            box = rxKnown ? tr("TX") : tr("RX");
            halves << tr("Channel %1 %2").arg(ch).arg(box);
        }
    }
    if (halves.size() == 1) {
        showWarning(this, tr("Error"),
                    tr("%1 was not read from the receiver: nothing was sent. Tick or clear its "
                       "%2 box as well to write the channel's use.")
                        .arg(halves.first(), box));
        return;
    }
    if (!halves.isEmpty()) {
        showWarning(this, tr("Error"),
                    tr("%1 were not read from the receiver: nothing was sent. Tick or clear "
                       "the box named for each channel as well to write its use.")
                        .arg(halves.join(QStringLiteral(", "))));
        return;
    }
    std::vector<DeviceManager::RadioChannelWrite> writes;
    for (int ch = 0; ch < kChannels; ++ch) {
        const Row& row = rows_[static_cast<size_t>(ch)];
        const std::optional<double> mhz = row.frequency.toWrite();
        if (!mhz) {
            continue;
        }
        DeviceManager::RadioChannelWrite w;
        w.channel = ch;
        w.mhz = *mhz;
        // The use goes with its frequency where it is known whole, a code no list carries as
        // it was read; otherwise the receiver keeps the use it has.
        if (types && row.readCode.showsRead()) {
            w.type = static_cast<Rdo_Channel_Type>(*row.readCode.toWrite());
        } else if (types && useKnown(row)) {
            w.type = static_cast<Rdo_Channel_Type>(typeCodeOf(row));
        }
        writes.push_back(w);
    }
    // Not read back: the table rests for the set time.
    holdEditors(kSetMs);
    const auto space = static_cast<Channel_Space>(spacingCode());
    request([m, &writes, space] { return m->setRadioChannels(writes, space); });
}

void RadioChannelWidget_V2::onLogin() {
    LoginDialog dialog(this);
    execDialog(&dialog);
    applyLoginState();
}

void RadioChannelWidget_V2::onEditorChanged(int channel) {
    Row& row = rows_[static_cast<size_t>(channel)];
    // Typed over: no longer the value kept as read.
    row.editor->setToolTip(QString());
    row.editor->dropText();
}

void RadioChannelWidget_V2::setAllBox(QCheckBox* all, bool checked) {
    const QSignalBlocker block(all);
    all->setChecked(checked);
}

// A box showing a use not known is no tick.
void RadioChannelWidget_V2::onRXStateChanged(int) {
    bool all = true;
    for (const Row& row : rows_) {
        all = all && row.rx->checkState() == Qt::Checked;
    }
    setAllBox(allRx_, all);
}

void RadioChannelWidget_V2::onTXStateChanged(int) {
    bool all = true;
    for (const Row& row : rows_) {
        all = all && row.tx->checkState() == Qt::Checked;
    }
    setAllBox(allTx_, all);
}

void RadioChannelWidget_V2::onSelectAllRX(int state) {
    for (Row& row : rows_) {
        row.rx->setChecked(state == Qt::Checked);
    }
}

void RadioChannelWidget_V2::onSelectAllTX(int state) {
    for (Row& row : rows_) {
        row.tx->setChecked(state == Qt::Checked);
    }
}

bool RadioChannelWidget_V2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Leave || event->type() == QEvent::FocusOut) {
        for (int ch = 0; ch < kChannels; ++ch) {
            if (watched == rows_[static_cast<size_t>(ch)].editor) {
                snapEditor(ch);
                break;
            }
        }
    }
    return Widget::eventFilter(watched, event);
}

void RadioChannelWidget_V2::snapEditor(int channel) {
    Row& row = rows_[static_cast<size_t>(channel)];
    // Only what the user typed is moved onto the grid; a value as read stays as read.
    row.editor->interpretText();
    if (!row.frequency.userSet()) {
        return;
    }
    double lower = 0, upper = 0, rangeStep = 0;
    DeviceManager::instance()->radioFreqRange(lower, upper, rangeStep);
    const double step = frequencyStep();
    const double value = row.editor->value();
    if (LogicContext::isOffGrid(value, lower, step)) {
        const double snapped = LogicContext::snapToGrid(value, lower, upper, step);
        if (snapped != -1.0) {
            row.editor->setValue(snapped);
        }
    }
}

void RadioChannelWidget_V2::editorRules(bool enabled) {
    // The whole table with its headers and All boxes rests while a read is out.
    setEnabled(enabled);
    if (login_) {
        login_->setEnabled(enabled);
    }
    set_->setEnabled(enabled && PasswordStore::instance().isLoggedIn() && tableRead() &&
                     stepKnown());
}

void RadioChannelWidget_V2::deactivate() {
    stopWaiting();
    setEditorsEnabled(true);
}

}  // namespace Varnok
