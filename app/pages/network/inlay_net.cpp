/*
 * Reads and writes the four dial-up texts of an old-protocol receiver's GPRS module. InlayNet is
 * the page, and both opening it and its Get action ask the device for modem settings. When the
 * answer arrives, onWirelessParamters passes the parsed texts to the InlayNet_Widget form, which
 * shows each one whole and records it as reported. On Set, the form's checkInput must return 1
 * before its toWrite values are packed into a service record and sent. The editors then stay
 * disabled until a fixed pause ends. restoreLimits runs before each query, so an editor widened
 * for a long reported text goes back to its configured length.
 */
#include "inlay_net.h"

#include <QAction>
#include <QFormLayout>
#include <QStringList>

#include <algorithm>

#include "device_manager.h"
#include "device_observer.h"
#include "link_fields.h"
#include "prompts.h"
#include "ui_inlay_net_widget.h"
#include "valid_check_config.h"

namespace Varnok {

namespace LF = LinkFields;

// The local numbers are defaults passed by reference to apnLimits along with l.total. Each
// resulting length then goes through editorLimit with the service record's text-field size, so an
// editor never takes more than that field holds.
InlayNet_Widget::Limits InlayNet_Widget::readLimits() {
    int accessPoint = 31, dial = 14, user = 32, password = 16;
    Limits l;
    ValidCheckConfig::instance().apnLimits(accessPoint, dial, user, password, l.total);
    l.text = {LF::editorLimit(accessPoint, LF::kSvcTextBytes),
              LF::editorLimit(dial, LF::kSvcTextBytes), LF::editorLimit(user, LF::kSvcTextBytes),
              LF::editorLimit(password, LF::kSvcTextBytes)};
    return l;
}

FieldMeta InlayNet_Widget::textMeta(const QString& label, int length) {
    return FieldMeta(label).length(length).keepAsRead();
}

InlayNet_Widget::InlayNet_Widget(QWidget* parent)
    : Widget(parent), ui_(std::make_unique<Ui::InlayNet_Widget>()) {
    ui_->setupUi(this);
    connect(ui_->lineEdit_APN, &QLineEdit::textChanged, this,
            &InlayNet_Widget::on_lineEdit_APN_textChanged);
    connect(ui_->lineEdit_serverNum, &QLineEdit::textChanged, this,
            &InlayNet_Widget::on_lineEdit_serverNum_textChanged);
}

InlayNet_Widget::~InlayNet_Widget() = default;

// The binding order matches the indexes used by editor() and field(): 0 APN, 1 dial number, 2 user
// name, 3 password.
void InlayNet_Widget::bindFields(Widget* page) {
    FieldBinder(page)
        .bind(apn_, ui_->lineEdit_APN)
        .bind(dial_, ui_->lineEdit_serverNum)
        .bind(user_, ui_->lineEdit_guestName)
        .bind(password_, ui_->lineEdit_psw);
}

// Any index other than 0, 1 or 2 falls to the password editor, so callers must keep to 0 through
// kFields - 1.
QLineEdit* InlayNet_Widget::editor(int field) const {
    switch (field) {
        case 0:
            return ui_->lineEdit_APN;
        case 1:
            return ui_->lineEdit_serverNum;
        case 2:
            return ui_->lineEdit_guestName;
        default:
            return ui_->lineEdit_psw;
    }
}

const Field<QString>& InlayNet_Widget::field(int index) const {
    switch (index) {
        case 0:
            return apn_;
        case 1:
            return dial_;
        case 2:
            return user_;
        default:
            return password_;
    }
}

// The non-const overload reuses the const switch and then casts away const. This is valid because
// the four referenced fields are non-const members.
Field<QString>& InlayNet_Widget::field(int index) {
    return const_cast<Field<QString>&>(std::as_const(*this).field(index));
}

// Values are taken by position, and a missing entry reads as an empty string through
// QStringList::value. When keep is null, every field is overwritten.
void InlayNet_Widget::showRead(const QStringList& values,
                               const std::function<bool(const FieldBase&)>& keep) {
    for (int i = 0; i < kFields; ++i) {
        if (keep && keep(field(i))) {
            continue;
        }
        const QString text = values.value(i);
        // Shown whole: the editor takes a longer text than its own limit from the receiver.
        editor(i)->setMaxLength(std::max(limits_.text[i], static_cast<int>(text.size())));
        field(i).setReported(text, static_cast<int>(text.size()));
    }
}

void InlayNet_Widget::restoreLimits() {
    for (int i = 0; i < kFields; ++i) {
        editor(i)->setMaxLength(limits_.text[i]);
    }
}

// When the field has nothing to write, value_or gives an empty string.
QString InlayNet_Widget::toWrite(int index) const {
    return field(index).toWrite().value_or(QString());
}

QLineEdit* InlayNet_Widget::apn() const {
    return ui_->lineEdit_APN;
}
QLineEdit* InlayNet_Widget::dialNumber() const {
    return ui_->lineEdit_serverNum;
}
QLineEdit* InlayNet_Widget::userName() const {
    return ui_->lineEdit_guestName;
}
QLineEdit* InlayNet_Widget::password() const {
    return ui_->lineEdit_psw;
}

void InlayNet_Widget::on_lineEdit_APN_textChanged() {
    markInput(0, ui_->lineEdit_APN);
}
void InlayNet_Widget::on_lineEdit_serverNum_textChanged() {
    markInput(0, ui_->lineEdit_serverNum);
}

int InlayNet_Widget::checkInput() {
    const auto refuse = [this](const QString& text) {
        Prompts::instance()->message(this, Prompts::Critical, tr("Error"), text, QMessageBox::Ok);
    };
    // Each field that stops the Set is marked and named under the page's own words. The record
    // is written whole: a text never read and never typed stops it; APN and dial number must
    // not be empty (user name and password may be); a typed text outside Latin-1 has no bytes
    // in the record.
    QStringList missing;
    // Only the first failing reason is recorded for each field. The i < 2 test limits the
    // emptiness rule to APN and dial number.
    for (int i = 0; i < kFields; ++i) {
        const Field<QString>& f = field(i);
        QString line;
        if (f.unread()) {
            line = f.because(Refusal::Unread).named;
        } else if (i < 2 && editor(i)->text().isEmpty()) {
            line = f.because(Refusal::Empty).named;
        } else if (edited(i) && !LF::isLatin1(editor(i)->text())) {
            line = tr("%1: a character the receiver cannot take.").arg(f.meta().label);
        }
        if (!line.isEmpty()) {
            f.mark(true);
            missing << line;
        }
    }
    // Returning 0 here stops before the length checks, so a length message never appears alongside
    // the missing list.
    if (!missing.isEmpty()) {
        tellMissing(missing);
        return 0;
    }
    // Untouched texts go back as the receiver sent them; edited ones keep their limits. Either
    // must fit its 55-byte field with the terminator.
    for (int i = 0; i < kFields; ++i) {
        const QString text = toWrite(i);
        // Example: an untouched text may use the whole field minus its terminator (54 bytes for a
        // 55-byte field). An edited text is held to its editor's configured limit instead.
        const int limit = edited(i) ? limits_.text[i] : LF::kSvcTextBytes - 1;
        if (text.size() > limit || !LF::fitsLatin1Field(text, LF::kSvcTextBytes)) {
            field(i).mark(true);
            // The message names the smaller of the two limits, so it never quotes more than the
            // field can hold.
            refuse(LF::tooLongText(field(i).meta().label, std::min(limit, LF::kSvcTextBytes - 1)));
            return -1;
        }
    }
    // The combined check runs only after user name or password was edited. A pair read from the
    // receiver goes back unchanged even when it is over the total. Example with a total of 48: 30
    // + 20 = 50 is refused.
    if ((edited(2) || edited(3)) && toWrite(2).size() + toWrite(3).size() > total_) {
        refuse(tr("Total length of\nuser name and password\nis beyond %1!",
                  "How to describe this error is not sure.")
                   .arg(total_));
        return -1;
    }
    return 1;
}

InlayNet::InlayNet(QWidget* parent) : Widget(parent) {
    setWindowTitle(tr("APN Settings"));
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_ = new InlayNet_Widget(this);
    form_->bindFields(this);
    switchFieldEditors();
    get_ = createAction(tr("Get"), this);
    set_ = createAction(tr("Set"), this);
    connect(get_, &QAction::triggered, this, &InlayNet::sendCommand);
    connect(set_, &QAction::triggered, this, &InlayNet::setInfo);
    layout->addRow(form_);
}

InlayNet::~InlayNet() = default;

void InlayNet::activate() {
    // Listens without waiting: the editors fill in when the answer comes.
    form_->restoreLimits();
    // Unlike sendCommand, this query has no timeout and no clearShown: what is on screen stays
    // until the answer fills the untouched fields.
    ask(Query().on(&DeviceObserver::wirelessParamters, [this] { onWirelessParamters(); }),
        [] { return DeviceManager::instance()->queryModemSettings(); });
}

void InlayNet::sendCommand() {
    form_->restoreLimits();
    // Get waits up to kQueryTimeoutMs (3000 ms) and asks clearShown before querying again.
    ask(Query(kQueryTimeoutMs)
            .clearShown()
            .on(&DeviceObserver::wirelessParamters, [this] { onWirelessParamters(); }),
        [] { return DeviceManager::instance()->queryModemSettings(); });
}

void InlayNet::onWirelessParamters() {
    const LF::WirelessFields f = LF::readWirelessInfo(DeviceManager::instance()->wirelessInfo());
    // The page stays usable while its query after opening is out: what the user typed stays.
    form_->showRead({f.apn, f.dial, f.user, f.password},
                    [this](const FieldBase& field) { return editedInQuery(field); });
}

void InlayNet::setInfo() {
    // Focus moves to the page, so no editor holds focus while the input is checked.
    setFocus(Qt::OtherFocusReason);
    if (form_->checkInput() != 1) {
        return;
    }
    SvcInfo info{};
    // buildSvcInfo takes the texts in the order user name, password, APN, dial number, which
    // differs from the form's index order. A false return sends nothing.
    if (!LF::buildSvcInfo(form_->toWrite(2), form_->toWrite(3), form_->toWrite(0),
                          form_->toWrite(1), info)) {
        return;
    }
    setWaitCursor(true);
    setEditorsEnabled(false);
    if (request([&info] { return DeviceManager::instance()->setGprsSvcInfo(info); })) {
        // The editors and the wait cursor come back through onSetTimeout, kSetPauseMs (1000 ms)
        // after the request is accepted.
        after(kSetPauseMs, [this] { onSetTimeout(); });
    }
}

void InlayNet::onSetTimeout() {
    setWaitCursor(false);
    setEditorsEnabled(true);
}

// Leaving the page cancels any pending wait and restores the cursor and editors, so the page does
// not come back locked.
void InlayNet::deactivate() {
    stopWaiting();
    setWaitCursor(false);
    setEditorsEnabled(true);
}

// This receives the page's editor state, and the Get and Set actions follow it.
void InlayNet::editorRules(bool enabled) {
    get_->setEnabled(enabled);
    set_->setEnabled(enabled);
}

}  // namespace Varnok
