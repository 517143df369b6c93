// The typed query of the page base: answers joined by pointer to member, the time-out said
// once, fields reset to unread when a query begins, and request outcomes turned into one
// message.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include <functional>

#include "device_manager.h"
#include "device_observer.h"
#include "field.h"
#include "shell_test_pages.h"

namespace varnok_test {
namespace {

using Varnok::DeviceObserver;
using Varnok::RequestResult;

// Asks for the device information and the battery grade; its one field shows the grade.
class AskingPage : public Varnok::Widget {
public:
    // The Get action runs the same three-second query that tests call through askBoth, so
    // triggering it goes through the page's own key path.
    AskingPage() {
        edit = new QLineEdit(this);
        otherEdit = new QLineEdit(this);
        Varnok::FieldBinder(this).bind(battery, edit).bind(other, otherEdit);
        get = createAction("Get", this);
        connect(get, &QAction::triggered, this, [this] { askBoth(3000); });
    }
    // The query waits for both device information and a battery grade; with clear set, the bound
    // editors are also emptied as the query begins.
    void askBoth(int timeoutMs, bool clear = false) {
        Query q(timeoutMs);
        if (clear) {
            q.clearShown();
        }
        ask(q.on(&DeviceObserver::deviceInfo, [this] { ++deviceInfos; })
                .on(&DeviceObserver::batteryLife,
                    [this](int grade) {
                        // Reporting the grade into the bound field both shows it in edit and marks
                        // the field Read, which the first test checks.
                        grades.push_back(grade);
                        battery.setReported(QString::number(grade));
                    }),
            [this] {
                // The request step returns whatever outcome the test put in the field, so a case
                // can make the session refuse without a receiver.
                ++requests;
                return outcome;
            });
    }
    // Waits out the full three seconds even after answers come; the after-time-out step records
    // whether any answer arrived, which WaitingTheWholeTime compares with its case.
    void askUntilTimeOut(Varnok::Widget::TimeoutWarning warning) {
        ask(Query(3000)
                .untilTimeOut()
                .warn(warning)
                .on(&DeviceObserver::deviceInfo, [this] { ++deviceInfos; })
                .afterTimeOut([this](bool anyCame) { afterTimeOut.push_back(anyCame); }),
            [] {});
    }
    // A query with no time-out: onCached hands over the cached device information at once, and the
    // grade comes from the next battery answer.
    void listen() {
        ask(Query()
                .onCached(&DeviceObserver::deviceInfo, [this] { ++deviceInfos; })
                .on(&DeviceObserver::batteryLife, [this](int grade) { grades.push_back(grade); }),
            [] {});
    }
    // Waits for the given grade only; other grades are answers to someone else's question.
    void askForGrade(int wanted, std::vector<Varnok::FieldBase*> resets) {
        // Only the fields in resets go back to Unread; the handler's bool decides whether an
        // answer counts, so false keeps the query open.
        ask(Query(60000)
                .resets(std::move(resets))
                .on(&DeviceObserver::batteryLife,
                    [this, wanted](int grade) {
                        grades.push_back(grade);
                        // For wanted 4, a grade of 3 is recorded but returns false, so the query
                        // stays out until a 4 arrives.
                        return grade == wanted;
                    })
                .whenAll([this] { whenAllRan.push_back(isQuerying()); }),
            [] {});
    }
    // Two answers and a step after them, with a time-out of its own.
    void askWithStep(int timeoutMs) {
        // Both answers are needed for the whenAll step; if the time-out comes first, only
        // afterTimeOut runs, with true when one answer came.
        ask(Query(timeoutMs)
                .on(&DeviceObserver::deviceInfo, [this] { ++deviceInfos; })
                .on(&DeviceObserver::batteryLife, [this](int grade) { grades.push_back(grade); })
                .whenAll([this] { whenAllRan.push_back(isQuerying()); })
                .afterTimeOut([this](bool anyCame) { afterTimeOut.push_back(anyCame); }),
            [] {});
    }
    // Records the state the base sets before passing it on, so tests can tell when editors are
    // held and when they are given back.
    void setEditorsEnabled(bool on) override {
        editorsOn = on;
        Widget::setEditorsEnabled(on);
    }
    using Widget::after;
    using Widget::every;
    using Widget::holdEditors;
    using Widget::isTicking;
    using Widget::stopTicking;
    using Widget::tellPoll;

    Varnok::Field<QString> battery{QStringLiteral("Battery Power")};
    Varnok::Field<QString> other{QStringLiteral("Other")};
    QLineEdit* edit = nullptr;
    QLineEdit* otherEdit = nullptr;
    // Each entry is isQuerying() at the moment the step ran; the tests expect false, showing the
    // step runs after the query has ended.
    std::vector<bool> whenAllRan;
    QAction* get = nullptr;
    // Accepted by default, so askBoth starts a real wait unless a test sets a refusal first.
    RequestResult outcome = RequestResult::Accepted;
    bool editorsOn = true;
    int requests = 0;
    int deviceInfos = 0;
    std::vector<int> grades;
    std::vector<bool> afterTimeOut;
};

class TypedQueryTest : public ShellTest {
protected:
    // Clears the prompts after the page opens, so texts() holds only what the test's own steps
    // made the page say.
    AskingPage* open() {
        auto* page = new AskingPage;
        frame->registerPage("Asking", page);
        frame->onCommand("Asking");
        harness->prompts.shown.clear();
        return page;
    }
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const auto& s : harness->prompts.shown) {
            out.push_back(s.text);
        }
        return out;
    }
    // Emits the two answers askBoth waits for, device information first; the handlers then run
    // from the event loop.
    static void emitBoth(int grade) {
        emit DeviceObserver::instance()->deviceInfo();
        emit DeviceObserver::instance()->batteryLife(grade);
    }
};

TEST_F(TypedQueryTest, AnswersArriveWithTheirValuesAndEndTheQuery) {
    // At scale 1 the 60-second time-out stays far off, so only the emitted answers can end the
    // query.
    Varnok::setUiScale(1.0);
    AskingPage* page = open();
    page->askBoth(60000);
    // While the query is out, the page holds its editors, the back action and the wait cursor; all
    // three are given back once it ends.
    EXPECT_FALSE(page->editorsOn);
    EXPECT_FALSE(frame->backAction()->isEnabled());
    EXPECT_TRUE(page->holdsWaitCursor());
    emitBoth(7);
    // Answers reach the page through posted events, so the test spins the loop until the query
    // reports it has ended.
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    EXPECT_EQ(page->deviceInfos, 1);
    EXPECT_EQ(page->grades, std::vector<int>{7});
    EXPECT_EQ(page->edit->text(), "7");
    EXPECT_EQ(page->battery.provenance(), Varnok::Provenance::Read);
    EXPECT_TRUE(page->editorsOn);
    EXPECT_FALSE(page->holdsWaitCursor());
    // Cut once the query ended: a later answer reaches nothing.
    emitBoth(8);
    // Running the posted events gives the late answer every chance to arrive; the grades stay at
    // {7} and no message appears.
    ShellHarness::deliver();
    EXPECT_EQ(page->grades, std::vector<int>{7});
    EXPECT_TRUE(texts().empty());
}

TEST_F(TypedQueryTest, SilenceWarnsOnceAndALateAnswerIsIgnored) {
    AskingPage* page = open();
    // Set after open, so the three-second query the Get key starts falls due at the next pass of
    // the event loop with nothing answered.
    Varnok::setUiScale(0.0);
    page->get->trigger();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return page->editorsOn; }));
    ShellHarness::deliver();
    // The warning is shown once, under the title Warning, and the late answer at 214 neither
    // records a grade nor adds a second message.
    EXPECT_EQ(texts(), std::vector<QString>{"Failed to get parameters!"});
    EXPECT_EQ(harness->prompts.shown[0].title, "Warning");
    EXPECT_TRUE(frame->backAction()->isEnabled());
    EXPECT_FALSE(page->holdsWaitCursor());
    emitBoth(3);
    ShellHarness::deliver();
    EXPECT_TRUE(page->grades.empty());
    EXPECT_EQ(texts().size(), 1u);
}

TEST_F(TypedQueryTest, OneAnswerOfTwoStaysSilentAndTheNextQueryStartsUnread) {
    AskingPage* page = open();
    page->askBoth(3000);
    // Only one of the two answers comes, and sending the posted events delivers it before the
    // time-out runs.
    emit DeviceObserver::instance()->batteryLife(5);
    QCoreApplication::sendPostedEvents();  // the answer, before the time-out can run
    EXPECT_EQ(page->grades, std::vector<int>{5});
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    ShellHarness::deliver();
    // With one answer in, the time-out ends the query without a message.
    EXPECT_TRUE(texts().empty());

    // The second query marks the field Unread again but leaves the edit's "5" because clear was
    // not asked; no answer comes, so the warning appears.
    page->askBoth(3000);
    EXPECT_EQ(page->battery.provenance(), Varnok::Provenance::Unread);
    EXPECT_EQ(page->edit->text(), "5") << "kept unless the query clears what is shown";
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    ShellHarness::deliver();
    EXPECT_EQ(texts(), std::vector<QString>{"Failed to get parameters!"});
}

TEST_F(TypedQueryTest, BeginningResetsTheFieldsAndMayClearThem) {
    AskingPage* page = open();
    page->battery.setReported(QStringLiteral("9"));
    // Text set by code rather than typed leaves the field's value as reported: toWrite still gives
    // "9", not "4".
    page->edit->setText(QStringLiteral("4"));  // programmatic
    EXPECT_EQ(page->battery.toWrite(), QStringLiteral("9"));
    // With clear set, the field goes Unread, toWrite becomes empty and the edit is emptied before
    // any answer.
    page->askBoth(60000, true);
    EXPECT_EQ(page->battery.provenance(), Varnok::Provenance::Unread);
    EXPECT_FALSE(page->battery.toWrite());
    EXPECT_TRUE(page->edit->text().isEmpty());
    // Changing page while the query is out gives back the editors and removes the application's
    // override cursor.
    frame->onCommand("Connection");  // leaving gives back the editors and the cursor
    EXPECT_TRUE(page->editorsOn);
    EXPECT_FALSE(page->holdsWaitCursor());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TypedQueryTest, WaitingTheWholeTime) {
    // Each case names whether an answer comes, the warning setting and the exact messages
    // expected: only a silent wait with the title-case setting warns, with its own text and
    // trailing space.
    const struct {
        bool answer;
        Varnok::Widget::TimeoutWarning warning;
        std::vector<QString> shown;
    } cases[] = {
        {false,
         Varnok::Widget::TimeoutWarning::IfNothingCameTitleCase,
         {"Failed To Get Parameters! "}},
        {true, Varnok::Widget::TimeoutWarning::IfNothingCameTitleCase, {}},
        {false, Varnok::Widget::TimeoutWarning::Never, {}},
    };
    for (const auto& c : cases) {
        // A new page opens for each case, and closing the frame at its end stops the previous one.
        AskingPage* page = open();
        page->askUntilTimeOut(c.warning);
        if (c.answer) {
            emit DeviceObserver::instance()->deviceInfo();
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(page->deviceInfos, 1);
            // Under untilTimeOut an answer is handled at once but the wait goes on until the
            // time-out.
            EXPECT_TRUE(page->isQuerying()) << "an answer does not end the wait";
        }
        ASSERT_TRUE(ShellHarness::waitFor([&] { return page->editorsOn; }));
        ShellHarness::deliver();
        EXPECT_EQ(texts(), c.shown);
        // The after-time-out step runs once per wait, with true only in the case where the device
        // information came.
        EXPECT_EQ(page->afterTimeOut, std::vector<bool>{c.answer});
        frame->close();
        ShellHarness::deliver();
    }
}

TEST_F(TypedQueryTest, ListeningTakesTheCachedValueAtOnceAndHoldsNothing) {
    AskingPage* page = open();
    // Listening holds nothing: the cached device information is counted before any answer is
    // emitted, and the editors and cursor stay free.
    page->listen();
    EXPECT_EQ(page->deviceInfos, 1);
    EXPECT_TRUE(page->editorsOn);
    EXPECT_FALSE(page->holdsWaitCursor());
    EXPECT_FALSE(page->isQuerying());
    emit DeviceObserver::instance()->batteryLife(2);
    // Once the grade arrives, both awaited answers are in and the listening ends, so the later
    // pair at 293 changes neither counter.
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->grades.empty(); }));
    // Both answers in: the listening ended.
    emitBoth(3);
    ShellHarness::deliver();
    EXPECT_EQ(page->grades, std::vector<int>{2});
    EXPECT_EQ(page->deviceInfos, 1);
}

// A request the session refused whole ends the wait with one message, at once; a soft key's
// own check does not say it again.
TEST_F(TypedQueryTest, RequestOutcomesGiveOneMessageAtOnce) {
    // Each refused outcome maps to one fixed message; the same text is expected from the Get key
    // and from tellRequest below.
    const struct {
        RequestResult outcome;
        const char* text;
    } cases[] = {
        {RequestResult::QueueFull, "The receiver is busy, try again."},
        {RequestResult::NoSession, "No receiver is connected."},
        {RequestResult::NothingSent, "Nothing was sent to the receiver."},
    };
    for (const auto& c : cases) {
        AskingPage* page = open();
        page->outcome = c.outcome;
        // The request step returns the refusal, so the message comes within trigger() and no query
        // starts; delivering events afterwards adds none.
        page->get->trigger();
        EXPECT_EQ(texts(), std::vector<QString>{c.text});
        EXPECT_FALSE(page->isQuerying());
        EXPECT_TRUE(page->editorsOn);
        EXPECT_FALSE(page->holdsWaitCursor());
        ShellHarness::deliver();
        EXPECT_EQ(texts().size(), 1u);

        harness->prompts.shown.clear();
        // A hold of 60 seconds followed by a refusal: tellRequest returns false, releases the
        // editors at once and says the refusal itself.
        page->holdEditors(60000);
        EXPECT_FALSE(page->editorsOn);
        EXPECT_FALSE(page->tellRequest(c.outcome));
        EXPECT_TRUE(page->editorsOn) << "a refused Set does not wait";
        EXPECT_FALSE(page->holdsWaitCursor());
        EXPECT_EQ(texts(), std::vector<QString>{c.text});
        // An accepted request returns true and shows nothing more, so the count stays at one.
        EXPECT_TRUE(page->tellRequest(RequestResult::Accepted));
        EXPECT_EQ(texts().size(), 1u);
        frame->close();
        ShellHarness::deliver();
    }
}

TEST_F(TypedQueryTest, AHoldEndsOnItsTimeOrWhenThePageIsLeft) {
    AskingPage* page = open();
    // With the scale at 0 the 30-second hold ends at the next pass of the loop, giving back the
    // editors and the back action.
    Varnok::setUiScale(0.0);
    page->holdEditors(30000);
    EXPECT_FALSE(page->editorsOn);
    EXPECT_FALSE(frame->backAction()->isEnabled());
    ASSERT_TRUE(ShellHarness::waitFor([&] { return page->editorsOn; }));
    EXPECT_FALSE(page->holdsWaitCursor());
    EXPECT_TRUE(frame->backAction()->isEnabled());

    // At scale 1 the hold would last 30 real seconds; closing the frame ends it early, with the
    // editors given back, no override cursor left and no message.
    Varnok::setUiScale(1.0);
    page->holdEditors(30000);
    frame->close();
    EXPECT_TRUE(page->editorsOn);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(texts().empty());
}

TEST_F(TypedQueryTest, PollsAndPausesRunOnTheScaleAndStopWhenThePageIsLeft) {
    AskingPage* page = open();
    Varnok::setUiScale(0.0);
    int ticks = 0;
    int onces = 0;
    // every repeats and after fires once; each returns an id, and the two ids differ.
    const int poll = page->every(1000, [&] { ++ticks; });
    const int once = page->after(1000, [&] { ++onces; });
    EXPECT_NE(poll, once);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return ticks >= 3 && onces == 1; }));
    EXPECT_TRUE(page->isTicking(poll));
    // A poll stays registered after ticking; a one-shot pause is no longer ticking once it has
    // run.
    EXPECT_FALSE(page->isTicking(once));  // a pause runs once and is forgotten
    page->stopTicking(poll);
    const int stoppedAt = ticks;
    // A pause that starts itself again (a read-back that retries) keeps one timer.
    int retries = 0;
    // The function is captured by reference so each run can schedule itself again, running three
    // times in all before it stops.
    std::function<void()> retry = [&] {
        if (++retries < 3) {
            page->after(1000, retry);
        }
    };
    page->after(1000, retry);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return retries == 3; }));
    // The stopped poll did not tick while the retries ran.
    EXPECT_EQ(ticks, stoppedAt);

    Varnok::setUiScale(1.0);
    // Back at scale 1 the one-second timers cannot fire before the close, which stops the poll;
    // any timer left under the name "pageTick" must be inactive.
    const int left = page->every(1000, [&] { ++ticks; });
    page->after(1000, [&] { ++onces; });
    frame->close();
    EXPECT_FALSE(page->isTicking(left));
    EXPECT_TRUE(page->findChildren<QTimer*>(QStringLiteral("pageTick")).isEmpty() ||
                !page->findChildren<QTimer*>(QStringLiteral("pageTick")).first()->isActive());
}

// A poll the page keeps while hidden outlives leaving; only stopTicking ends it.
TEST_F(TypedQueryTest, ALastingPollOutlivesLeavingThePage) {
    AskingPage* page = open();
    Varnok::setUiScale(0.0);
    int ticks = 0;
    // Lasting::PastLeave keeps this poll through the move to the Connection page; only stopTicking
    // at 396 ends it.
    const int poll = page->every(
        1000, [&] { ++ticks; }, Varnok::Widget::Lasting::PastLeave);
    frame->onCommand("Connection");
    EXPECT_TRUE(page->isTicking(poll));
    ASSERT_TRUE(ShellHarness::waitFor([&] { return ticks >= 2; }));
    page->stopTicking(poll);
    EXPECT_FALSE(page->isTicking(poll));
    const int stoppedAt = ticks;
    ShellHarness::deliver();
    // Delivering events after the stop adds no tick.
    EXPECT_EQ(ticks, stoppedAt);
}

// An answer the handler declines does not end the query; the step after all answers runs once
// the query has ended; a query resets only the fields it names.
TEST_F(TypedQueryTest, DeclinedAnswersAStepAfterAllAndResetsOfOneGroup) {
    Varnok::setUiScale(1.0);
    AskingPage* page = open();
    page->battery.setReported(QStringLiteral("9"));
    // The textEdited signal marks the other field Edited; setText alone would not, as the earlier
    // test with "4" shows.
    page->otherEdit->setText(QStringLiteral("typed"));
    emit page->otherEdit->textEdited(page->otherEdit->text());
    ASSERT_EQ(page->other.provenance(), Varnok::Provenance::Edited);

    // Only battery is named in resets, so it goes Unread while other keeps its typed value.
    page->askForGrade(4, {&page->battery});
    EXPECT_EQ(page->battery.provenance(), Varnok::Provenance::Unread);
    EXPECT_EQ(page->other.provenance(), Varnok::Provenance::Edited);
    EXPECT_EQ(page->other.toWrite(), QStringLiteral("typed"));
    // Grade 3 is declined for wanted 4: it is recorded, the query stays out and the step after all
    // answers has not run.
    emit DeviceObserver::instance()->batteryLife(3);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(page->grades, std::vector<int>{3});
    EXPECT_TRUE(page->isQuerying()) << "a declined answer does not count";
    EXPECT_TRUE(page->whenAllRan.empty());
    emit DeviceObserver::instance()->batteryLife(4);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    // Grade 4 ends the query; whenAll then runs once, seeing isQuerying() false, and the editors
    // come back.
    EXPECT_EQ(page->whenAllRan, std::vector<bool>{false});
    EXPECT_TRUE(page->editorsOn);

    // Closing the frame stops this query before any answer, so whenAll stays at one run and
    // nothing is shown.
    page->askForGrade(4, {});
    EXPECT_EQ(page->other.provenance(), Varnok::Provenance::Edited);
    frame->close();
    EXPECT_EQ(page->whenAllRan.size(), 1u) << "not run when the query is stopped";
    EXPECT_TRUE(texts().empty());
}

// The step after all answers is not run when the time is up with one of them missing.
TEST_F(TypedQueryTest, TheStepAfterAllAnswersIsNotRunOnATimeOut) {
    AskingPage* page = open();
    Varnok::setUiScale(0.0);  // the time-out comes at the next pass of the event loop
    page->askWithStep(3000);
    // One answer of two arrives before the time-out, so the query stays out until the time-out
    // ends it.
    emit DeviceObserver::instance()->batteryLife(5);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(page->isQuerying());
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }))
        << "the query's time-out never came";
    ShellHarness::deliver();
    EXPECT_TRUE(page->whenAllRan.empty());
    // The time-out skips whenAll and calls afterTimeOut with true, because an answer came.
    EXPECT_EQ(page->afterTimeOut, std::vector<bool>{true});

    Varnok::setUiScale(1.0);
    // With a real 60-second time-out both answers arrive first, so whenAll runs and afterTimeOut
    // is not called again.
    page->askWithStep(60000);
    emitBoth(6);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->whenAllRan.empty(); }))
        << "the step after both answers never ran";
    EXPECT_EQ(page->afterTimeOut.size(), 1u);
}

// A page whose bound fields take their answers straight and whose editors the base switches.
class BoundPage : public Varnok::Widget {
public:
    BoundPage() {
        maskEdit = new QLineEdit(this);
        gradeEdit = new QLineEdit(this);
        lockedEdit = new QLineEdit(this);
        hiddenEdit = new QLineEdit(this);
        Varnok::FieldBinder(this)
            .bind(mask, maskEdit)
            .bind(grade, gradeEdit)
            .bind(locked, lockedEdit)
            .bind(hidden, hiddenEdit);
        // Hands the bound editors to the base, which then switches them on and off with queries;
        // locked is then barred from edits, and hidden starts hidden.
        switchFieldEditors();
        locked.allowEdits(false);
        hiddenEdit->hide();
    }
    void askBound() {
        // into writes each accepted answer straight into its field; for grade the transform turns
        // 5 into 50, and a negative grade yields nullopt so it is declined.
        ask(Query(60000)
                .into(&DeviceObserver::elevMaskValue, mask)
                // A negative grade is someone else's answer: declined.
                .into(&DeviceObserver::batteryLife, grade,
                      [](int g) { return g < 0 ? std::nullopt : std::optional<int>(g * 10); }),
            [] {});
    }
    // Only listens: the editors stay on, nothing is reset.
    void listenBound() {
        ask(Query()
                .resets({})
                .into(&DeviceObserver::elevMaskValue, mask)
                .into(&DeviceObserver::batteryLife, grade,
                      [](int g) { return g < 0 ? std::nullopt : std::optional<int>(g * 10); }),
            [] {});
    }
    // Records each editor switch the base makes, so the test can see the off and on around a
    // query.
    void editorRules(bool on) override { rulesRan.push_back(on); }
    using Widget::refusalOf;

    Varnok::Field<int> mask{QStringLiteral("Mask")};
    Varnok::Field<int> grade{QStringLiteral("Grade")};
    Varnok::Field<int> locked{QStringLiteral("Locked")};
    Varnok::Field<int> hidden{QStringLiteral("Hidden")};
    QLineEdit* maskEdit = nullptr;
    QLineEdit* gradeEdit = nullptr;
    QLineEdit* lockedEdit = nullptr;
    QLineEdit* hiddenEdit = nullptr;
    std::vector<bool> rulesRan;
};

TEST_F(TypedQueryTest, BoundAnswersFillTheirFieldsAndTheBaseSwitchesTheirEditors) {
    Varnok::setUiScale(1.0);
    auto* page = new BoundPage;
    frame->registerPage("Bound", page);
    frame->onCommand("Bound");
    page->mask.setReported(3);
    // Cleared after opening, so rulesRan holds only the switches made by the query.
    page->rulesRan.clear();
    page->askBound();
    EXPECT_EQ(page->mask.provenance(), Varnok::Provenance::Unread) << "a query starts unread";
    EXPECT_FALSE(page->maskEdit->isEnabled());
    EXPECT_FALSE(page->gradeEdit->isEnabled());
    EXPECT_EQ(page->rulesRan, std::vector<bool>{false});

    // The mask answer fills its field and edit with 15; the -1 grade is declined, so grade stays
    // Unread and the query stays out.
    emit DeviceObserver::instance()->elevMaskValue(15);
    emit DeviceObserver::instance()->batteryLife(-1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(page->mask.toWrite(), 15);
    EXPECT_EQ(page->maskEdit->text(), "15");
    EXPECT_EQ(page->grade.provenance(), Varnok::Provenance::Unread);
    EXPECT_TRUE(page->isQuerying()) << "a declined answer does not count";
    emit DeviceObserver::instance()->batteryLife(5);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }))
        << "the second answer never ended the query";
    // Grade 5 passes the transform as 50 and ends the query; the editors come back on, but locked
    // stays off under its allowEdits(false).
    EXPECT_EQ(page->grade.toWrite(), 50);
    EXPECT_TRUE(page->maskEdit->isEnabled());
    EXPECT_TRUE(page->gradeEdit->isEnabled());
    EXPECT_FALSE(page->lockedEdit->isEnabled()) << "the page's rule keeps it off";
    EXPECT_EQ(page->rulesRan, (std::vector<bool>{false, true}));

    // Neither the locked nor the hidden row stops a Set; shown and free, the hidden one does.
    EXPECT_FALSE(page->refusalOf());
    // Once shown, the unread hidden field blocks a Set and refusalOf names it.
    page->hiddenEdit->show();
    const std::optional<Varnok::Refusal> r = page->refusalOf();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "Hidden was not read from the receiver: enter it to set it.");
    // Allowing edits turns the locked editor on, so it now blocks as well and both fields appear
    // in one message.
    page->locked.allowEdits(true);
    EXPECT_TRUE(page->lockedEdit->isEnabled());
    // Every field that stops the Set is named, in one message.
    EXPECT_EQ(page->refusalOf()->text,
              "Locked was not read from the receiver: enter it to set it.\n"
              "Hidden was not read from the receiver: enter it to set it.");
}

// A page that stays usable while its query is out: what the user sets meanwhile survives the
// answer, which fills only the rest. An edit made before the query began is the query's to
// replace: the user asked again.
TEST_F(TypedQueryTest, AnAnswerLeavesWhatTheUserSetWhileItWasOut) {
    Varnok::setUiScale(1.0);
    auto* page = new BoundPage;
    frame->registerPage("Bound", page);
    frame->onCommand("Bound");
    page->gradeEdit->setText(QStringLiteral("7"));
    // An edit made before the listening query begins; that query resets nothing, yet its grade
    // answer still replaces it, giving "50" and Read.
    emit page->gradeEdit->textEdited(QStringLiteral("7"));
    page->listenBound();
    ASSERT_TRUE(page->maskEdit->isEnabled()) << "a listening query leaves the editors on";
    page->maskEdit->setText(QStringLiteral("12"));
    // This edit comes while the query is out, so the mask answer of 15 leaves "12" in place and
    // the field stays Edited with 12 to write.
    emit page->maskEdit->textEdited(QStringLiteral("12"));
    emit DeviceObserver::instance()->elevMaskValue(15);
    emit DeviceObserver::instance()->batteryLife(5);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(page->maskEdit->text(), "12");
    EXPECT_EQ(page->mask.provenance(), Varnok::Provenance::Edited);
    EXPECT_EQ(page->mask.toWrite(), 12);
    EXPECT_EQ(page->gradeEdit->text(), "50") << "set before the query began";
    EXPECT_EQ(page->grade.provenance(), Varnok::Provenance::Read);
}

// A refused poll is said once; the next refusals stay silent until a poll is taken again; a
// lost session is said elsewhere.
TEST_F(TypedQueryTest, ARefusedPollIsSaidOncePerRun) {
    AskingPage* page = open();
    // Two busy refusals in a row show one message; an accepted poll returns true and allows the
    // next refusal to be said.
    EXPECT_FALSE(page->tellPoll(RequestResult::QueueFull));
    EXPECT_FALSE(page->tellPoll(RequestResult::QueueFull));
    EXPECT_EQ(texts(), std::vector<QString>{"The receiver is busy, try again."});
    EXPECT_TRUE(page->tellPoll(RequestResult::Accepted));
    EXPECT_FALSE(page->tellPoll(RequestResult::QueueFull));
    // A lost session is not said here, so after the second busy message the count stays at 2.
    EXPECT_FALSE(page->tellPoll(RequestResult::NoSession));
    EXPECT_EQ(texts().size(), 2u);
    // A poll that built nothing is said too, once, never as taken.
    EXPECT_TRUE(page->tellPoll(RequestResult::Accepted));
    // NothingSent after an accepted poll is said once and returns false each time, making three
    // messages in all.
    EXPECT_FALSE(page->tellPoll(RequestResult::NothingSent));
    EXPECT_FALSE(page->tellPoll(RequestResult::NothingSent));
    EXPECT_EQ(texts().back(), "Nothing was sent to the receiver.");
    EXPECT_EQ(texts().size(), 3u);
}

}  // namespace
}  // namespace varnok_test
