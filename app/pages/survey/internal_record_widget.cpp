#include "internal_record_widget.h"

#include <QAction>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <optional>

#include "device_manager.h"
#include "device_observer.h"
#include "prompts.h"
#include "record_view.h"
#include "ui_internal_record_widget.h"

namespace Varnok {

namespace {

struct Interval {
    const char* text;
    int code;
};

const Interval kIntervals[] = {
    {QT_TRANSLATE_NOOP("InternalRecordWidget", "2 Hz"), 8},
    {QT_TRANSLATE_NOOP("InternalRecordWidget", "1 Hz"), 9},
    {QT_TRANSLATE_NOOP("InternalRecordWidget", "2 s"), 10},
    {QT_TRANSLATE_NOOP("InternalRecordWidget", "5 s"), 11},
    {QT_TRANSLATE_NOOP("InternalRecordWidget", "10 s"), 12},
    {QT_TRANSLATE_NOOP("InternalRecordWidget", "15 s"), 13},
    {QT_TRANSLATE_NOOP("InternalRecordWidget", "30 s"), 14},
    {QT_TRANSLATE_NOOP("InternalRecordWidget", "60 s"), 15},
};

constexpr double kMinSession = 10.0;
constexpr double kMaxSession = 1440.0;

}  // namespace

InternalRecordWidget::InternalRecordWidget(QWidget* parent)
    : Widget(parent), ui_(std::make_unique<Ui::InternalRecordWidgetClass>()) {
    ui_->setupUi(this);
    get_ = createAction(tr("Get"), this);
    set_ = createAction(tr("Set"), this);
    start_ = createAction(tr("Start"), this);
    stop_ = createAction(tr("Stop"), this);
    connect(get_, &QAction::triggered, this, &InternalRecordWidget::onQueryInfo);
    connect(set_, &QAction::triggered, this, &InternalRecordWidget::onSetInfo);
    connect(start_, &QAction::triggered, this, &InternalRecordWidget::onStartSample);
    connect(stop_, &QAction::triggered, this, &InternalRecordWidget::onStopSample);
    // Status answers come from the polls as well as from a query.
    connect(DeviceObserver::instance(), &DeviceObserver::fileRecordStatus, this,
            &InternalRecordWidget::onFileRecordStatus, Qt::QueuedConnection);
    for (const Interval& i : kIntervals) {
        ui_->cbInterval->addItem(tr(i.text), i.code);
    }
    FieldBinder(this)
        .bind(session_, ui_->leDataLogSession)
        .bind(interval_, ui_->cbInterval)
        .bind(mask_, ui_->leMask)
        .bind(autoOpen_, ui_->cbAuto);
    addField(&record_);
    switchFieldEditors();
    notReadLine();
    // The page's own ranges: a value outside them is refused with the page's own text.
    ui_->leMask->setValidator(new QIntValidator(0, 90, ui_->leMask));
    auto* session = new QDoubleValidator(kMinSession, kMaxSession, 2, ui_->leDataLogSession);
    session->setNotation(QDoubleValidator::StandardNotation);
    session->setLocale(QLocale::c());
    ui_->leDataLogSession->setValidator(session);
    connect(ui_->leDataLogSession, &QLineEdit::textChanged, this,
            &InternalRecordWidget::on_leDataLogSession_textChanged);
    connect(ui_->cbInterval, &QComboBox::currentIndexChanged, this,
            &InternalRecordWidget::on_cbInterval_currentIndexChanged);
    connect(ui_->leMask, &QLineEdit::textChanged, this,
            &InternalRecordWidget::on_leMask_textChanged);
}

InternalRecordWidget::~InternalRecordWidget() = default;

QString InternalRecordWidget::statusText(int status) {
    switch (status) {
        case 1:
            return tr("Running...");
        case 2:
            return tr("OFF");
        case 3:
            return tr("Error");
        default:
            return QString();
    }
}

void InternalRecordWidget::activate() {
    onQueryInfo();
    stopTicking(statusPoll_);
    statusPoll_ = every(
        kStatusMs, [this] { tellPoll(DeviceManager::instance()->sendFileRecordStatusQuery()); });
}

void InternalRecordWidget::deactivate() {
    stopTicking(statusPoll_);
    stopWaiting();
    setEditorsEnabled(true);
}

void InternalRecordWidget::onQueryInfo() {
    ui_->lblStatus->clear();
    // A code the last read reported is no item of this read's: gone until its answer offers it.
    dropReadItems(ui_->cbInterval);
    // The status answer stays joined from construction; here it only counts for the query.
    ask(Query(kQueryMs)
            .clearShown()
            .on(&DeviceObserver::fileRecordStatus, [] {})
            .named(tr("Status"))
            .into(&DeviceObserver::fileRecordAutoOpen, autoOpen_)
            .named(autoOpen_.meta().label)
            .on(&DeviceObserver::fileRecordParam, [this] { onFileRecordParam(); })
            .named(record_.meta().label)
            .into(&DeviceObserver::elevMaskValue, mask_)
            .named(mask_.meta().label),
        [] { return DeviceManager::instance()->queryFileRecordSettings(); });
    if (isQuerying()) {
        // Now that the wait runs, a recording receiver's page holds Back too.
        setEditorsEnabled(false);
    }
}

void InternalRecordWidget::onFileRecordStatus() {
    recordingStatus_ = DeviceManager::instance()->fileRecordStatus();
    // A recording receiver takes no settings: the editors stay off until it stops.
    for (FieldBase* f :
         std::initializer_list<FieldBase*>{&session_, &interval_, &mask_, &autoOpen_}) {
        f->allowEdits(recordingStatus_ != 1);
    }
    ui_->lblStatus->setText(tr("Status: %1").arg(statusText(recordingStatus_)));
    if (!isQuerying() && !isSetting()) {
        // The actions follow the recording state after every poll.
        setEditorsEnabled(true);
    }
}

void InternalRecordWidget::onFileRecordParam() {
    const QX_FILE_RECORD_CONFIG_STRUCT param = DeviceManager::instance()->fileRecordParam();
    record_.setReported(
        QByteArray(reinterpret_cast<const char*>(&param), static_cast<int>(sizeof param)));
    session_.setReported(double(FileRecordConfig::sessionMinutes(param)));
    // A code no item carries is shown by its code and goes back as read.
    showReportedCode(interval_, ui_->cbInterval, int(FileRecordConfig::intervalCode(param)));
}

void InternalRecordWidget::onSetInfo() {
    setFocus();
    // The write sends the receiver's whole parameter record back: it must have been read, or
    // zeros would go out for what no editor shows.
    if (!record_.toWrite()) {
        const QString line =
            tr("Recording parameters were not read from the receiver: press Get and try again.");
        tellRefusal(Refusal{Refusal::Unread, line, line});
        return;
    }
    const std::optional<double> minutes = session_.toWrite();
    const std::optional<int> interval = interval_.toWrite();
    const std::optional<int> mask = mask_.toWrite();
    const std::optional<bool> autoOpen = autoOpen_.toWrite();
    // A value neither read nor typed, and an interval code no item carries, are missing, each
    // marked and named.
    QStringList missing;
    const auto check = [&missing](const FieldBase& f, bool hasValue) {
        const std::optional<Refusal> r = f.refusal();
        if (!hasValue || (r && r->kind == Refusal::Unshowable)) {
            f.mark(true);
            missing << (r ? r->named : f.because(Refusal::Empty).named);
        }
    };
    check(session_, minutes.has_value());
    check(interval_, interval.has_value());
    check(mask_, mask.has_value());
    check(autoOpen_, autoOpen.has_value());
    if (!missing.isEmpty()) {
        tellMissing(missing);
        return;
    }
    const auto outOfRange = [this](const FieldBase& f, const QString& text) {
        f.mark(true);
        // The page's line names the field and its range already.
        tellNamed(Refusal::OutOfRange, text);
    };
    if (*minutes > kMaxSession || *minutes < kMinSession) {
        outOfRange(session_, tr("Data log session should be between 10 and 1440 minutes."));
        return;
    }
    if (*mask < 0 || *mask > 90) {
        outOfRange(mask_, tr("Elevation Mask should be between 0 and 90 degrees."));
        return;
    }
    // Whole minutes, as the receiver keeps them: 10.5 goes out as 11, never as 0.
    const unsigned session = static_cast<unsigned>(std::lround(*minutes));
    const unsigned code = static_cast<unsigned>(*interval) & 0xFF;
    const unsigned elevation = static_cast<unsigned>(*mask);
    if (!request([&] {
            return DeviceManager::instance()->setFileRecordSettings(0, session, code, elevation,
                                                                    *autoOpen);
        })) {
        return;
    }
    confirmSet(tr("recording settings"), kSetMs);
}

void InternalRecordWidget::onStartSample() {
    setFocus();
    if (Prompts::instance()->message(this, Prompts::Question, tr("Collect"),
                                     tr("Start collecting ?"),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        request([] { return DeviceManager::instance()->startStaticRecord(); });
    }
}

void InternalRecordWidget::onStopSample() {
    if (Prompts::instance()->message(this, Prompts::Question, tr("Collect"),
                                     tr("Stop collecting ?"),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        request([] { return DeviceManager::instance()->stopStaticRecord(); });
    }
}

void InternalRecordWidget::setEditorsEnabled(bool on) {
    const bool recording = recordingStatus_ == 1;
    const bool editable = on && !recording;
    get_->setEnabled(editable);
    set_->setEnabled(editable);
    start_->setEnabled(editable);
    stop_->setEnabled(on && recording);
    const bool idle = !isQuerying() && !isSetting();
    // The fields follow the base (off while recording); Back comes back while the receiver
    // records and nothing is out, though the editors stay off.
    Widget::setEditorsEnabled(on || (recording && idle));
}

void InternalRecordWidget::on_leDataLogSession_textChanged() {
    markInput(0, ui_->leDataLogSession);
}

void InternalRecordWidget::on_cbInterval_currentIndexChanged() {
    markInput(0, ui_->cbInterval);
}

void InternalRecordWidget::on_leMask_textChanged() {
    markInput(0, ui_->leMask);
}

}  // namespace Varnok
