#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "device_observer.h"
#include "field.h"
#include "prompts.h"
#include "request_result.h"

class QAction;
class QComboBox;
class QLabel;
class QTimer;

namespace Varnok {

class FieldBase;
struct Refusal;
struct ExpectedStatus;

using ValueHash = QHash<QString, QVariant>;

// The message box a page's own words give a refusal: its icon, title and first line.
struct RefusalBox {
    Prompts::Kind icon;
    QString title;
    QString text;
};

// Base of every page, of the menu and of the frame. Holds the values handed to the next page,
// the soft-key actions, the wait cursor and the query cycle that every asking page runs.
class Widget : public QWidget {
    Q_OBJECT

public:
    // What a query says when its time is up.
    enum class TimeoutWarning {
        IfNothingCame,           // "Failed to get parameters!" when no answer came at all
        IfNothingCameTitleCase,  // the satellite channel page's own wording of it
        Never,
    };

    // The answers of one query and how it waits. Each answer is a hub signal and what the
    // page does with it; the list is joined when the query begins and cut when it ends.
    class Query {
    public:
        // timeoutMs 0 only listens: no wait cursor, editors left on, no time-out.
        explicit Query(int timeoutMs = 0) : timeoutMs_(timeoutMs) {}

        // A handler that returns bool may decline the answer (false): it is not this query's
        // and does not count towards its end.
        template <class... Args, class F>
        Query& on(void (DeviceObserver::*signal)(Args...), F handler);
        // As on(), and also taken at once from what the device manager already holds.
        template <class F>
        Query& onCached(void (DeviceObserver::*signal)(), F handler);
        // The answer's value goes into the field as the receiver reported it, unless the user
        // set the field while the query was out: the answer of a signal that carries its
        // value needs no handler. value, when given, turns what the
        // signal carries into the field's value; when it gives std::optional, none declines
        // the answer (not this query's).
        template <class V, class T>
        Query& into(void (DeviceObserver::*signal)(V), Field<T>& field);
        template <class V, class T, class F>
        Query& into(void (DeviceObserver::*signal)(V), Field<T>& field, F value);
        // Names the answer joined last, as the page's line names it when it does not come
        // ("RTK settings"): at the time-out the page is told the names of those that did not.
        Query& named(const QString& label) {
            if (!entries_.empty()) {
                entries_.back().label = label;
            }
            return *this;
        }
        // No answer joined.
        bool empty() const { return entries_.empty(); }
        // Beginning also empties the page's bound editors.
        Query& clearShown() {
            clearShown_ = true;
            return *this;
        }
        // Answers do not end the wait; only the time does.
        Query& untilTimeOut() {
            untilTimeOut_ = true;
            return *this;
        }
        Query& warn(TimeoutWarning w) {
            warning_ = w;
            return *this;
        }
        // Runs at the time-out, after the warning; told whether any answer came.
        Query& afterTimeOut(std::function<void(bool anyCame)> f) {
            afterTimeOut_ = std::move(f);
            return *this;
        }
        // Runs at the time-out, after afterTimeOut, with the names of the answers that did not
        // come (named()): for a page whose answers another page asks for.
        Query& afterTimeOutNaming(std::function<void(const QStringList& notCame)> f) {
            afterTimeOutNaming_ = std::move(f);
            return *this;
        }
        // Runs once every answer is in and the query has ended; not on a time-out.
        Query& whenAll(std::function<void()> f) {
            whenAll_ = std::move(f);
            return *this;
        }
        // Beginning resets only these bound fields (by default every bound field of the page),
        // so a query for one group keeps what the user typed in another.
        Query& resets(std::vector<FieldBase*> fields) {
            resets_ = std::move(fields);
            resetsNamed_ = true;
            return *this;
        }

    private:
        friend class Widget;
        struct Entry {
            // Joins the answer; the page is told of it as answer `index` of query `serial`.
            std::function<void(Widget*, int index, unsigned serial)> join;
            std::function<void(Widget*)> cut;
            // Takes the answer from what the device manager holds; false when declined.
            std::function<bool()> cached;
            QString label;
        };
        std::vector<Entry> entries_;
        int timeoutMs_;
        bool clearShown_ = false;
        bool untilTimeOut_ = false;
        TimeoutWarning warning_ = TimeoutWarning::IfNothingCame;
        std::function<void(bool)> afterTimeOut_;
        std::function<void(const QStringList&)> afterTimeOutNaming_;
        std::function<void()> whenAll_;
        std::vector<FieldBase*> resets_;
        bool resetsNamed_ = false;
        // The edit clock when the query began: what the user set since, an answer leaves.
        std::shared_ptr<std::uint64_t> began_ = std::make_shared<std::uint64_t>(0);
    };

    // How long a page's tick lives: until the page is left, or past it (a poll the page keeps
    // while hidden); stopTicking ends either.
    enum class Lasting { UntilLeft, PastLeave };

    static constexpr int kQueryTimeoutDefaultMs = 5000;

    explicit Widget(QWidget* parent = nullptr);
    ~Widget() override;

    virtual void activate() {}
    virtual void setParams(const ValueHash& values, Widget* from);
    virtual bool hasSipAction() const { return false; }
    virtual bool hasBackAction() const { return true; }
    virtual void deactivate() {}
    virtual void setEditorsEnabled(bool enabled);
    // The frame that holds the pages, and the page it shows.
    virtual bool holdsPages() const { return false; }
    virtual const Widget* shownPage() const { return nullptr; }

    ValueHash& values() { return values_; }
    const ValueHash& values() const { return values_; }

    // A soft-key action. A request it sends tells its outcome through request(), ask() or
    // tellRequest(): a full queue says "The receiver is busy, try again." at once.
    QAction* createAction(const QString& text, QObject* parent);
    void clearActions();

    // true pushes the wait cursor once, false pops the one this page pushed.
    void setWaitCursor(bool on);
    bool holdsWaitCursor() const { return waitCursor_; }
    void markInput(int state, QWidget* editor);

    // Called by the frame when the page is left: stops a query that is out and gives back the
    // cursor, so nothing of this page acts later.
    void leave();

    bool isQuerying() const { return queryTimer_ > 0; }
    // Every tick's timer is a child named so, for tests that fire them.
    static constexpr const char* kTickName = "pageTick";

    // Fields bound to this page's editors (FieldBinder lists them here).
    void addField(FieldBase* field) { fields_.push_back(field); }
    const std::vector<FieldBase*>& fields() const { return fields_; }
    // Why a Set must stop, over the fields; marks the fields concerned.
    // The page's own texts come first ("Please enter parameters.", "Parameters invalid!",
    // "Parameters out of range."), then the texts that name a field: every such field, one
    // line each, in one message. A field whose editor
    // the page does not let the user change (allowEdits) is left out: its value goes out
    // only as read.
    std::optional<Refusal> refusalOf(std::initializer_list<const FieldBase*> fields);
    // The same over every field of the page whose row is shown: a page need not list its
    // fields per mode.
    std::optional<Refusal> refusalOf();
    // The fields refusalOf() looks at: their row is shown and the user may change them.
    std::vector<const FieldBase*> fieldsInView() const;
    // Says why a Set stops: in the page's box when it has one (its text first), then the
    // field's name and the cause; otherwise in the box of the refusal's kind.
    void tellRefusal(const Refusal& refusal, const std::optional<RefusalBox>& box = std::nullopt);
    // refusalOf() told as above; true when the Set must stop.
    bool refuses(const std::optional<RefusalBox>& box = std::nullopt);
    // The error box with the page's own first line.
    RefusalBox errorBox(const QString& text) const;
    // "Please enter parameters." in the error box.
    RefusalBox missingBox() const;
    // "Please enter parameters.", then a line per missing field: its name and why.
    void tellMissing(const QStringList& lines);
    // A page line that names the field and the cause itself: said once, in the error box.
    void tellNamed(Refusal::Kind kind, const QString& text);

    // The outcome of a request: true when the session took it. A full queue gives the one
    // busy message at once and ends any wait; no session, or a request that built nothing,
    // says so.
    bool tellRequest(RequestResult result);
    // The outcome of a poll's request. A refusal (or a poll that built nothing) says its message
    // once and stays silent on the polls refused after it until one is taken; no session is silent,
    // since the connection's loss is said where it happens.
    bool tellPoll(RequestResult result);
    // Runs a request; true when it was taken. Requests that report no outcome count as taken;
    // none for an optional outcome is a request the device layer refused and said why.
    template <class F>
    bool request(F&& send) {
        using Result = std::invoke_result_t<F&>;
        if constexpr (std::is_same_v<Result, RequestResult>) {
            return tellRequest(send());
        } else if constexpr (std::is_same_v<Result, std::optional<RequestResult>>) {
            const std::optional<RequestResult> result = send();
            return result && tellRequest(*result);
        } else {
            send();
            return true;
        }
    }

signals:
    void editorEnabled(bool enabled);

protected:
    // The base turns the editor of every bound field on and off with the page's editors
    // (each only while its field allows edits), before the page's own rules (editorRules).
    // A page that lists its editors in its own setEditorsEnabled does not call this.
    void switchFieldEditors() { switchesFields_ = true; }
    // The page's enabling rules for what the base does not switch (keys, containers, an
    // editor that follows another's state); run by the base's setEditorsEnabled.
    virtual void editorRules(bool /*enabled*/) {}
    // Begins a query: cursor, fields reset to unread, editors off, answers joined, requests
    // sent, timer. The time-out and busy messages are the base's.
    template <class Requests>
    void ask(Query query, Requests&& requests) {
        beginQuery(std::move(query));
        if constexpr (std::is_same_v<std::invoke_result_t<Requests&>, RequestResult>) {
            if (!tellRequest(requests())) {
                return;
            }
            armQueryTimer(-1);
        } else {
            requests();
            armQueryTimer(-1);
        }
    }
    // The user set the field since the last query began: a late answer leaves it.
    bool editedInQuery(const FieldBase& field) const { return field.editedSince(queryBegan_); }
    // An answer's code in the box bound to field (showReportedCode: one no item carries is
    // shown, marked and kept as read), unless the user set the field since the query began.
    void showCode(Field<int>& field, QComboBox* box, int code, const QString& what = QString(),
                  const QString& shown = QString()) {
        if (!editedInQuery(field)) {
            showReportedCode(field, box, code, what, shown);
        }
    }
    // A Set is not read back: editors off and the wait cursor for ms, then back.
    void holdEditors(int ms);
    // How the page reads what the receiver has again, named in what a Set's outcome says.
    enum class ReadAgain {
        PressGet,    // the page's Get key
        ReopenPage,  // a page without Get: Back, then open it again
    };
    // What became of a Set confirmSet watched.
    struct SetResult {
        // Its sets waited for response statuses (the new protocol); false: nothing to confirm.
        bool watched = false;
        // Nothing refused and no status known to come missing.
        bool taken = true;
        // What the sets refused or could not send.
        std::vector<const char*> refused;
        // What a receiver known to answer sets left unanswered.
        std::vector<const char*> unconfirmed;
        // Both of the above.
        std::vector<const char*> untaken;
        bool took(const ExpectedStatus& set) const;
        bool refusedSet(const ExpectedStatus& set) const;
        bool unconfirmedSet(const ExpectedStatus& set) const;
    };
    // After a Set the session took: holds the page (holdForSet) until the outcome is known,
    // gives it back, then says once what went wrong. Where the sets wait for response statuses
    // (the new protocol) that is when every status is in, or at ms, the page's set time: that
    // the receiver refused the Set, naming what it refused, or, from a receiver known to answer
    // sets, that it did not confirm it, naming what went unanswered; each with the page's way
    // to read again. A receiver that has never answered a set is not blamed for its silence.
    // Otherwise the page is held for ms. what names the Set ("RTK settings"). done, when
    // given, runs once at the end with what became of the Set, unless the page is left first.
    // True when the Set's sets are watched.
    bool confirmSet(const QString& what, int ms, std::function<void(const SetResult&)> done = {},
                    ReadAgain readAgain = ReadAgain::PressGet);
    bool confirmingSet() const { return setWatch_.active; }
    // What a Set changed on the serial port the program is connected through.
    enum class PortChange { Baud, OutputStopped };
    // On a serial connection, after a Set that moved the port's rate or stopped its output: the
    // reconnect warning, unless the receiver refused that set; one it did not confirm "may
    // have" changed.
    void warnPortChange(PortChange change, const SetResult& result);
    // How confirmSet holds the page: the wait cursor and the editors off, given back unless a
    // query is still out. A panel inside another page's window holds through that window.
    virtual void holdForSet(bool on);
    // The page's other timers (a status poll, a pause before a read-back), on the timer scale.
    // Each stops when the page is left. The id is for stopTicking; ids are never 0.
    int every(int periodMs, std::function<void()> tick, Lasting lasting = Lasting::UntilLeft);
    int after(int ms, std::function<void()> once);
    void stopTicking(int id);
    bool isTicking(int id) const;
    // The names of the last query's answers that did not come by its time-out (only those
    // the query named); empty while a query is out and after one whose answers all came.
    const QStringList& notCame() const { return notCame_; }
    // The page's line for what was not read, made on first use and placed at the foot of the
    // page's layout (unless atFoot is false: the page places it): hidden while a query is out,
    // and at a query's time-out it names what did not come (notReadText). The page may say
    // more in it (sayNotRead).
    QLabel* notReadLine(bool atFoot = true);
    // Shows the line for names, with more after it (what no Get can read); none hides it.
    void sayNotRead(const QStringList& names, const QString& more = QString());
    // How the line names the key that reads the receiver, where the page has two of that name.
    void nameGetKey(const QString& key) { getKey_ = key; }
    // That name; empty for the plain "Get".
    const QString& getKey() const { return getKey_; }
    // Stops a query or hold that is out, cuts the answers and gives back the cursor (and, when
    // a query or a hold was out, the editors).
    void stopWaiting();
    // Every bound field back to unread; clearEditors also empties what they show.
    void resetFields(bool clearEditors);

    void endQuery();
    void timerEvent(QTimerEvent* event) override;

private:
    void beginQuery(Query query);
    std::optional<Refusal> refusalAmong(const std::vector<const FieldBase*>& all);
    // The time-out's warning, when no answer came at all.
    void warnTimedOut(unsigned receivedMask);
    // timeoutMs -1: the one the query carries.
    void armQueryTimer(int timeoutMs);
    void typedAnswerArrived(int index, unsigned serial);
    bool answerIsCurrent(unsigned serial) const { return listening_ && serial == serial_; }
    void cutAnswers();
    void tellBusy();
    void tellNoSession();
    void tellNothingSent();
    void endWaits();
    // A failure of the device layer: told once, on the page the user sees, unless that page
    // has already said something since (its own word on the request that failed).
    void onRequestFailed(const QString& message);
    bool isPageShown() const;
    // The Set being confirmed, if any: checked at each status and at its time.
    void checkSetWatch(bool timedOut);
    void endSetWatch();
    struct SetWatch {
        bool active = false;
        unsigned ticket = 0;  // 0: nothing to confirm, only held
        ReadAgain readAgain = ReadAgain::PressGet;
        int ms = 0;  // the set time, scaled
        QString what;
        int tick = 0;
        QMetaObject::Connection statuses;
        std::function<void(const SetResult&)> done;
    };

    ValueHash values_;
    bool waitCursor_ = false;
    int queryTimer_ = -1;
    unsigned receivedMask_ = 0;
    unsigned expectedMask_ = 0;
    // The query being listened to: its serial tells a late answer of an earlier one.
    Query query_;
    bool listening_ = false;
    std::uint64_t queryBegan_ = 0;
    unsigned serial_ = 0;
    int holdTimer_ = -1;
    QStringList notCame_;
    QLabel* notReadLine_ = nullptr;
    QString getKey_;
    std::vector<FieldBase*> fields_;
    // The fields a waiting query is filling: not marked red until it is over.
    std::vector<FieldBase*> filling_;
    bool switchesFields_ = false;
    QHash<int, QTimer*> ticks_;
    QHash<int, QTimer*> lastingTicks_;
    bool pollRefused_ = false;
    int lastTick_ = 0;
    SetWatch setWatch_;
};

template <class... Args, class F>
Widget::Query& Widget::Query::on(void (DeviceObserver::*signal)(Args...), F handler) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    Entry e;
    e.join = [signal, handler, connection](Widget* page, int index, unsigned serial) {
        *connection = QObject::connect(
            DeviceObserver::instance(), signal, page,
            [page, handler, index, serial](Args... args) {
                if (!page->answerIsCurrent(serial)) {
                    return;
                }
                bool taken = true;
                if constexpr (std::is_invocable_v<F, Args...>) {
                    if constexpr (std::is_same_v<std::invoke_result_t<F, Args...>, bool>) {
                        taken = handler(args...);
                    } else {
                        handler(args...);
                    }
                } else {
                    if constexpr (std::is_same_v<std::invoke_result_t<F>, bool>) {
                        taken = handler();
                    } else {
                        handler();
                    }
                }
                if (taken) {
                    page->typedAnswerArrived(index, serial);
                }
            },
            Qt::QueuedConnection);
    };
    e.cut = [connection](Widget*) { QObject::disconnect(*connection); };
    entries_.push_back(std::move(e));
    return *this;
}

template <class V, class T>
Widget::Query& Widget::Query::into(void (DeviceObserver::*signal)(V), Field<T>& field) {
    return on(signal, [&field, began = began_](V v) {
        if (!field.editedSince(*began)) {
            field.setReported(static_cast<T>(v));
        }
    });
}

template <class V, class T, class F>
Widget::Query& Widget::Query::into(void (DeviceObserver::*signal)(V), Field<T>& field, F value) {
    return on(signal, [&field, value, began = began_](V v) {
        using R = std::invoke_result_t<F, V>;
        if constexpr (std::is_same_v<R, std::optional<T>>) {
            const std::optional<T> taken = value(v);
            if (!taken) {
                return false;
            }
            if (!field.editedSince(*began)) {
                field.setReported(*taken);
            }
        } else if (!field.editedSince(*began)) {
            field.setReported(static_cast<T>(value(v)));
        }
        return true;
    });
}

template <class F>
Widget::Query& Widget::Query::onCached(void (DeviceObserver::*signal)(), F handler) {
    on(signal, handler);
    entries_.back().cached = [handler] {
        if constexpr (std::is_same_v<std::invoke_result_t<F>, bool>) {
            return handler();
        } else {
            handler();
            return true;
        }
    };
    return *this;
}

}  // namespace Varnok
