/*
 * Drives the static-recording page for old-protocol receivers. The constructor fills the fixed
 * combo boxes, loads the antenna list into antennaCodes_ and binds each Field to its editor. On
 * each visit, activate() refills the sample intervals, listens for device and point records, and
 * keeps a single status poll that outlives the visit. onDeviceInfo and onStaticPointInfo set as
 * reported each field the user has not edited during the query. setInfo checks the fields and
 * sends either the recording settings alone or those together with the point's antenna parameters.
 * recording_ decides which of Start and Stop editorRules offers.
 */
#include "static.h"

#include <QAction>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <initializer_list>
#include <vector>

#include "antenna_type_config.h"
#include "device_manager.h"
#include "device_observer.h"
#include "prompts.h"
#include "record_view.h"
#include "static_point_settings.h"
#include "ui_static.h"

namespace Varnok {

namespace {

// One combo-box entry: a label marked for translation in the "Static" context, and the receiver's
// code, which is stored as the item's data.
struct Item {
    const char* text;
    int value;
};

// Data-log modes in display order; a Set sends the item's value, not its index.
const Item kModes[] = {
    {QT_TRANSLATE_NOOP("Static", "Manual"), 0},
    {QT_TRANSLATE_NOOP("Static", "Auto"), 1},
    {QT_TRANSLATE_NOOP("Static", "Disable"), 2},
};

// A week is 128 on the receiver's side.
const Item kSessions[] = {
    {QT_TRANSLATE_NOOP("Static", "Manual"), 0},   {QT_TRANSLATE_NOOP("Static", "1 hour"), 1},
    {QT_TRANSLATE_NOOP("Static", "2 hour"), 2},   {QT_TRANSLATE_NOOP("Static", "3 hour"), 3},
    {QT_TRANSLATE_NOOP("Static", "6 hour"), 6},   {QT_TRANSLATE_NOOP("Static", "12 hour"), 12},
    {QT_TRANSLATE_NOOP("Static", "1 day"), 24},   {QT_TRANSLATE_NOOP("Static", "2 day"), 48},
    {QT_TRANSLATE_NOOP("Static", "1 week"), 128},
};

// The display order differs from the code order, so the item data carries the code: Vertical sends
// 3 and Phase Center sends 2.
const Item kSurveyTo[] = {
    {QT_TRANSLATE_NOOP("Static", "Vertical"), 3},
    {QT_TRANSLATE_NOOP("Static", "Slant"), 4},
    {QT_TRANSLATE_NOOP("Static", "Phase Center"), 2},
};

// Replaces a box's items with the table's entries and translates each label now, in the same
// context it was marked with.
template <std::size_t N>
void fill(QComboBox* box, const Item (&items)[N]) {
    box->clear();
    for (const Item& i : items) {
        box->addItem(QCoreApplication::translate("Static", i.text), i.value);
    }
}

}  // namespace

// setupUi must build the editors before the actions, connections and binders below refer to them.
Static::Static(QWidget* parent) : Widget(parent), ui_(std::make_unique<Ui::StaticMode>()) {
    ui_->setupUi(this);
    get_ = createAction(tr("Get"), this);
    set_ = createAction(tr("Set"), this);
    start_ = createAction(tr("Start"), this);
    stop_ = createAction(tr("Stop"), this);
    connect(get_, &QAction::triggered, this, &Static::sendCommand);
    connect(set_, &QAction::triggered, this, &Static::setInfo);
    connect(start_, &QAction::triggered, this, &Static::onBegin);
    connect(stop_, &QAction::triggered, this, &Static::onEnd);

    // Queued, so onFileRecordStatus runs later from this widget's event loop rather than inside
    // the observer's emission.
    connect(DeviceObserver::instance(), &DeviceObserver::fileRecordStatus, this,
            &Static::onFileRecordStatus, Qt::QueuedConnection);
    connect(ui_->checkBox_advance, &QCheckBox::stateChanged, this, &Static::onCheckBoxAdvance);
    connect(ui_->pbLoader, &QPushButton::clicked, this, &Static::on_pbLoader_clicked);
    connect(ui_->comboBox_record_method, &QComboBox::currentIndexChanged, this,
            &Static::on_comboBox_record_method_currentIndexChanged);
    connect(ui_->comboBox_record_period, &QComboBox::currentIndexChanged, this,
            &Static::on_comboBox_record_period_currentIndexChanged);
    connect(ui_->comboBox_sample_gap, &QComboBox::currentIndexChanged, this,
            &Static::on_comboBox_sample_gap_currentIndexChanged);
    connect(ui_->lineEdit_Point, &QLineEdit::textChanged, this,
            &Static::on_lineEdit_Point_textChanged);
    connect(ui_->comboBox_antenna_type, &QComboBox::currentIndexChanged, this,
            &Static::on_comboBox_antenna_type_currentIndexChanged);
    connect(ui_->comboBox_survey_to, &QComboBox::currentIndexChanged, this,
            &Static::on_comboBox_survey_to_currentIndexChanged);
    connect(ui_->lineEdit_antenna_height, &QLineEdit::textChanged, this,
            &Static::on_lineEdit_antenna_height_textChanged);
    connect(ui_->leMask, &QLineEdit::textChanged, this, &Static::on_leMask_textChanged);

    // The memory size is display-only; onDeviceInfo overwrites it from the device record.
    ui_->lineEdit_memory->setReadOnly(true);
    ui_->lineEdit_memory->setEnabled(false);

    fill(ui_->comboBox_record_method, kModes);
    fill(ui_->comboBox_record_period, kSessions);
    fill(ui_->comboBox_survey_to, kSurveyTo);

    // Names and type numbers come as two parallel lists and are paired up to the shorter one.
    // antennaCodes_ maps each type's code name back to its number, so a reported code can find its
    // item.
    QStringList names;
    QList<int> types;
    AntennaTypeConfig().load(names, types);
    antennaCodes_.clear();
    for (int i = 0; i < names.size() && i < types.size(); ++i) {
        ui_->comboBox_antenna_type->addItem(names.at(i), types.at(i));
        antennaCodes_.insert(AntennaTypeConfig::antennaCode(types.at(i)), types.at(i));
    }
    // Ties each Field to the widget that shows and edits it. The sample-gap box is still empty
    // here and is refilled on each visit.
    FieldBinder(this)
        .bind(mode_, ui_->comboBox_record_method)
        .bind(session_, ui_->comboBox_record_period)
        .bind(interval_, ui_->comboBox_sample_gap)
        .bind(mask_, ui_->leMask)
        .bind(name_, ui_->lineEdit_Point)
        .bind(antenna_, ui_->comboBox_antenna_type)
        .bind(height_, ui_->lineEdit_antenna_height)
        .bind(surveyTo_, ui_->comboBox_survey_to);
    switchFieldEditors();
    // The validator's {0,32} repeats the name limit; this assert fails the build if the settings'
    // limit changes without it.
    static_assert(StaticPointSettings::kMaxName == 32, "the name field's length");
    // Allows only printable ASCII and the printable upper Latin-1 range, because setInfo sends the
    // name as Latin-1 bytes.
    ui_->lineEdit_Point->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x{0020}-\\x{007E}\\x{00A0}-\\x{00FF}]{0,32}")),
        ui_->lineEdit_Point));
    // Four decimals: a height the receiver reports beyond them is shown rounded and marked.
    auto* height = new QDoubleValidator(-1000.0, 1000.0, 4, ui_->lineEdit_antenna_height);
    // Standard notation and the C locale match the QLocale::c() parse in onStaticPointInfo, where
    // a comma decimal or an exponent would not compare.
    height->setNotation(QDoubleValidator::StandardNotation);
    height->setLocale(QLocale::c());
    ui_->lineEdit_antenna_height->setValidator(height);
    // The point rows start unchecked and locked; onCheckBoxAdvance unlocks them.
    ui_->checkBox_advance->setChecked(false);
    allowAntennaRows(false);
    // No page lists the receiver's files yet.
    ui_->pbLoader->setEnabled(false);
}

Static::~Static() = default;

// Codes 0 to 4 index the table, and 255 is also shown as 64MB; any other code, negative ones
// included, gives an empty string. Example: code 2 gives "8GB".
QString Static::memoryText(int code) {
    static const char* const kTexts[] = {"64MB", "4GB", "8GB", "16GB", "32GB"};
    if (code == 255) {
        return QStringLiteral("64MB");
    }
    if (code >= 0 && code < 5) {
        return QString::fromLatin1(kTexts[code]);
    }
    return QString();
}

// Decides whether a Get also asks for the point and whether a Set sends it.
bool Static::antennaParameters() const {
    // A box another receiver left checked counts only where the rows are shown.
    return ui_->checkBox_advance->isChecked() && ui_->checkBox_advance->isVisibleTo(this);
}

// Shows or hides the checkbox and every point row together; activate calls this on each visit with
// what the device manager says the receiver can configure.
void Static::setAntennaRowsVisible(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui_->checkBox_advance, ui_->label_point_name, ui_->lineEdit_Point,
             ui_->label_antenna_type, ui_->comboBox_antenna_type, ui_->label_antenna_hight,
             ui_->lineEdit_antenna_height, ui_->label_2, ui_->label_survey_to,
             ui_->comboBox_survey_to}) {
        w->setVisible(on);
    }
}

// Locks or unlocks only the four point fields; the recording fields are unaffected by the
// checkbox.
void Static::allowAntennaRows(bool on) {
    for (FieldBase* f :
         std::initializer_list<FieldBase*>{&name_, &antenna_, &height_, &surveyTo_}) {
        f->allowEdits(on);
    }
}

// The status starts as Asked on every visit, so a value from a previous visit is never trusted.
void Static::activate() {
    recording_ = Recording::Asked;
    showStatus();
    // If no status answer has arrived after kQueryMs, the status becomes Unknown and the editor
    // rules are applied again. Editors are enabled only if no query is running and Set was already
    // enabled.
    after(kQueryMs, [this] {
        if (recording_ == Recording::Asked) {
            recording_ = Recording::Unknown;
            showStatus();
            setEditorsEnabled(!isQuerying() && set_->isEnabled());
        }
    });
    DeviceManager* dm = DeviceManager::instance();

    QStringList names;
    QList<int> values;
    // The sample intervals depend on the receiver, so the box is refilled on each visit. Signals
    // are blocked so the refill does not reach markInput as a user edit.
    dm->staticRateNames(names, values);
    {
        const QSignalBlocker block(ui_->comboBox_sample_gap);
        ui_->comboBox_sample_gap->clear();
        for (int i = 0; i < names.size() && i < values.size(); ++i) {
            ui_->comboBox_sample_gap->addItem(
                QCoreApplication::translate("Static", names.at(i).toUtf8().constData()),
                values.at(i));
        }
    }

    // Receivers whose point cannot be configured never show the antenna rows, so
    // antennaParameters() is false for them.
    setAntennaRowsVisible(dm->isStaticRecordingConfigurable());
    ui_->pbLoader->setVisible(dm->isStaticFileDownloadable());

    // Listens for the whole visit; the cached record shows at once. No settings query.
    ask(Query()
            .untilTimeOut()
            .onCached(&DeviceObserver::deviceInfo, [this] { onDeviceInfo(); })
            .on(&DeviceObserver::staticPointInfo, [this] { onStaticPointInfo(); }),
        [] {});
    // Listening to cached records does not block the editors, unlike the timed query in
    // sendCommand.
    setEditorsEnabled(true);

    // One status poll, whatever the number of visits; it keeps polling while hidden.
    stopTicking(statusPoll_);
    // Each tick hands the status request's result to tellPoll.
    statusPoll_ = every(
        kStatusMs, [this] { tellPoll(DeviceManager::instance()->queryStaticStatus()); },
        Lasting::PastLeave);
}

// Ends any wait and leaves the editors enabled, so a page left in the middle of a query comes back
// usable; the status poll keeps running.
void Static::deactivate() {
    stopWaiting();
    setEditorsEnabled(true);
}

// Resets each read field as unread and drops the items added for read codes, so a fresh answer
// replaces them instead of adding to them.
void Static::clearFields() {
    // The mask and the memory keep their text.
    for (FieldBase* f : std::initializer_list<FieldBase*>{&mode_, &session_, &interval_, &name_,
                                                          &antenna_, &height_, &surveyTo_}) {
        f->resetUnread(true);
    }
    dropReadItems(ui_->comboBox_antenna_type);
    dropReadItems(ui_->comboBox_record_method);
    dropReadItems(ui_->comboBox_record_period);
    dropReadItems(ui_->comboBox_sample_gap);
}

// The point decision is taken once and captured, so the listeners and the request agree even if
// the checkbox changes meanwhile.
void Static::sendCommand() {
    const bool point = antennaParameters();
    Query query(kQueryMs);
    query.on(&DeviceObserver::deviceInfo, [this] { onDeviceInfo(); });
    if (point) {
        query.on(&DeviceObserver::staticPointInfo, [this] { onStaticPointInfo(); });
    }
    // The fields are cleared after the listeners are set up but before the request goes out.
    clearFields();
    // The settings query goes first. The point is asked for only if that query was accepted and
    // the box was checked; otherwise the settings result is the whole request's result.
    ask(std::move(query), [point] {
        DeviceManager* dm = DeviceManager::instance();
        const RequestResult r = dm->queryFileRecordSettings();
        if (r != RequestResult::Accepted || !point) {
            return r;
        }
        return dm->queryStaticPoint();
    });
}

// Fills the recording fields from the cached device record, reading each byte at its DeviceRecord
// offset.
void Static::onDeviceInfo() {
    const DEVICE_STR& d = *DeviceManager::instance()->deviceInfo();
    using R = DeviceRecord;
    // The page listens for the whole visit: what the user set since it began stays.
    const auto take = [this](Field<int>& f, int value) {
        if (!editedInQuery(f)) {
            f.setReported(value);
        }
    };
    // A code no item carries is shown by its code, marked, and goes back as read until the
    // user picks another.
    showCode(mode_, ui_->comboBox_record_method, R::byteAt(d, R::DataLogMode), tr("data log"));
    showCode(session_, ui_->comboBox_record_period, R::byteAt(d, R::SessionLength),
             tr("data log session"));
    showCode(interval_, ui_->comboBox_sample_gap, R::byteAt(d, R::SampleInterval),
             tr("sample interval"));
    // Memory is always overwritten, since the user never edits it.
    ui_->lineEdit_memory->setText(memoryText(R::byteAt(d, R::MemoryCode)));
    // Only the mask goes through take; the three combo fields go through showCode, which also
    // handles codes that no item carries.
    take(mask_, R::byteAt(d, R::RecordElevMask));
}

// Sets each point field as reported unless the user edited it while the page was listening.
void Static::onStaticPointInfo() {
    const StaticPointSettings point = DeviceManager::instance()->staticPointSettings();
    // What the user set since the page began listening stays.
    if (!editedInQuery(name_)) {
        // Reads the name as Latin-1 and passes along the stored byte count.
        name_.setReported(
            QString::fromLatin1(point.name.data(), static_cast<int>(point.name.size())),
            static_cast<int>(point.name.size()));
    }
    if (!editedInQuery(surveyTo_)) {
        surveyTo_.setReported(point.heightReference);
    }
    if (!editedInQuery(antenna_)) {
        showReportedAntenna(point);
    }
    // Returning early keeps the user's typed height and skips the rounding check below.
    if (editedInQuery(height_)) {
        return;
    }
    height_.setReported(double(point.height));
    // A height the validator cannot take as shown (a tiny or huge float) is shown in fixed
    // notation; what is shown but not the value read is kept as read: Set sends the value read
    // until the user types another.
    QLineEdit* shown = ui_->lineEdit_antenna_height;
    QString text = shown->text();
    int at = 0;
    // Example: a reported 1.23456789 has more decimals than the validator allows, so it is
    // rewritten as "1.2346" with signals blocked, which keeps the rewrite from counting as an
    // edit.
    if (shown->validator()->validate(text, at) != QValidator::Acceptable) {
        const QSignalBlocker block(shown);
        shown->setText(QString::number(double(point.height), 'f', 4));
    }
    // Compared as floats: "1.2346" differs from 1.23456789f, so the field is marked and shows the
    // read value to nine significant digits. A height such as 1.5 is not marked.
    if (QLocale::c().toFloat(shown->text()) != point.height) {
        markKeptRounded(shown, tr("antenna height"),
                        tr("%1 m").arg(QString::number(double(point.height), 'g', 9)));
    }
}

// Looks up the reported code name first, then the code name of the reported type number; the first
// one found in antennaCodes_ selects its item.
void Static::showReportedAntenna(const StaticPointSettings& point) {
    QComboBox* box = ui_->comboBox_antenna_type;
    // Removes any item added for an earlier unlisted antenna before choosing.
    dropReadItems(box);
    const QString code =
        QString::fromLatin1(point.antennaCode.data(), static_cast<int>(point.antennaCode.size()));
    const QString byType = AntennaTypeConfig::antennaCode(point.antennaType);
    if (!code.isEmpty() && antennaCodes_.contains(code)) {
        antenna_.setReported(antennaCodes_.value(code));
    } else if (!byType.isEmpty() && antennaCodes_.contains(byType)) {
        antenna_.setReported(antennaCodes_.value(byType));
    } else {
        // An antenna no item carries: shown as reported (by its code name where it has one)
        // and marked; the point goes back as read until the user picks another.
        showReportedCode(antenna_, box, point.antennaType, tr("antenna"), code);
    }
}

// Walks only the fields in view. Out-of-range refusals are skipped here because setInfo reports
// the mask's range itself.
QStringList Static::markMissing() {
    QStringList lines;
    for (const FieldBase* f : fieldsInView()) {
        // A mask beyond 90 has its own message; any other refusal counts as missing.
        const std::optional<Refusal> r = f->refusal();
        if (r && r->kind != Refusal::OutOfRange) {
            f->mark(true);
            lines << r->named;
        }
    }
    return lines;
}

// Reads the four recording fields and collects every missing one. Nothing is sent unless all four
// are present and the mask lies in 0 to 90.
void Static::setInfo() {
    setFocus();
    const std::optional<int> mode = mode_.toWrite();
    const std::optional<int> session = session_.toWrite();
    const std::optional<int> interval = interval_.toWrite();
    const std::optional<int> mask = mask_.toWrite();
    QStringList missing = markMissing();
    // The validator lets "95" stand while typing; the receiver takes 0 to 90. The page's line
    // names the field and its range already.
    const QString maskLine = tr("Elevation Mask should be between 0 and 90 degrees.");
    // Example: a typed mask of 95 sets maskOutside. With nothing else missing, only the range line
    // is shown, as OutOfRange; with another field missing, the line is added to the missing list.
    const bool maskOutside = mask && (*mask < 0 || *mask > 90);
    if (maskOutside) {
        mask_.mark(true);
    }
    if (!missing.isEmpty() || !mode || !session || !interval || !mask) {
        // Named with the rest: one Set, one message.
        if (maskOutside) {
            missing << maskLine;
        }
        tellMissing(missing);
        return;
    }
    if (maskOutside) {
        tellNamed(Refusal::OutOfRange, maskLine);
        return;
    }
    // Each code goes out as one byte; the mask needs no masking because it has already been
    // checked to lie in 0 to 90.
    const unsigned m = static_cast<unsigned>(*mode) & 0xFF;
    const unsigned s = static_cast<unsigned>(*session) & 0xFF;
    const unsigned i = static_cast<unsigned>(*interval) & 0xFF;
    const unsigned k = static_cast<unsigned>(*mask);
    DeviceManager* dm = DeviceManager::instance();
    // The editors are held for kSetMs while the Set is pending.
    holdEditors(kSetMs);
    // Without the checkbox checked and shown, only the recording settings are sent.
    if (!antennaParameters()) {
        request([&] { return dm->setFileRecordSettings(m, s, i, k, false); });
        return;
    }
    // The point as read, with the user's edits laid over it: an antenna code the list lacks
    // goes back as the receiver reported it until the user picks an item of the list.
    StaticPointSettings point = dm->staticPointSettings();
    // Missing values fall back to an empty name, a height of 0 and a reference of 0.
    const QByteArray name = name_.toWrite().value_or(QString()).toLatin1();
    point.name.assign(name.constData(), static_cast<std::size_t>(name.size()));
    point.height = static_cast<float>(height_.toWrite().value_or(0.0));
    point.heightReference = surveyTo_.toWrite().value_or(0);
    // The antenna changes only when the user edited it and the box no longer shows the item for
    // the reported code; otherwise the reported type and code go back unchanged.
    const std::optional<int> antenna = antenna_.edited();
    if (antenna && !showsReadItem(ui_->comboBox_antenna_type)) {
        point.antennaType = *antenna;
        point.antennaCode = antennaCodes_.key(point.antennaType).toLatin1().toStdString();
    }
    // The recording settings and the point go out in one call.
    request([&] { return dm->setStaticSettings(m, s, i, k, point); });
}

void Static::onSetTimeout() {
    setWaitCursor(false);
    setEditorsEnabled(true);
}

// Asks for confirmation first, and nothing changes if the request is refused. With a known status,
// onFileRecordStatus sets the buttons; with Asked or Unknown, they are flipped here at once.
void Static::onBegin() {
    const auto answer = Prompts::instance()->message(this, Prompts::Question, tr("Begin Collect"),
                                                     tr("Begin collecting static data?"),
                                                     QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        return;
    }
    if (!request([] { return DeviceManager::instance()->switchStaticRecord(true); })) {
        return;
    }
    if (!statusKnown()) {
        start_->setEnabled(false);
        stop_->setEnabled(true);
    }
}

// Works the same way as onBegin but switches recording off, with the buttons flipped the other
// way.
void Static::onEnd() {
    const auto answer = Prompts::instance()->message(
        this, Prompts::Question, tr("End Collect"), tr("Sure to end collecting\nthe static data ?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        return;
    }
    if (!request([] { return DeviceManager::instance()->switchStaticRecord(false); })) {
        return;
    }
    if (!statusKnown()) {
        stop_->setEnabled(false);
        start_->setEnabled(true);
    }
}

void Static::showStatus() {
    ui_->lblStatus->setText(recording_ == Recording::On    ? tr("Status: ON")
                            : recording_ == Recording::Off ? tr("Status: OFF")
                                                           : tr("Status: unknown"));
}

// Any nonzero status counts as recording, and it moves recording_ out of Asked or Unknown.
void Static::onFileRecordStatus() {
    const bool on = DeviceManager::instance()->staticStatus() != 0;
    recording_ = on ? Recording::On : Recording::Off;
    showStatus();
    start_->setEnabled(!on);
    stop_->setEnabled(on);
}

// Runs whenever the editors are enabled or disabled, and the file loader stays disabled in every
// case. Without a status query, Start and Stop follow on; otherwise only the button matching a
// known status is offered.
void Static::editorRules(bool on) {
    ui_->checkBox_advance->setEnabled(on);
    ui_->pbLoader->setEnabled(false);
    set_->setEnabled(on);
    get_->setEnabled(on);
    if (!DeviceManager::instance()->hasStaticStatusQuery()) {
        start_->setEnabled(on);
        stop_->setEnabled(on);
    } else if (recording_ == Recording::Unknown) {
        // No answer in the wait: either may be needed, and each asks first.
        start_->setEnabled(on);
        stop_->setEnabled(on);
    } else {
        start_->setEnabled(on && recording_ == Recording::Off);
        stop_->setEnabled(on && recording_ == Recording::On);
    }
}

void Static::onCheckBoxAdvance(int state) {
    allowAntennaRows(state != 0);
}

// Status 4 clears the read fields; every other status is ignored.
void Static::onWorkingStatus(int status) {
    if (status == 4) {
        clearFields();
    }
}

// Each change handler passes its editor to markInput; the refill in activate blocks signals so it
// does not reach these handlers.
void Static::on_comboBox_record_method_currentIndexChanged() {
    markInput(0, ui_->comboBox_record_method);
}
void Static::on_comboBox_record_period_currentIndexChanged() {
    markInput(0, ui_->comboBox_record_period);
}
void Static::on_comboBox_sample_gap_currentIndexChanged() {
    markInput(0, ui_->comboBox_sample_gap);
}
void Static::on_lineEdit_Point_textChanged() {
    markInput(0, ui_->lineEdit_Point);
}
void Static::on_comboBox_antenna_type_currentIndexChanged() {
    markInput(0, ui_->comboBox_antenna_type);
}
void Static::on_comboBox_survey_to_currentIndexChanged() {
    markInput(0, ui_->comboBox_survey_to);
}
void Static::on_lineEdit_antenna_height_textChanged() {
    markInput(0, ui_->lineEdit_antenna_height);
}
void Static::on_leMask_textChanged() {
    markInput(0, ui_->leMask);
}

// Emits the name of the file-list page for whatever handles the command signal.
void Static::on_pbLoader_clicked() {
    emit command(QStringLiteral("StaticFileList"));
}

}  // namespace Varnok
