// The round-trip check: every page, in each protocol it serves, on the program's own stack (the
// real DeviceManager over the landed session) against varnok-simreceiver over a pseudo-terminal
// and over loopback TCP. For each case:
//   1. the simulator starts with the case's settings (its edge state) and the program connects;
//   2. the simulator's whole state is taken ("dump");
//   3. the page is opened and its query runs to its end; what it shows is checked;
//   4. the focus walks once through every editor, as a user tabbing through, then its Set
//      (Accept, Ok...) is pressed without touching anything; once every write has gone
//      out (a battery query queued after them has reached the simulator) the state is taken
//      again: nothing may change but the case's expected writes, each with the behaviour that
//      requires it, and the messages shown must be the case's. A press that sends nothing and
//      shows nothing fails: a refusal is a message, never a silent no-op;
//   5. the traffic: the simulator decodes every command the press sent to its items and values;
//      each item written must carry the value the receiver reported (an exact write-back), or
//      the one an expected write or the user's edit names; any other value fails, naming the
//      page, the item, the value read and the value sent;
//   6. the shown values are checked again after the press and after a second "Get";
//   6a. a press that asked the session for something is pressed again while the session's
//      queue refuses it (room for nothing), and again with room for all but one of the
//      operations the press made in all its requests (a Set is one request: a split one
//      sends its first part, which fills the room, and the second is refused): the page must
//      say so in the words that name it (the busy text, or the case's refusal), be out of any
//      wait at once, and nothing may reach the receiver
//      (tests/app/support/squeezed_session.h squeezes the landed session's queue);
//   7. one field is edited and the key pressed again: exactly the case's edited items change,
//      and every item written carries the value read or the one typed.
// A page that writes nothing (press null) is opened, walked through and left: nothing may be
// sent but queries, and nothing may change.
// Every page the registry builds, for every receiver kind the menu offers, must have a row
// (RoundTripCoverage): a page reached through another names itself in covers.
// A Qt warning about a connection made by name ("QObject::connect: No such signal ...") fails
// the case. Each case runs in a process of its own, so no singleton or configs folder is shared.
//
// Adding a page: write tests/app/support/roundtrip_cases_<area>.cpp (CMake finds it), with a
// function returning a static std::vector<RoundTripCase>, and end the file with
//   VARNOK_ROUNDTRIP_ROWS(Area, AreaCases);
// (rows built from other areas' rows with plainRow, as the refused and silent Sets' are, end
// with VARNOK_ROUNDTRIP_DERIVED_ROWS instead).
// Fill each case with
//   name      unique in the area, letters, digits and '_' ("OldBoard2TextsAtTheirLimit");
//   page      the page name the frame registers ("Info", "Static", "0183OutPut"), or open;
//   protocol  Old or New; deviceType for an old receiver of another type (0, 2, 4, 5);
//   links     Pty, Tcp or both;
//   sim       the simulator's settings for the edge state (tools/simreceiver/README.md; "drop"
//             and "late" leave answers out or hold them back, by request name);
//   query     a request the page's query sends, waited for before the page counts as idle;
//   press     the soft key's text, or null for a page that writes nothing; answers: the
//             buttons the prompts answer, in order;
//   covers    the other pages the case drives through this one ("CallSign");
//   prepare   what runs once the page is idle (tick a box and press "Get", wait for a state);
//   held, whileHeld  a late answer over typed text: the answers to the requests named in held
//             wait while whileHeld types into the page, its opening query still out (or timed
//             out), then come; the typed values are the untouched press's expected writes
//             (Driver::whileAnswersHeld does the same for a query a prepare hook starts);
//   shows     object name and text a field must show then (a combo's current text, a check
//             box's "checked" or "unchecked");
//   expected  the writes the untouched press must make (key, value or sameAs, why in words);
//   messages  the texts the untouched press must show (a refusal); messagePattern() for one
//             whose items the row decides;
//   refusal   the words a press the session's queue refuses must show, when not the busy text;
//   edit      edits one field (use typeText, choose, click so the page sees a user's edit);
//   edited    what that edit and the press must change, nothing else;
//   ignore    simulator keys that change by themselves for this page (counters);
//   polls     requests the page sends on a timer of its own (not counted as the press's);
//   silentSet a receiver that stops answering during the Set: the untouched press is made
//             first with every answer (showing answeredMessages), so the receiver is known to
//             answer sets; then again with the receiver silent from that press's first request
//             on (simulator key silent_from), the page's timers scaled to nothing (its set time
//             runs out at once); that press shows messages and must leave every editor it
//             found enabled enabled again. The silence ends once it came back, before the later
//             steps (second Get, squeeze, edit), which find the receiver answering again.
#pragma once

#include <QMessageBox>
#include <QString>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace Varnok {
class FatherWidget;
class Widget;
}  // namespace Varnok

namespace varnok_sim {
class SimProcess;
}

namespace varnok_test {

class ShellHarness;

namespace roundtrip {

enum class Protocol { Old, New };
enum class Link { Pty, Tcp };

using State = std::map<std::string, std::string>;

// One simulator key that a press must change: to value, or to the value another key had
// before the press (sameAs). why says which behaviour requires the write.
struct Change {
    Change(std::string key_, std::string value_, const char* why_, std::string sameAs_ = {})
        : key(std::move(key_)), value(std::move(value_)), why(why_), sameAs(std::move(sameAs_)) {}
    std::string key;
    std::string value;
    const char* why;
    std::string sameAs;
};

// A shown field: the widget's object name ("Scope/name" as for Driver::widget) and the text it must
// show (line edit, label or the combo box's current text); "name@row,column" names a table's cell.
struct Shown {
    const char* object;
    QString text;
};

class Driver;
using Hook = std::function<void(Driver&)>;

struct RoundTripCase {
    std::string name;
    const char* page = nullptr;
    Protocol protocol = Protocol::Old;
    int deviceType = 0;  // old protocol only; new-protocol receivers are type 1
    std::vector<Link> links = {Link::Pty, Link::Tcp};
    std::vector<std::string> sim;
    const char* query = nullptr;
    const char* press = "Set";
    std::vector<const char*> covers;
    std::vector<QMessageBox::StandardButton> answers;
    std::vector<Shown> shows;
    std::vector<Change> expected;
    std::vector<QString> messages;
    // What the page says when the session's queue refuses the press, where it is not the busy
    // text "The receiver is busy, try again.".
    QString refusal;
    Hook edit;
    std::vector<Change> edited;
    std::vector<QMessageBox::StandardButton> editAnswers;
    std::vector<QString> editMessages;
    // Over the pty (a serial connection) the edit shows these instead, when set (the baud
    // rate warning).
    std::vector<QString> editMessagesOverSerial;
    std::vector<std::string> ignore;
    // Requests the page sends by itself on a timer (status polls): not counted as the press's.
    std::vector<std::string> polls;
    // The untouched press meets a receiver silent from its first request on, after a first
    // press answered that shows answeredMessages.
    bool silentSet = false;
    std::vector<QString> answeredMessages;
    // Requests whose answers wait while whileHeld runs, the page's opening query out.
    std::vector<std::string> held;
    Hook whileHeld;
    // Runs after the page is idle, before the shown fields are checked and the untouched
    // press (e.g. a box the page needs ticked and read, or a wait for a later state); null
    // when nothing is to be done.
    Hook prepare;
    // Opens the page; null shows it by name.
    std::function<Varnok::Widget*(Driver&)> open;
};

// What a case's hooks reach: the page, the frame, the simulator and the prompts.
class Driver {
public:
    Driver(Varnok::FatherWidget* frame, varnok_sim::SimProcess* sim) : frame_(frame), sim_(sim) {}

    Varnok::Widget* page() const { return page_; }
    void setPage(Varnok::Widget* page) { page_ = page; }
    Varnok::FatherWidget* frame() const { return frame_; }
    varnok_sim::SimProcess& sim() const { return *sim_; }

    // The page's child of that object name ("Scope/name": under the widget named Scope); fails
    // the case when there is none; of several, the one the page shows (the current tab's).
    QWidget* widget(const char* object) const;
    // Typed as a user types: the old text selected and replaced key by key (validators apply).
    void typeText(const char* object, const QString& text) const;
    // Picks the combo box item with that data, as a user's choice (activated).
    void choose(const char* object, int data) const;
    void chooseText(const char* object, const QString& text) const;
    void click(const char* object) const;
    // Presses the page's soft key and waits until the page is idle with the key enabled again
    // (e.g. "Get" in a prepare hook); false when it is missing, disabled or never comes back.
    bool pressKey(const char* text) const;
    // Presses the soft key and returns at once, the page still in what the key began.
    void triggerKey(const char* text) const;
    // The answers to these requests are held; ask() sends them; once each has reached the
    // simulator type() runs, while their answers are still out; then they come.
    void whileAnswersHeld(const std::vector<std::string>& requests,
                          const std::function<void()>& ask, const std::function<void()>& type);
    // The query time-out of the page (or of w, a tab of it) runs out now, as the event loop
    // would deliver it.
    void endQueryNow(Varnok::Widget* w = nullptr) const;
    // Runs the event loop until done() holds (bounded); false when it did not.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 30000);

private:
    Varnok::FatherWidget* frame_;
    varnok_sim::SimProcess* sim_;
    Varnok::Widget* page_ = nullptr;
};

struct Param {
    const RoundTripCase* row = nullptr;
    Link link = Link::Pty;
};

// The rows of every area, as VARNOK_ROUNDTRIP_ROWS lists them (the coverage check). Rows built
// from other areas' rows (VARNOK_ROUNDTRIP_DERIVED_ROWS) are listed as derived.
using Rows = const std::vector<RoundTripCase>& (*)();
bool listRows(Rows rows, bool derived = false);
const std::vector<Rows>& allRows();
// The row of that name in an area not derived; throws when there is none.
const RoundTripCase& plainRow(const std::string& name);
// Every row of the areas not derived, in their order.
std::vector<const RoundTripCase*> plainRows();
// A message expected as a pattern: matched whole against the text shown
// (QRegularExpression), where the words depend on the row (the items a Set names).
QString messagePattern(const QString& regex);

// One parameter per case and link.
std::vector<Param> expand(const std::vector<RoundTripCase>& rows);
std::string paramName(const ::testing::TestParamInfo<Param>& info);
void PrintTo(const Param& param, std::ostream* out);

// The keys whose values the simulator changes by itself (answer controls, counters).
const std::vector<std::string>& volatileKeys();

}  // namespace roundtrip

class RoundTrip : public ::testing::TestWithParam<roundtrip::Param> {
protected:
    void SetUp() override;
    void TearDown() override;
    void run();

    // Set when this case ran in a process of its own because another case ran here first.
    bool delegated_ = false;
    // The child process's failure output, when delegated.
    std::string delegatedFailure_;

private:
    struct Impl;
    // The press again while the session's queue has room for `room` operations (0: none).
    // onlyIfAsked: a press that asks the session for nothing is left to the press after it.
    void squeezedPress(Impl& t, const roundtrip::RoundTripCase& c, int room, const char* step,
                       const roundtrip::State& from,
                       const std::vector<QMessageBox::StandardButton>& answers,
                       const std::vector<QString>& messages, bool onlyIfAsked);

    std::shared_ptr<Impl> impl_;
};

}  // namespace varnok_test

#define VARNOK_ROUNDTRIP_AREA(area, rows, derived)                                          \
    [[maybe_unused]] static const bool area##RowsListed =                                   \
        ::varnok_test::roundtrip::listRows(rows, derived);                                  \
    INSTANTIATE_TEST_SUITE_P(area, RoundTrip,                                               \
                             ::testing::ValuesIn(::varnok_test::roundtrip::expand(rows())), \
                             ::varnok_test::roundtrip::paramName)
#define VARNOK_ROUNDTRIP_ROWS(area, rows) VARNOK_ROUNDTRIP_AREA(area, rows, false)
// Rows built from other areas' rows with plainRow.
#define VARNOK_ROUNDTRIP_DERIVED_ROWS(area, rows) VARNOK_ROUNDTRIP_AREA(area, rows, true)
