/*
 * Drives the base page in two modes, chosen by the radio buttons. Distance reads and writes the
 * auto-base distance. FixedPosition adds a typed or fetched position to the receiver's list, or
 * opens the list page. setMode relabels the two soft keys and stores a KeyData code in each, and
 * onGet and onSet dispatch on that code. A distance Set is checked through the page's field
 * refusals, while Add runs refusePosition's own checks on the angle edits and the height editor.
 */
#include "base_position_widget.h"

#include <QAction>
#include <QLineEdit>

#include <cmath>

#include "app_config.h"
#include "device_manager.h"
#include "device_observer.h"
#include "logic_context.h"
#include "prompts.h"
#include "ui_base_position_widget.h"

namespace Varnok {

namespace {

// Used both for the seconds validators and for showing fetched angles.
constexpr int kSecondsDecimals = 5;

// True only for non-blank text that the editor's validator fully accepts.
bool filled(const QLineEdit* e) {
    return !e->text().trimmed().isEmpty() && e->hasAcceptableInput();
}

}  // namespace

BasePositionWidget::BasePositionWidget(QWidget* parent)
    : Widget(parent), ui_(new Ui::BasePositionWidgetClass) {
    ui_->setupUi(this);
    first_ = createAction(tr("Get"), this);
    connect(first_, &QAction::triggered, this, &BasePositionWidget::onGet);
    second_ = createAction(tr("Add"), this);
    connect(second_, &QAction::triggered, this, &BasePositionWidget::onSet);
    connect(ui_->pbHere, &QPushButton::clicked, this, &BasePositionWidget::onQueryPos);
    connect(ui_->rbDist, &QRadioButton::clicked, this, &BasePositionWidget::on_rbDist_clicked);
    connect(ui_->rbFixPos, &QRadioButton::clicked, this, &BasePositionWidget::on_rbFixPos_clicked);
    connect(ui_->leH, &QLineEdit::textChanged, this, &BasePositionWidget::on_leH_textChanged);
    connect(ui_->leBD, &QLineEdit::textChanged, this, &BasePositionWidget::on_leBD_textChanged);
    connect(ui_->leBF, &QLineEdit::textChanged, this, &BasePositionWidget::on_leBF_textChanged);
    connect(ui_->leBM, &QLineEdit::textChanged, this, &BasePositionWidget::on_leBM_textChanged);
    connect(ui_->leLD, &QLineEdit::textChanged, this, &BasePositionWidget::on_leLD_textChanged);
    connect(ui_->leLF, &QLineEdit::textChanged, this, &BasePositionWidget::on_leLF_textChanged);
    connect(ui_->leLM, &QLineEdit::textChanged, this, &BasePositionWidget::on_leLM_textChanged);

    FieldBinder(this).bind(distance_, ui_->leDist).bind(height_, ui_->leH);
    switchFieldEditors();
    latitude_.bind(this, ui_->leBD, ui_->leBF, ui_->leBM);
    longitude_.bind(this, ui_->leLD, ui_->leLF, ui_->leLM);
    latitude_.setValidators(90, kSecondsDecimals, this);
    longitude_.setValidators(180, kSecondsDecimals, this);
    // The starting zeros go through setTexts, so they count as neither reported nor typed. Add
    // refuses them until a position is typed or fetched.
    latitude_.setTexts(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0.0000"));
    longitude_.setTexts(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0.0000"));
    ui_->leH->setText(QStringLiteral("0.0000"));
    // click() checks the button and emits clicked, so setMode(Distance) runs and both keys get
    // their labels and data.
    ui_->rbDist->click();
}

BasePositionWidget::~BasePositionWidget() {
    delete ui_;
}

void BasePositionWidget::setMode(Mode mode) {
    // mode_ is stored first because editorRules, reached through setEditorsEnabled below, reads
    // it.
    mode_ = mode;
    if (mode == Distance) {
        first_->setText(tr("Get"));
        // onGet and onSet test this data, not the translated label.
        first_->setData(QueryDistance);
        second_->setText(tr("Set"));
        second_->setData(SetDistance);
    } else {
        first_->setText(tr("List"));
        first_->setData(ShowList);
        second_->setText(tr("Add"));
        second_->setData(AddPosition);
    }
    // Each mode edits its own rows; the other's stay off and out of its Set.
    distance_.allowEdits(mode == Distance);
    height_.allowEdits(mode == FixedPosition);
    // Reapplies the stored on/off state, so the angle editors and the Here button turn off in
    // Distance and on in FixedPosition.
    setEditorsEnabled(editorsOn_);
}

void BasePositionWidget::on_rbDist_clicked(bool) {
    setMode(Distance);
}

void BasePositionWidget::on_rbFixPos_clicked(bool) {
    setMode(FixedPosition);
}

void BasePositionWidget::activate() {
    // The page opens with a distance read, whichever mode is selected.
    queryDistance();
}

void BasePositionWidget::queryDistance() {
    Query q(kDistanceMs);
    // Typed coordinates stay.
    q.resets({&distance_})
        .warn(TimeoutWarning::Never)
        .into(&DeviceObserver::basePosDifferenceValue, distance_);
    q.afterTimeOut([this](bool) {
        // Shown as the default, marked: Set writes it only once the user has typed one.
        const QSignalBlocker block(ui_->leDist);
        // The default is 0 when the configured type is 1, and 10 otherwise. The blocker keeps
        // textChanged from firing, so the default is not taken as typed.
        ui_->leDist->setText(AppConfig::instance().currentType() == 1 ? QStringLiteral("0")
                                                                      : QStringLiteral("10"));
        distance_.mark(true);
    });
    ask(std::move(q), [] { return DeviceManager::instance()->queryBasePosDifference(); });
}

void BasePositionWidget::onGet() {
    // In FixedPosition the first key opens the list page through the command signal instead of
    // reading the distance.
    if (first_->data().toInt() == ShowList) {
        emit command(QStringLiteral("BasePositionList"));
        return;
    }
    queryDistance();
}

void BasePositionWidget::onSet() {
    if (second_->data().toInt() == SetDistance) {
        setDistance();
    } else {
        addPosition();
    }
}

void BasePositionWidget::setDistance() {
    if (const std::optional<Refusal> r = refusalOf()) {
        // Empty and invalid entries share the page's invalid box, out of range gets its own box,
        // and any other kind uses the default wording.
        if (r->kind == Refusal::Empty || r->kind == Refusal::Invalid) {
            tellRefusal(*r, invalidBox());
        } else if (r->kind == Refusal::OutOfRange) {
            tellRefusal(*r, outOfRangeBox());
        } else {
            tellRefusal(*r);
        }
        return;
    }
    const double d = *distance_.toWrite();
    // The auto-base distance was never read: only a typed distance is written to it.
    const std::optional<unsigned short> autoBase =
        distance_.edited([](double typed) { return static_cast<unsigned short>(typed); });
    const std::optional<RequestResult> result =
        DeviceManager::instance()->setBaseDistance(d, autoBase);
    if (!result) {
        // The distance goes out inside that record, every other member as read.
        showWarning(this, tr("Error"),
                    tr("The distance is kept in the receiver's base position record, which has "
                       "not been read yet: press Get to read it. Nothing was sent."));
        return;
    }
    // Only when tellRequest returns true is confirmSet asked to tell the receiver's answer within
    // kSetMs.
    if (tellRequest(*result)) {
        confirmSet(tr("base distance"), kSetMs);
    }
}

RefusalBox BasePositionWidget::invalidBox() const {
    return RefusalBox{Prompts::Warning, tr("Error"), tr("Parameters invalid.")};
}

RefusalBox BasePositionWidget::outOfRangeBox() const {
    return errorBox(tr("Parameters out of range."));
}

// Returns true once it has told the user why Add stops; false lets addPosition send.
bool BasePositionWidget::refusePosition() {
    // Each coordinate that stops the Add is marked and named under the page's own words, all
    // in one message.
    QStringList missing, beyond;
    const struct {
        const AngleEdits* angle;
        QString name;
        int limit;
    } angles[] = {{&latitude_, tr("B"), 90}, {&longitude_, tr("L"), 180}};
    for (const auto& a : angles) {
        // An angle that is not all numbers is marked whole and never range-checked; markOutOfRange
        // marks the edits it finds at fault while it tests.
        if (a.angle->incomplete()) {
            a.angle->mark(1);
            missing << tr("%1: degrees, minutes and seconds must each be a number.").arg(a.name);
        } else if (a.angle->markOutOfRange(a.limit)) {
            beyond << tr("%1 is out of range: at most %2 degrees, minutes and seconds below 60.")
                          .arg(a.name)
                          .arg(a.limit);
        }
    }
    // Height is judged by its editor's text: blank is named as Empty, and any other unaccepted
    // text as Invalid.
    if (!filled(ui_->leH)) {
        markInput(1, ui_->leH);
        missing << height_
                       .because(ui_->leH->text().trimmed().isEmpty() ? Refusal::Empty
                                                                     : Refusal::Invalid)
                       .named;
    }
    // Missing entries take precedence. Any out-of-range lines join the same message under the
    // invalid box, so an empty height and a latitude of 95 degrees give two lines.
    if (!missing.isEmpty()) {
        tellRefusal(Refusal{Refusal::Empty, QString(), (missing + beyond).join(QLatin1Char('\n'))},
                    invalidBox());
        return true;
    }
    if (!beyond.isEmpty()) {
        tellRefusal(Refusal{Refusal::OutOfRange, QString(), beyond.join(QLatin1Char('\n'))},
                    outOfRangeBox());
        return true;
    }
    // All three still at their unread defaults means nothing was typed or fetched, so the zeros
    // are not sent. One typed or reported value is enough to pass.
    if (latitude_.unread() && longitude_.unread() && height_.unread()) {
        latitude_.mark(1);
        longitude_.mark(1);
        markInput(1, ui_->leH);
        showWarning(this, tr("Error"),
                    tr("Enter the position, or get the current one, to add it: nothing was "
                       "sent."));
        return true;
    }
    return false;
}

void BasePositionWidget::addPosition() {
    if (refusePosition()) {
        return;
    }
    DeviceManager* dm = DeviceManager::instance();
    // The angles go out in degrees; the height is the editor's text read as a number.
    const std::optional<RequestResult> sent = dm->addBasePosition(
        latitude_.degreesValue(), longitude_.degreesValue(), ui_->leH->text().toDouble());
    // No result means nothing went out, and the warning depends on isBasePosListSupported.
    if (!sent) {
        showWarning(this, tr("Error"),
                    dm->isBasePosListSupported()
                        ? tr("The receiver keeps no base positions: nothing was sent.")
                        : tr("The receiver's base position list has not been read yet: nothing "
                             "was sent."));
        return;
    }
    if (tellRequest(*sent)) {
        confirmSet(tr("base position list"), kSetMs);
    }
}

void BasePositionWidget::onQueryPos() {
    // position_ builds the wait and start() switches the output on. onPos runs only after
    // position_ has stopped the output again.
    ask(position_.query(this, [this] { onPos(); }), [this] { return position_.start(); });
}

void BasePositionWidget::onPos() {
    // The reported angles are radians, shown as degrees, minutes and seconds. These reported
    // values clear the unread state that Add checks.
    const POS_INFO p = DeviceManager::instance()->position();
    latitude_.show(p.Latitude, kSecondsDecimals);
    longitude_.show(p.Longitude, kSecondsDecimals);
    height_.setReported(p.Height);
}

void BasePositionWidget::editorRules(bool on) {
    // Kept so that setMode can reapply the same state after a mode change.
    editorsOn_ = on;
    const bool distance = mode_ == Distance;
    ui_->rbDist->setEnabled(on);
    ui_->rbFixPos->setEnabled(on);
    // The angle editors and the Here button are usable only in FixedPosition.
    latitude_.setEnabled(on && !distance);
    longitude_.setEnabled(on && !distance);
    ui_->pbHere->setEnabled(on && !distance);
    first_->setEnabled(on);
    second_->setEnabled(on);
}

// Leaving ends every wait, so no answer or time-out of this page acts on another.
void BasePositionWidget::deactivate() {
    // A position output still on goes off before stopWaiting drops the pending query.
    position_.leave();
    stopWaiting();
    // The cursor and editors are restored here, since the wait that was cut short may not have
    // restored them.
    setWaitCursor(false);
    setEditorsEnabled(true);
}

void BasePositionWidget::on_leH_textChanged() {
    // Any edit clears a mark that a refusal put on the editor. Each angle's three editors clear
    // that angle's mark together.
    markInput(0, ui_->leH);
}

void BasePositionWidget::on_leBD_textChanged() {
    latitude_.mark(0);
}

void BasePositionWidget::on_leBF_textChanged() {
    latitude_.mark(0);
}

void BasePositionWidget::on_leBM_textChanged() {
    latitude_.mark(0);
}

void BasePositionWidget::on_leLD_textChanged() {
    longitude_.mark(0);
}

void BasePositionWidget::on_leLF_textChanged() {
    longitude_.mark(0);
}

void BasePositionWidget::on_leLM_textChanged() {
    longitude_.mark(0);
}

}  // namespace Varnok
