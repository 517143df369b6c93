/*
 * Provides the base of every page. It turns request results and failures into warnings, gathers
 * field refusals into one message, owns numbered timers, runs queries for device answers with a
 * timeout, and watches a Set until the receiver confirms it. These paths share the wait cursor and
 * the editors' enabled state: a waiting query, a hold (holdTimer_) and a Set watch (setWatch_)
 * each switch both off. The end of a query and the end of a Set watch each check for the other
 * before giving them back. A query is begun with beginQuery and then armQueryTimer, and it ends
 * when typedAnswerArrived has set every bit of expectedMask_ or when the timer fires.
 */
#include "widget.h"

#include <QAction>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QStringList>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>

#include "device_manager.h"
#include "field.h"
#include "device_observer.h"
#include "logic_context.h"
#include "prompts.h"
#include "set_status_items.h"
#include "timer_scale.h"

namespace Varnok {

// Every page hears every requestFailed; onRequestFailed keeps only the page being shown.
Widget::Widget(QWidget* parent) : QWidget(parent) {
    connect(DeviceObserver::instance(), &DeviceObserver::requestFailed, this,
            &Widget::onRequestFailed);
}

Widget::~Widget() {
    QObject::disconnect(setWatch_.statuses);
    // A Set still watched is given up as on leaving, so its sets do not wait for ever.
    if (setWatch_.active && setWatch_.ticket != 0) {
        if (DeviceManager* dm = DeviceManager::existingInstance()) {
            dm->forgetSet(setWatch_.ticket);
        }
    }
    // The page's fields are gone by now.
    filling_.clear();
    // filling_ is emptied just before this, so cutAnswers only cuts the entries and unflags no
    // field.
    cutAnswers();
    // Pops the application-wide override cursor if this page pushed one, so a page deleted
    // mid-wait does not leave the wait cursor on.
    setWaitCursor(false);
}

void Widget::setParams(const ValueHash&, Widget*) {}

void Widget::setEditorsEnabled(bool enabled) {
    // Fields switch their own editors only when switchesFields_ is set; editorRules and the signal
    // run either way.
    if (switchesFields_) {
        for (FieldBase* f : fields_) {
            f->switchEditor(enabled);
        }
    }
    editorRules(enabled);
    emit editorEnabled(enabled);
}

QAction* Widget::createAction(const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    addAction(action);
    return action;
}

void Widget::tellBusy() {
    endWaits();
    showWarning(this, tr("Warning"), tr("The receiver is busy, try again."));
    setEditorsEnabled(true);
}

void Widget::tellNoSession() {
    endWaits();
    showWarning(this, tr("Warning"), tr("No receiver is connected."));
    setEditorsEnabled(true);
}

void Widget::tellNothingSent() {
    endWaits();
    showWarning(this, tr("Warning"), tr("Nothing was sent to the receiver."));
    setEditorsEnabled(true);
}

// Meant for repeated polls: one warning per run of refusals, reset by the next Accepted. A poll
// with no session is silent, and the editors are left as they are.
bool Widget::tellPoll(RequestResult result) {
    switch (result) {
        case RequestResult::Accepted:
            pollRefused_ = false;
            return true;
        case RequestResult::QueueFull:
            if (!pollRefused_) {
                pollRefused_ = true;
                showWarning(this, tr("Warning"), tr("The receiver is busy, try again."));
            }
            return false;
        case RequestResult::NoSession:
            return false;
        case RequestResult::NothingSent:
            if (!pollRefused_) {
                pollRefused_ = true;
                showWarning(this, tr("Warning"), tr("Nothing was sent to the receiver."));
            }
            return false;
    }
    return false;
}

// Meant for one-off requests: every refusal is told, and the tell helpers end the waits and give
// the editors back.
bool Widget::tellRequest(RequestResult result) {
    switch (result) {
        case RequestResult::Accepted:
            return true;
        case RequestResult::QueueFull:
            tellBusy();
            return false;
        case RequestResult::NoSession:
            tellNoSession();
            return false;
        case RequestResult::NothingSent:
            tellNothingSent();
            return false;
    }
    return false;
}

void Widget::onRequestFailed(const QString& message) {
    if (!isPageShown()) {
        return;
    }
    // Snapshot of the prompt counter. If any prompt is shown before the timer runs, the counter
    // moves (for example from 7 to 8) and this message is dropped.
    const std::uint64_t asked = Prompts::asked();
    // Looked at once the request's caller has returned: it may have spoken already.
    QTimer::singleShot(0, this, [this, message, asked] {
        if (Prompts::asked() == asked && isPageShown()) {
            showWarning(this, tr("Warning"), message);
        }
    });
}

bool Widget::isPageShown() const {
    if (!isVisible()) {
        return false;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<Widget*>(top);
        // The first top-level Widget that holds pages decides, whether or not this page is its
        // shown one.
        if (frame && frame->holdsPages()) {
            return frame->shownPage() == this;
        }
    }
    // A page on its own, without the frame.
    return isWindow();
}

void Widget::endWaits() {
    // Timer ids are positive and -1 marks none, so each wait is killed at most once.
    if (queryTimer_ > 0) {
        killTimer(queryTimer_);
    }
    queryTimer_ = -1;
    if (holdTimer_ > 0) {
        killTimer(holdTimer_);
    }
    holdTimer_ = -1;
    setWaitCursor(false);
    cutAnswers();
}

std::vector<const FieldBase*> Widget::fieldsInView() const {
    std::vector<const FieldBase*> shown;
    for (const FieldBase* f : fields_) {
        // A field with no editor still counts; one with an editor counts only while that editor is
        // visible within this page.
        if (f->editsAllowed() && (!f->editor() || f->editor()->isVisibleTo(this))) {
            shown.push_back(f);
        }
    }
    return shown;
}

std::optional<Refusal> Widget::refusalOf() {
    return refusalAmong(fieldsInView());
}

std::optional<Refusal> Widget::refusalOf(std::initializer_list<const FieldBase*> fields) {
    return refusalAmong(std::vector<const FieldBase*>(fields));
}

std::optional<Refusal> Widget::refusalAmong(const std::vector<const FieldBase*>& all) {
    std::vector<const FieldBase*> fields;
    for (const FieldBase* f : all) {
        if (f->editsAllowed()) {
            fields.push_back(f);
        }
    }
    // Every field that stops the Set is marked and named, one line each in the page's order, in
    // one message. The page's own line of the lowest generic kind heads it; without one, the
    // first field's line does.
    std::optional<Refusal> head;
    // Records whether head came from a generic kind, since a generic refusal outranks any other.
    bool headGeneric = false;
    QStringList lines;
    for (const FieldBase* f : fields) {
        const std::optional<Refusal> r = f->refusal();
        if (!r) {
            continue;
        }
        // Every refusing field is marked, not only the head.
        f->mark(true);
        lines << (r->named.isEmpty() ? r->text : r->named);
        const bool isGeneric = r->kind == Refusal::Empty || r->kind == Refusal::Invalid ||
                               r->kind == Refusal::OutOfRange;
        // A generic refusal takes the head from a non-generic one, or from a generic one with a
        // higher kind value, the earlier field winning ties. A non-generic refusal heads only if
        // nothing does yet. For example, Cut on the first field and then Invalid on the second
        // leaves Invalid as the head.
        if (isGeneric ? !headGeneric || r->kind < head->kind : !head) {
            head = r;
            headGeneric = isGeneric;
        }
    }
    if (!head) {
        return head;
    }
    head->named = lines.join(QLatin1Char('\n'));
    // With several refusing fields, a non-generic head also carries the full list in text; a
    // generic head keeps its own text.
    if (!headGeneric && lines.size() > 1) {
        head->text = head->named;
    }
    return head;
}

void Widget::tellRefusal(const Refusal& refusal, const std::optional<RefusalBox>& box) {
    const bool generic = refusal.kind == Refusal::Empty || refusal.kind == Refusal::Invalid ||
                         refusal.kind == Refusal::OutOfRange;
    RefusalBox shown;
    if (box) {
        shown = *box;
    } else if (generic || refusal.kind == Refusal::Cut) {
        shown = RefusalBox{Prompts::Critical, tr("Error"), generic ? refusal.text : QString()};
    } else {
        shown = RefusalBox{Prompts::Warning, tr("Warning"), QString()};
    }
    QStringList lines;
    if (!shown.text.isEmpty()) {
        lines << shown.text;
    }
    const QString named = refusal.named.isEmpty() ? refusal.text : refusal.named;
    // A line equal to the box text is not repeated; tellNamed passes the same text as both, which
    // gives a one-line message.
    if (!named.isEmpty() && named != shown.text) {
        lines << named;
    }
    Prompts::instance()->message(this, shown.icon, shown.title, lines.join(QLatin1Char('\n')),
                                 QMessageBox::Ok);
}

bool Widget::refuses(const std::optional<RefusalBox>& box) {
    const std::optional<Refusal> r = refusalOf();
    if (r) {
        tellRefusal(*r, box);
    }
    return r.has_value();
}

RefusalBox Widget::errorBox(const QString& text) const {
    return RefusalBox{Prompts::Critical, tr("Error"), text};
}

RefusalBox Widget::missingBox() const {
    return errorBox(tr("Please enter parameters."));
}

void Widget::tellMissing(const QStringList& lines) {
    const RefusalBox box = missingBox();
    tellRefusal(Refusal{Refusal::Empty, box.text, lines.join(QLatin1Char('\n'))}, box);
}

void Widget::tellNamed(Refusal::Kind kind, const QString& text) {
    tellRefusal(Refusal{kind, text, text}, errorBox(text));
}

void Widget::clearActions() {
    const QList<QAction*> list = actions();
    // Removed from last to first and deleted later, so an action removed from inside its own
    // triggered handler is not deleted under it.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        removeAction(*it);
        (*it)->deleteLater();
    }
}

void Widget::setWaitCursor(bool on) {
    // waitCursor_ limits this page to one push onto the shared override-cursor stack, and it pops
    // only what it pushed.
    if (on == waitCursor_) {
        return;
    }
    waitCursor_ = on;
    if (on) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void Widget::markInput(int state, QWidget* editor) {
    // State 2 skips the field logic and goes straight to LogicContext.
    if (state == 2) {
        LogicContext::setWidgetBrush(state, editor);
        return;
    }
    // Unmarked, an editor bound to a field shows what the field holds: a value kept as read
    // keeps its calm mark.
    if (state != 1) {
        // Any state other than 1 or 2 on an editor bound to a field lets that field redraw its own
        // mark; an unbound editor gets Mark::Plain.
        for (const FieldBase* f : fields_) {
            if (f->editor() == editor && editor != nullptr) {
                f->mark(false);
                return;
            }
        }
    }
    markWidget(editor, state == 1 ? Mark::Refused : Mark::Plain);
}

void Widget::leave() {
    endSetWatch();
    // Ticks made with Lasting::PastLeave are kept; only ticks_ is emptied.
    stopWaiting();
    const QList<int> ids = ticks_.keys();
    for (int id : ids) {
        stopTicking(id);
    }
}

int Widget::every(int periodMs, std::function<void()> tick, Lasting lasting) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QLatin1String(kTickName));
    // Ids come from one counter shared by both maps, so stopTicking and isTicking need not be told
    // the kind.
    const int id = ++lastTick_;
    (lasting == Lasting::PastLeave ? lastingTicks_ : ticks_).insert(id, timer);
    // The page is the context object, so the tick stops with the page.
    connect(timer, &QTimer::timeout, this, std::move(tick));
    timer->start(uiMs(periodMs));
    return id;
}

int Widget::after(int ms, std::function<void()> once) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QLatin1String(kTickName));
    timer->setSingleShot(true);
    const int id = ++lastTick_;
    ticks_.insert(id, timer);
    // Forgotten before it runs, so the function may start another or stop this one.
    connect(timer, &QTimer::timeout, this, [this, id, f = std::move(once)] {
        stopTicking(id);
        f();
    });
    timer->start(uiMs(ms));
    return id;
}

void Widget::stopTicking(int id) {
    QTimer* timer = ticks_.take(id);
    if (!timer) {
        timer = lastingTicks_.take(id);
    }
    if (timer) {
        timer->stop();
        // deleteLater, because after also calls this from inside the timer's own timeout.
        timer->deleteLater();
    }
}

bool Widget::isTicking(int id) const {
    return ticks_.contains(id) || lastingTicks_.contains(id);
}

void Widget::stopWaiting() {
    endSetWatch();
    // Read before endWaits sets both timers to -1.
    const bool giveBack = queryTimer_ > 0 || holdTimer_ > 0;
    endWaits();
    if (giveBack) {
        setEditorsEnabled(true);
    }
}

void Widget::resetFields(bool clearEditors) {
    for (FieldBase* f : fields_) {
        f->resetUnread(clearEditors);
    }
}

void Widget::holdEditors(int ms) {
    // A new hold replaces the running one; timerEvent ends it and gives the editors back.
    if (holdTimer_ > 0) {
        killTimer(holdTimer_);
    }
    setWaitCursor(true);
    setEditorsEnabled(false);
    holdTimer_ = startTimer(uiMs(ms));
}

namespace {

bool names(const std::vector<const char*>& items, const ExpectedStatus& set) {
    return std::any_of(items.begin(), items.end(), [&](const char* item) {
        // Compared by content; a null name on either side never matches.
        return item && set.item && std::strcmp(item, set.item) == 0;
    });
}

}  // namespace

bool Widget::SetResult::took(const ExpectedStatus& set) const {
    // A set counts as taken when it is neither refused, unbuilt nor unconfirmed.
    return !names(untaken, set);
}

bool Widget::SetResult::refusedSet(const ExpectedStatus& set) const {
    return names(refused, set);
}

bool Widget::SetResult::unconfirmedSet(const ExpectedStatus& set) const {
    return names(unconfirmed, set);
}

void Widget::holdForSet(bool on) {
    if (on) {
        setWaitCursor(true);
        setEditorsEnabled(false);
    } else if (!isQuerying()) {
        setWaitCursor(false);
        setEditorsEnabled(true);
    }
}

bool Widget::confirmSet(const QString& what, int ms, std::function<void(const SetResult&)> done,
                        ReadAgain readAgain) {
    endSetWatch();
    DeviceManager* dm = DeviceManager::existingInstance();
    // Ticket 0 (no manager, or no Set recorded) leaves only the timeout; the result then has
    // watched false and no warning is shown.
    const unsigned ticket = dm ? dm->lastSetTicket() : 0;
    holdForSet(true);
    setWatch_.active = true;
    setWatch_.ticket = ticket;
    setWatch_.readAgain = readAgain;
    setWatch_.ms = uiMs(ms);
    setWatch_.what = what;
    setWatch_.done = std::move(done);
    // after has already forgotten this tick when it runs; clearing tick records that, so
    // endSetWatch does not stop it again.
    setWatch_.tick = after(ms, [this] {
        setWatch_.tick = 0;
        checkSetWatch(true);
    });
    if (ticket == 0) {
        return false;
    }
    // Claimed before listening. The connection is queued, so each check runs after the observer's
    // emit has returned.
    dm->claimSet(ticket);
    setWatch_.statuses = connect(
        DeviceObserver::instance(), &DeviceObserver::deviceResponse, this,
        [this] { checkSetWatch(false); }, Qt::QueuedConnection);
    // Statuses may be in already.
    checkSetWatch(false);
    return true;
}

void Widget::checkSetWatch(bool timedOut) {
    if (!setWatch_.active) {
        return;
    }
    DeviceManager* dm = DeviceManager::existingInstance();
    if (!dm) {
        endSetWatch();
        return;
    }
    SetResult result;
    QString text;
    if (setWatch_.ticket == 0) {
        if (!timedOut) {
            return;
        }
    } else {
        const SetConfirmations::Outcome o = dm->setOutcome(setWatch_.ticket);
        // Waits for every expected status unless the timeout fired, in which case whatever is
        // known is told.
        if (!o.complete() && !timedOut) {
            return;
        }
        // " (item, item)" for the sets named, each once; empty when none is known.
        const auto named = [](const std::vector<const char*>& sets) {
            QStringList items;
            for (const char* item : sets) {
                const QString name =
                    item ? QCoreApplication::translate("SetConfirmations", item) : QString();
                if (!name.isEmpty() && !items.contains(name)) {
                    items << name;
                }
            }
            return items.isEmpty() ? QString()
                                   : QStringLiteral(" (%1)").arg(items.join(QStringLiteral(", ")));
        };
        const QString again = setWatch_.readAgain == ReadAgain::PressGet
                                  ? tr("press Get")
                                  : tr("press Back and open this page again");
        const bool answers = dm->answersSets();
        // At most one message, by precedence: refused, then unbuilt, then unanswered, the last
        // only when the receiver answers Sets. For example, one refused set of two gives the
        // press-again text, while all refused says nothing was changed.
        if (!o.refused.empty()) {
            text = o.allRefused() ? tr("The receiver refused the %1%2: nothing was changed.")
                                        .arg(setWatch_.what, named(o.refused))
                                  : tr("The receiver refused the %1%2: %3 to see what it has.")
                                        .arg(setWatch_.what, named(o.refused), again);
        } else if (!o.unbuilt.empty()) {
            text = tr("Part of the %1%2 could not be sent: %3 to see what the receiver has.")
                       .arg(setWatch_.what, named(o.unbuilt), again);
        } else if (!o.complete() && answers) {
            text = tr("The receiver did not confirm the %1%2: %3 to see what it has.")
                       .arg(setWatch_.what, named(o.unanswered), again);
        }
        result.watched = true;
        result.refused = o.refused;
        // Unbuilt sets count as refused in the result. Unanswered ones count as unconfirmed only
        // when the receiver answers Sets; otherwise they neither warn nor count.
        result.refused.insert(result.refused.end(), o.unbuilt.begin(), o.unbuilt.end());
        if (answers) {
            result.unconfirmed = o.unanswered;
        }
        result.untaken = result.refused;
        result.untaken.insert(result.untaken.end(), result.unconfirmed.begin(),
                              result.unconfirmed.end());
        // taken is true exactly when no warning is shown.
        result.taken = text.isEmpty();
    }
    // Moved out first, because endSetWatch resets setWatch_, which would drop done.
    const std::function<void(const SetResult&)> done = std::move(setWatch_.done);
    // The page is back before anything is said: what the words point to can be pressed.
    endSetWatch();
    if (!text.isEmpty()) {
        showWarning(this, tr("Warning"), text);
    }
    if (done) {
        done(result);
    }
}

void Widget::endSetWatch() {
    // Does nothing when no Set is watched, so every path may call it.
    if (!setWatch_.active) {
        return;
    }
    QObject::disconnect(setWatch_.statuses);
    if (setWatch_.tick != 0) {
        stopTicking(setWatch_.tick);
    }
    if (setWatch_.ticket != 0) {
        if (DeviceManager* dm = DeviceManager::existingInstance()) {
            dm->forgetSet(setWatch_.ticket);
        }
    }
    setWatch_ = SetWatch{};
    holdForSet(false);
}

void Widget::warnPortChange(PortChange change, const SetResult& result) {
    DeviceManager* dm = DeviceManager::existingInstance();
    if (!dm || !dm->isSerialConnection()) {
        return;
    }
    const ExpectedStatus& set =
        change == PortChange::Baud ? SetStatus::kComBaud : SetStatus::kSerialOutputOff;
    // A refused change left the port as it was, so nothing is said; an unconfirmed one turns "has
    // been" into "may have been".
    if (result.refusedSet(set)) {
        return;
    }
    const bool sure = !result.unconfirmedSet(set);
    QString text;
    if (change == PortChange::Baud) {
        text = sure ? tr("Serial port's baud rate has been changed, reconnect if you want to "
                         "continue using it.")
                    : tr("Serial port's baud rate may have been changed, reconnect if you want "
                         "to continue using it.");
    } else {
        text = sure ? tr("Serial port's output has been stopped, reconnect if you want to "
                         "continue using it.")
                    : tr("Serial port's output may have been stopped, reconnect if you want to "
                         "continue using it.");
    }
    showWarning(this, tr("Warning"), text);
}

QLabel* Widget::notReadLine(bool atFoot) {
    // The label is made once, and atFoot matters only on that first call. Without a box, grid or
    // form layout the label is left unplaced.
    if (notReadLine_ == nullptr) {
        notReadLine_ = new QLabel(this);
        notReadLine_->setObjectName(QStringLiteral("notReadLine"));
        notReadLine_->setWordWrap(true);
        notReadLine_->hide();
        if (!atFoot) {
            return notReadLine_;
        }
        if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
            box->addWidget(notReadLine_);
        } else if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            // Adds a new row under the last one, spanning every column.
            grid->addWidget(notReadLine_, grid->rowCount(), 0, 1, -1);
        } else if (auto* form = qobject_cast<QFormLayout*>(layout())) {
            form->addRow(notReadLine_);
        }
    }
    return notReadLine_;
}

void Widget::sayNotRead(const QStringList& names, const QString& more) {
    QLabel* line = notReadLine();
    QStringList parts;
    if (!names.isEmpty()) {
        parts << notReadText(names, getKey_);
    }
    if (!more.isEmpty()) {
        parts << more;
    }
    line->setText(parts.join(QLatin1Char(' ')));
    // Hidden when there are neither names nor more text.
    line->setVisible(!parts.isEmpty());
}

void Widget::beginQuery(Query query) {
    // Ends any earlier query before its state is replaced.
    cutAnswers();
    notCame_.clear();
    if (notReadLine_ != nullptr && query.timeoutMs_ > 0) {
        notReadLine_->clear();
        notReadLine_->hide();
    }
    query_ = std::move(query);
    *query_.began_ = FieldBase::editClock();
    queryBegan_ = *query_.began_;
    listening_ = true;
    // Each query gets a new serial_, which is passed to each entry's join and checked by
    // answerIsCurrent, so answers tagged for an earlier query are dropped.
    ++serial_;
    receivedMask_ = 0;
    const std::size_t n = query_.entries_.size();
    // One bit per entry, e.g. 3 entries give 0b111; 32 or more set all bits, avoiding a 32-bit
    // shift.
    expectedMask_ = n >= 32 ? ~0u : (1u << n) - 1u;
    const bool waits = query_.timeoutMs_ > 0;
    if (waits) {
        setWaitCursor(true);
    }
    if (query_.resetsNamed_) {
        for (FieldBase* f : query_.resets_) {
            f->resetUnread(query_.clearShown_);
        }
    } else {
        resetFields(query_.clearShown_);
    }
    if (waits) {
        // Only a waiting query flags fields as being filled by it; cutAnswers clears the flags.
        filling_ = query_.resetsNamed_ ? query_.resets_ : fields_;
        for (FieldBase* f : filling_) {
            f->fillByQuery(true);
        }
    }
    if (waits) {
        setEditorsEnabled(false);
    }
    for (std::size_t i = 0; i < n; ++i) {
        query_.entries_[i].join(this, static_cast<int>(i), serial_);
    }
    const unsigned serial = serial_;
    // Cached answers are replayed at once. answerIsCurrent is checked again on each step, so the
    // loop stops once a replay has ended the query.
    for (std::size_t i = 0; i < n && answerIsCurrent(serial); ++i) {
        if (query_.entries_[i].cached && query_.entries_[i].cached()) {
            typedAnswerArrived(static_cast<int>(i), serial);
        }
    }
}

void Widget::armQueryTimer(int timeoutMs) {
    if (queryTimer_ > 0) {
        killTimer(queryTimer_);
    }
    queryTimer_ = -1;
    // With every answer already in from the cache, the query is over and no timer starts. A
    // negative timeoutMs takes the query's own timeout, and 0 starts none.
    if (!listening_) {
        return;  // every answer came at once
    }
    const int ms = timeoutMs >= 0 ? timeoutMs : query_.timeoutMs_;
    if (ms > 0) {
        queryTimer_ = startTimer(uiMs(ms));
    }
}

void Widget::typedAnswerArrived(int index, unsigned serial) {
    if (!answerIsCurrent(serial) || index < 0 ||
        index >= static_cast<int>(query_.entries_.size())) {
        return;
    }
    receivedMask_ |= 1u << index;
    // An untilTimeOut_ query keeps collecting until the timer fires, however many answers arrive.
    if (query_.untilTimeOut_ || (receivedMask_ & expectedMask_) != expectedMask_) {
        return;
    }
    // Copied out first, so whenAll may begin another query.
    const std::function<void()> whenAll = query_.whenAll_;
    endQuery();
    if (whenAll) {
        whenAll();
    }
}

void Widget::endQuery() {
    if (queryTimer_ > 0) {
        killTimer(queryTimer_);
    }
    queryTimer_ = -1;
    cutAnswers();
    // A Set still held keeps the page until its outcome is told.
    if (!setWatch_.active) {
        setWaitCursor(false);
        setEditorsEnabled(true);
    }
}

void Widget::warnTimedOut(unsigned receivedMask) {
    // Warns only when no answer came at all; partial answers are named through notCame_ instead.
    if (receivedMask != 0) {
        return;
    }
    switch (query_.warning_) {
        case TimeoutWarning::IfNothingCame:
            showWarning(this, tr("Warning"), tr("Failed to get parameters!"));
            break;
        case TimeoutWarning::IfNothingCameTitleCase:
            showWarning(this, tr("Warning"), tr("Failed To Get Parameters! "));
            break;
        case TimeoutWarning::Never:
            break;
    }
}

void Widget::timerEvent(QTimerEvent* event) {
    const int id = event->timerId();
    // The hold timer ends the hold and gives the editors back.
    if (id == holdTimer_ && holdTimer_ > 0) {
        killTimer(holdTimer_);
        holdTimer_ = -1;
        setWaitCursor(false);
        setEditorsEnabled(true);
        return;
    }
    if (id != queryTimer_ || queryTimer_ < 1) {
        QWidget::timerEvent(event);
        return;
    }
    killTimer(queryTimer_);
    queryTimer_ = -1;
    if (!setWatch_.active) {
        setWaitCursor(false);
    }
    const unsigned received = receivedMask_;
    // The callbacks are copied before cutAnswers ends the query's entries, and answers are cut
    // before any warning or callback runs.
    const std::function<void(bool)> after = query_.afterTimeOut_;
    const std::function<void(const QStringList&)> naming = query_.afterTimeOutNaming_;
    // Collects the labels of entries that gave no answer, for the first 32 only; beginQuery
    // empties notCame_.
    for (std::size_t i = 0; i < query_.entries_.size() && i < 32; ++i) {
        if ((received & (1u << i)) == 0 && !query_.entries_[i].label.isEmpty()) {
            notCame_ << query_.entries_[i].label;
        }
    }
    cutAnswers();
    warnTimedOut(received);
    if (notReadLine_ != nullptr) {
        sayNotRead(notCame_);
    }
    if (after) {
        // Receives true when at least one answer came.
        after(received != 0);
    }
    if (naming) {
        naming(QStringList(notCame_));
    }
    // A Set still being watched keeps the editors until its outcome is told.
    if (!setWatch_.active) {
        setEditorsEnabled(true);
    }
}

void Widget::cutAnswers() {
    listening_ = false;
    // Moved to a local and emptied, so a second call finds no fields to unflag.
    const std::vector<FieldBase*> filled = std::move(filling_);
    filling_.clear();
    for (FieldBase* f : filled) {
        f->fillByQuery(false);
    }
    if (query_.entries_.empty()) {
        return;
    }
    for (Query::Entry& e : query_.entries_) {
        e.cut(this);
    }
    query_.entries_.clear();
}

}  // namespace Varnok
