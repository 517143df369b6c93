/*
 * Reads a receiver's RTK settings with one query whose six answers fill the fields, shows only the
 * rows the chosen mode uses, checks the input on Set and sends an RtkParamsWrite. The constructor
 * binds fields to editors and wires the actions: Get reruns the query, Set runs refuse() then
 * sends, Here fetches the current position into the coordinates, and More emits command with
 * "BasePosition". onBasePos and onIOConfigs run when their answers arrive. After a confirmed Set,
 * warnAfterSet warns when the output or the baud of IO 1 may have changed. activate refills the
 * format list before querying.
 */
#include "rtk_params_widget.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QStringList>

#include "device_manager.h"
#include "device_observer.h"
#include "logic_context.h"
#include "prompts.h"
#include "record_view.h"
#include "set_status_items.h"
#include "ui_rtk_params_widget.h"

namespace Varnok {

namespace {

// Decimals of the seconds edits, matching the "0.0000" start texts.
constexpr int kSecondsDecimals = 4;
// IO ids that output() maps to the three output checkboxes.
constexpr int kSerialIo = 1;
constexpr int kRadioIo = 5;
constexpr int kNetworkIo = 6;
// Mode codes, the same as the choices of mode_ in the header.
constexpr int kAutoRover = 1;
constexpr int kAutoBase = 2;
constexpr int kManualBase = 3;

}  // namespace

RTKParamsWidget::RTKParamsWidget(QWidget* parent)
    : Widget(parent), ui_(new Ui::RTKParamsWidgetClass) {
    ui_->setupUi(this);
    here_ = createAction(tr("Here"), this);
    connect(here_, &QAction::triggered, this, &RTKParamsWidget::onQueryPos);
    get_ = createAction(tr("Get"), this);
    connect(get_, &QAction::triggered, this, &RTKParamsWidget::onQueryInfo);
    set_ = createAction(tr("Set"), this);
    connect(set_, &QAction::triggered, this, &RTKParamsWidget::onSetInfo);

    // switchFieldEditors runs after all bindings, so it acts on every bound editor.
    FieldBinder(this)
        .bind(mode_, ui_->cbMode)
        .bind(format_, ui_->cbFMT)
        .bind(baud_, ui_->cbBaud)
        .bind(elevMask_, ui_->leElevMask)
        .bind(pdopMask_, ui_->lePdopMask)
        .bind(height_, ui_->leH)
        .bind(serialOut_, ui_->cbSerialPort)
        .bind(radioOut_, ui_->cbRadio)
        .bind(networkOut_, ui_->cbNetwork);
    switchFieldEditors();
    latitude_.bind(this, ui_->leBD, ui_->leBF, ui_->leBM);
    longitude_.bind(this, ui_->leLD, ui_->leLF, ui_->leLM);
    {
        // Selecting the first mode at start-up emits no currentIndexChanged.
        const QSignalBlocker block(ui_->cbMode);
        ui_->cbMode->setCurrentIndex(0);
    }
    latitude_.setValidators(90, kSecondsDecimals, this);
    longitude_.setValidators(180, kSecondsDecimals, this);
    latitude_.setTexts(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0.0000"));
    longitude_.setTexts(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0.0000"));
    ui_->leH->setText(QStringLiteral("0.0000"));

    more_ = new QAction(tr("More"), this);
    more_->setData(QStringLiteral("BasePosition"));
    ui_->tbMore->setDefaultAction(more_);
    connect(more_, &QAction::triggered, this, &RTKParamsWidget::onAutoBaseMore);
    connect(ui_->cbMode, &QComboBox::currentIndexChanged, this,
            &RTKParamsWidget::on_cbMode_currentIndexChanged);
    connect(ui_->cbFMT, &QComboBox::currentIndexChanged, this,
            &RTKParamsWidget::on_cbFMT_currentIndexChanged);
    connect(ui_->leBD, &QLineEdit::textChanged, this, &RTKParamsWidget::on_leBD_textChanged);
    connect(ui_->leBF, &QLineEdit::textChanged, this, &RTKParamsWidget::on_leBF_textChanged);
    connect(ui_->leBM, &QLineEdit::textChanged, this, &RTKParamsWidget::on_leBM_textChanged);
    connect(ui_->leLD, &QLineEdit::textChanged, this, &RTKParamsWidget::on_leLD_textChanged);
    connect(ui_->leLF, &QLineEdit::textChanged, this, &RTKParamsWidget::on_leLF_textChanged);
    connect(ui_->leLM, &QLineEdit::textChanged, this, &RTKParamsWidget::on_leLM_textChanged);
    // The connection made above reacts only to later changes, so this call sets the start-up
    // visibility once.
    on_cbMode_currentIndexChanged(ui_->cbMode->currentIndex());
}

RTKParamsWidget::~RTKParamsWidget() {
    delete ui_;
}

// Any id other than the three returns nullptr; every caller here passes only those three.
Field<bool>* RTKParamsWidget::output(int ioId) {
    switch (ioId) {
        case kSerialIo:
            return &serialOut_;
        case kRadioIo:
            return &radioOut_;
        case kNetworkIo:
            return &networkOut_;
        default:
            return nullptr;
    }
}

int RTKParamsWidget::mode() const {
    // -1 while nothing is selected (query() sets index -1), else the item's code, e.g. the Manual
    // Base item gives 3.
    return ui_->cbMode->currentIndex() < 0 ? -1 : ui_->cbMode->currentData().toInt();
}

void RTKParamsWidget::activate() {
    QStringList names;
    QList<int> codes;
    // Names and codes are paired by index, up to the shorter list.
    DeviceManager::instance()->diffFormatNames(names, codes);
    {
        // Blocked so that clearing and refilling does not run on_cbFMT_currentIndexChanged and
        // unmark the outputs.
        const QSignalBlocker block(ui_->cbFMT);
        ui_->cbFMT->clear();
        for (int i = 0; i < names.size() && i < codes.size(); ++i) {
            ui_->cbFMT->addItem(QCoreApplication::translate("RTK", names[i].toUtf8().constData()),
                                codes[i]);
        }
    }
    query();
}

void RTKParamsWidget::onQueryInfo() {
    query();
}

void RTKParamsWidget::query() {
    // Everything but the port's baud is emptied until its answer.
    for (FieldBase* f : std::initializer_list<FieldBase*>{&serialOut_, &radioOut_, &networkOut_}) {
        f->resetUnread(true);
    }
    // Index -1 runs on_cbMode_currentIndexChanged with m = -1: the format and baud rows stay
    // shown, while the coordinates and More are hidden until onBasePos.
    ui_->cbMode->setCurrentIndex(-1);
    ui_->cbFMT->setCurrentIndex(-1);
    // Every line edit on the page is cleared, the coordinates included; their textChanged handlers
    // clear the angle marks.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        e->clear();
    }
    // into() stores an answer straight in its field, on() runs a handler; the last lambda sends
    // the request that starts the wait of kQueryMs.
    ask(Query(kQueryMs)
            .into(&DeviceObserver::elevMaskValue, elevMask_)
            .on(&DeviceObserver::basePos, [this] { onBasePos(); })
            .into(&DeviceObserver::diffTypeValue, format_)
            .into(&DeviceObserver::pdopMask, pdopMask_)
            .on(&DeviceObserver::ioConfigs, [this] { onIOConfigs(); })
            .into(&DeviceObserver::comBaudValue, baud_),
        [] { return DeviceManager::instance()->queryRtkSettings(); });
}

void RTKParamsWidget::onBasePos() {
    const QX_GNSS_BASE_SET_STRUCT set = DeviceManager::instance()->basePos();
    latitude_.show(set.lat, kSecondsDecimals);
    longitude_.show(set.lon, kSecondsDecimals);
    height_.setReported(set.height);
    // Shows the reported mode code in the mode combo.
    showReportedCode(mode_, ui_->cbMode, static_cast<int>(set.mode));
    // The report changed the mode without a signal: its rows follow here.
    on_cbMode_currentIndexChanged(ui_->cbMode->currentIndex());
    mode_.mark(false);
}

// Each IO's own list: three lists may arrive before this runs.
void RTKParamsWidget::onIOConfigs() {
    DeviceManager* dm = DeviceManager::instance();
    for (int io : {kSerialIo, kRadioIo, kNetworkIo}) {
        QX_DATA_CONFIG_LIST list{};
        // An IO whose list is not available keeps its output unread, so onSetInfo leaves it out.
        if (dm->ioConfigs(io, list)) {
            output(io)->setReported(DataConfigList::outputsDifferential(list));
        }
    }
}

// e.g. Auto Rover (1) hides format, baud and coordinates; Manual Base (3) shows all; More shows
// only in Auto Base and when the device manager has a base position list.
void RTKParamsWidget::on_cbMode_currentIndexChanged(int index) {
    mode_.mark(false);
    const int m = index < 0 ? -1 : ui_->cbMode->itemData(index).toInt();
    const bool format = m != kAutoRover;
    ui_->lblFMT->setVisible(format);
    ui_->cbFMT->setVisible(format);
    ui_->lblBaud->setVisible(format);
    ui_->cbBaud->setVisible(format);
    const bool coordinates = m == kManualBase;
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui_->lblB, ui_->leBD, ui_->lblBS1, ui_->leBF, ui_->lblBS2, ui_->leBM, ui_->lblL,
             ui_->leLD, ui_->lblLS1, ui_->leLF, ui_->lblLS2, ui_->leLM, ui_->lblH, ui_->leH}) {
        w->setVisible(coordinates);
    }
    here_->setEnabled(editorsOn_ && coordinates);
    ui_->tbMore->setVisible(m == kAutoBase && DeviceManager::instance()->hasBasePositionList());
}

void RTKParamsWidget::editorRules(bool on) {
    // Kept so that later mode changes enable Here only while the editors are on.
    editorsOn_ = on;
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui_->leBD, ui_->leBF, ui_->leBM, ui_->leLD, ui_->leLF,
                                         ui_->leLM, ui_->groupBox, ui_->tbMore}) {
        w->setEnabled(on);
    }
    get_->setEnabled(on);
    set_->setEnabled(on);
    here_->setEnabled(on && mode() == kManualBase);
}

// The page's own two texts: anything missing, unread or not shown is "Please enter
// parameters.", a value beyond its limits "Parameters out of range.". Only the rows the mode
// shows count: the format and the baud are hidden in Auto Rover, the coordinates outside
// Manual Base.
bool RTKParamsWidget::refuse() {
    const bool manual = mode() == kManualBase;
    const std::optional<Refusal> r = refusalOf();
    // empty covers every refusal kind but OutOfRange, so missing input wins over out-of-range when
    // the message is chosen.
    bool empty = r && r->kind != Refusal::OutOfRange;
    bool outside = r && r->kind == Refusal::OutOfRange;
    // Each field that stops the Set is named under the page's text, with the cause.
    QStringList missing, beyond;
    if (r && !r->named.isEmpty()) {
        (empty ? missing : beyond) << r->named;
    }
    const struct {
        const AngleEdits* angle;
        QString name;
        int limit;
    } angles[] = {{&latitude_, tr("B"), 90}, {&longitude_, tr("L"), 180}};
    if (manual) {
        for (const auto& a : angles) {
            if (a.angle->incomplete()) {
                a.angle->mark(1);
                empty = true;
                missing
                    << tr("%1: degrees, minutes and seconds must each be a number.").arg(a.name);
            } else if (a.angle->markOutOfRange(a.limit)) {
                outside = true;
                beyond
                    << tr("%1 is out of range: at most %2 degrees, minutes and seconds below 60.")
                           .arg(a.name)
                           .arg(a.limit);
            }
        }
    }
    // Nothing refused here: Auto Rover's hidden format still gets its own check, whose result is
    // returned.
    if (!empty && !outside) {
        return refuseHiddenFormat();
    }
    if (empty) {
        // One Set, one message: what is beyond its limits is named with what is missing.
        tellMissing(missing + beyond);
    } else {
        const RefusalBox box = errorBox(tr("Parameters out of range."));
        tellRefusal(Refusal{Refusal::OutOfRange, box.text, beyond.join(QLatin1Char('\n'))}, box);
    }
    return true;
}

bool RTKParamsWidget::formatWritable() const {
    return !format_.refusal().has_value();
}

// Auto Rover hides the format, yet an output the user checks sends it: one that was not read,
// or that no item carries, is refused naming it and where it is chosen.
bool RTKParamsWidget::refuseHiddenFormat() {
    // Only Auto Rover hides the format, and a readable or chosen format needs no check.
    if (mode() != kAutoRover || formatWritable()) {
        return false;
    }
    QStringList checked;
    for (int io : {kSerialIo, kRadioIo, kNetworkIo}) {
        const Field<bool>* f = output(io);
        // Only outputs the user edited to checked count; reported or unchecked ones do not stop
        // the Set.
        if (f->edited().value_or(false)) {
            markInput(1, f->editor());
            checked << f->meta().label;
        }
    }
    if (checked.isEmpty()) {
        return false;
    }
    const QString outputs = checked.join(QStringLiteral(", "));
    // A code that was read but that no item carries gets a different message from a format never
    // read.
    const std::optional<int> reported = format_.asRead();
    const QString why =
        reported ? reportedCodeStopped(format_.meta().label, tr("format"), *reported,
                                       tr("%1, which you checked, sends it. Choose one under Auto "
                                          "Base or Manual Base.")
                                           .arg(outputs))
                 : tr("Format was not read from the receiver, and %1, which you checked, sends "
                      "it. Press Get to read it, or choose it under Auto Base or Manual Base.")
                       .arg(outputs);
    tellMissing({why});
    return true;
}

void RTKParamsWidget::onSetInfo() {
    setFocus();
    if (refuse()) {
        return;
    }
    // Only outputs reported or chosen go out: an unanswered IO keeps what it does, and so does
    // one reported on while the format it would be sent with is unknown (Auto Rover, untouched).
    std::map<int, bool> outputs;
    for (int io : {kSerialIo, kRadioIo, kNetworkIo}) {
        if (const std::optional<bool> on = output(io)->toWrite()) {
            // Turning an output off always goes out; turning one on only with a writable format,
            // e.g. Auto Rover with an unread format drops a serial output reported on but still
            // sends the radio unchecked as {5: false}.
            if (!*on || formatWritable()) {
                outputs[io] = *on;
            }
        }
    }
    // refuse() has passed, and mode, elevation and PDOP are taken from toWrite() by dereference.
    const int m = *mode_.toWrite();
    RtkParamsWrite items;
    items.startMode = m;
    // With no format to write, 0 goes out.
    items.diffType = static_cast<QX_GNSS_DIFF_TYPE_ENUM>(format_.toWrite().value_or(0));
    items.comBaud = baud_.toWrite();
    items.elevMask = static_cast<unsigned int>(*elevMask_.toWrite());
    items.pdopMask = *pdopMask_.toWrite();
    // Outside Manual Base the coordinates go back as the receiver reported them.
    if (m == kManualBase) {
        items.latitude = latitude_.radians();
        items.longitude = longitude_.radians();
        items.height = *height_.toWrite();
    }
    items.outputs = outputs;
    // Only a rate the user chose can have moved the port away from the connection's.
    const int chosenBaud = baud_.edited().value_or(0);
    const int baudRate =
        chosenBaud > 0 ? ui_->cbBaud->itemText(ui_->cbBaud->findData(chosenBaud)).toInt() : 0;
    DeviceManager* dm = DeviceManager::instance();
    const std::optional<RequestResult> sent = dm->sendRtkSettings(items);
    // None: the base position was not read; the device layer said so.
    if (!sent || !tellRequest(*sent)) {
        return;
    }
    // The port's warning follows what the receiver made of the Set.
    confirmSet(tr("RTK settings"), kSetMs,
               [this, outputs, chosenBaud, baudRate](const SetResult& r) {
                   warnAfterSet(outputs, chosenBaud, baudRate, r);
               });
}

void RTKParamsWidget::onQueryPos() {
    // The position answer runs onPos; position_.start() sends the request.
    ask(position_.query(this, [this] { onPos(); }), [this] { return position_.start(); });
}

// Fills only the coordinates and height; the mode and other fields keep their values.
void RTKParamsWidget::onPos() {
    const POS_INFO p = DeviceManager::instance()->position();
    latitude_.show(p.Latitude, kSecondsDecimals);
    longitude_.show(p.Longitude, kSecondsDecimals);
    height_.setReported(p.Height);
}

void RTKParamsWidget::onAutoBaseMore() {
    emit command(more_->data().toString());
}

void RTKParamsWidget::warnAfterSet(const std::map<int, bool>& outputs, int baud, int baudRate,
                                   const SetResult& result) {
    // Turning IO 1 off explicitly takes precedence over a baud change, e.g. serial sent as false
    // warns OutputStopped even when a new rate went out too.
    const auto serial = outputs.find(kSerialIo);
    if (serial != outputs.end() && !serial->second) {
        warnPortChange(PortChange::OutputStopped, result);
    } else if (baud > 0 && baudRate != DeviceManager::instance()->baudRate()) {
        // Whether or not IO 1's list answered: a new rate for the port went out.
        warnPortChange(PortChange::Baud, result);
    }
}

void RTKParamsWidget::deactivate() {
    // Ends the position fetch and any wait, and turns the cursor and editors back on, so a later
    // activate starts from a usable page.
    position_.leave();
    stopWaiting();
    setWaitCursor(false);
    setEditorsEnabled(true);
}

void RTKParamsWidget::on_cbFMT_currentIndexChanged() {
    // refuseHiddenFormat marks the checked outputs over the format; choosing a format clears those
    // marks.
    for (int io : {kSerialIo, kRadioIo, kNetworkIo}) {
        output(io)->mark(false);
    }
}

void RTKParamsWidget::on_leBD_textChanged() {
    // Typing clears the angle's mark with mark(0); refuse() sets it with mark(1).
    latitude_.mark(0);
}

void RTKParamsWidget::on_leBF_textChanged() {
    latitude_.mark(0);
}

void RTKParamsWidget::on_leBM_textChanged() {
    latitude_.mark(0);
}

void RTKParamsWidget::on_leLD_textChanged() {
    longitude_.mark(0);
}

void RTKParamsWidget::on_leLF_textChanged() {
    longitude_.mark(0);
}

void RTKParamsWidget::on_leLM_textChanged() {
    longitude_.mark(0);
}

}  // namespace Varnok
