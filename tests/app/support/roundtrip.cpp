#include "roundtrip.h"

#include <QRegularExpression>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "BVComm/PortPaths.h"
#include "SimReceiver/SimProcess.h"
#include "device_manager.h"
#include "device_test_support.h"
#include "connect_methods_config.h"
#include "father_widget.h"
#include "page_registry.h"
#include "register_pages.h"
#include "shell_harness.h"
#include "squeezed_session.h"
#include "timer_scale.h"
#include "widget.h"

namespace varnok_test {

namespace roundtrip {

namespace {

constexpr int kWaitMs = 30000;
// What a page says when the session's queue refuses its request.
const QString kBusy = QStringLiteral("The receiver is busy, try again.");
constexpr int kSimCom = 44;

// ---- Qt's warnings about connections made by name.

std::mutex g_warningsMutex;
std::vector<std::string> g_connectWarnings;
QtMessageHandler g_previousHandler = nullptr;

bool IsConnectWarning(const QString& text) {
    return text.startsWith(QLatin1String("QObject::connect")) ||
           text.startsWith(QLatin1String("QObject::disconnect")) ||
           text.contains(QLatin1String("No such signal")) ||
           text.contains(QLatin1String("No such slot"));
}

void RecordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (IsConnectWarning(text)) {
        std::lock_guard<std::mutex> lock(g_warningsMutex);
        g_connectWarnings.push_back(text.toStdString());
    }
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, text);
    }
}

// ---- The prompts: every message recorded, the scripted buttons given in order.

class ScriptedPrompts : public RecordingPrompts {
public:
    QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& title,
                                        const QString& text,
                                        QMessageBox::StandardButtons buttons) override {
        RecordingPrompts::message(parent, kind, title, text, buttons);
        if (answers.empty()) {
            return QMessageBox::Ok;
        }
        const QMessageBox::StandardButton b = answers.front();
        answers.pop_front();
        return b;
    }
    std::deque<QMessageBox::StandardButton> answers;
};

// Equal as texts, or as numbers where both are one ("12.5" and "12.500000"): how the
// simulator prints a value it decoded is not the value.
bool SameValue(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    auto number = [](const std::string& t, double* v) {
        if (t.empty()) {
            return false;
        }
        char* end = nullptr;
        *v = std::strtod(t.c_str(), &end);
        return end != nullptr && *end == '\0';
    };
    double x = 0;
    double y = 0;
    return number(a, &x) && number(b, &y) && x == y;
}

std::string Describe(const State& before, const State& after, const std::vector<Change>& expected,
                     const std::vector<std::string>& ignored) {
    std::ostringstream out;
    std::vector<std::string> keys;
    for (const auto& [k, v] : before) {
        keys.push_back(k);
    }
    for (const auto& [k, v] : after) {
        if (before.count(k) == 0) {
            keys.push_back(k);
        }
    }
    for (const std::string& k : keys) {
        if (std::find(ignored.begin(), ignored.end(), k) != ignored.end()) {
            continue;
        }
        const auto b = before.find(k);
        const auto a = after.find(k);
        const std::string was = b == before.end() ? "(none)" : b->second;
        const std::string now = a == after.end() ? "(none)" : a->second;
        const auto want = std::find_if(expected.begin(), expected.end(),
                                       [&](const Change& c) { return c.key == k; });
        if (want != expected.end()) {
            const std::string value =
                want->sameAs.empty()
                    ? want->value
                    : (before.count(want->sameAs) ? before.at(want->sameAs) : "(none)");
            if (!SameValue(now, value)) {
                out << "  " << k << ": expected \"" << value << "\" (" << want->why << "), was \""
                    << was << "\", now \"" << now << "\"\n";
            }
        } else if (!SameValue(was, now)) {
            out << "  " << k << ": changed from \"" << was << "\" to \"" << now << "\"\n";
        }
    }
    return out.str();
}

// States the receiver moves by itself on a command (a log-on, a dial, a recording): no value
// of the page's, so the state diff judges them.
const std::vector<std::string>& StatusKeys() {
    static const std::vector<std::string> keys = {
        "gprs_status", "gprs_error",    "radio_power_status", "modem_dial_status",
        "csd_status",  "record_status", "static_status"};
    return keys;
}

// The traffic: every item a press wrote must carry the value the receiver reported (exact
// write-back), one the case expects of the press or one the user typed in it. A write that
// leaves the state as it was is checked as well, so a clamp or a cut shows whatever the values.
std::string WrongWrites(const std::vector<varnok_sim::SimProcess::Write>& writes,
                        const std::vector<std::string>& names, std::size_t from, std::size_t to,
                        const State& before, const std::vector<Change>& expected,
                        const std::vector<std::string>& ignored, const char* page) {
    // Per item the last value the press gave it: a list the receiver fills entry by entry
    // (rates, channel uses) is judged once whole.
    std::vector<varnok_sim::SimProcess::Write> last;
    for (const auto& w : writes) {
        if (w.request < from || w.request >= to ||
            std::find(ignored.begin(), ignored.end(), w.key) != ignored.end() ||
            std::find(StatusKeys().begin(), StatusKeys().end(), w.key) != StatusKeys().end()) {
            continue;
        }
        const auto same =
            std::find_if(last.begin(), last.end(), [&](const auto& l) { return l.key == w.key; });
        if (same == last.end()) {
            last.push_back(w);
        } else {
            *same = w;
        }
    }
    std::ostringstream out;
    for (const auto& w : last) {
        const auto b = before.find(w.key);
        const std::string read = b == before.end() ? "(none)" : b->second;
        // A credential arrives as its digest: compared with the digests of the candidates.
        const bool masked = varnok_sim::IsCredentialKey(w.key);
        auto same = [&](const std::string& candidate) {
            return masked ? w.value == varnok_sim::MaskedValue(candidate)
                          : SameValue(w.value, candidate);
        };
        if (b != before.end() && same(read)) {
            continue;
        }
        const bool wanted = std::any_of(expected.begin(), expected.end(), [&](const Change& c) {
            if (c.key != w.key) {
                return false;
            }
            if (c.sameAs.empty()) {
                return same(c.value);
            }
            const auto other = before.find(c.sameAs);
            return other != before.end() && same(other->second);
        });
        if (!wanted) {
            out << "  page " << page << ", item " << w.key << ": read \""
                << (masked ? varnok_sim::MaskedValue(read) : read) << "\", sent \"" << w.value
                << "\" (" << (w.request < names.size() ? names[w.request] : "?") << ")\n";
        }
    }
    return out.str();
}

QString ShownText(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return edit->text();
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        return combo->currentText();
    }
    if (auto* box = qobject_cast<QCheckBox*>(w); box && box->checkState() == Qt::PartiallyChecked) {
        return QStringLiteral("partly checked");  // not known
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        return spin->text();
    }
    return QStringLiteral("(no text)");
}

// "Scope/name" looks only under the widget named Scope. A name several widgets share is the one
// the page shows (a window's tabs share names); several shown are not guessed.
QWidget* FindNamed(QWidget* page, const QString& name, QString* why) {
    const int slash = name.indexOf(QLatin1Char('/'));
    QWidget* root = page;
    if (slash >= 0 && page != nullptr) {
        root = FindNamed(page, name.left(slash), why);
        if (root == nullptr) {
            return nullptr;
        }
    }
    const QString leaf = slash >= 0 ? name.mid(slash + 1) : name;
    const QList<QWidget*> found = root ? root->findChildren<QWidget*>(leaf) : QList<QWidget*>();
    if (found.size() == 1) {
        return found.front();
    }
    // Of several, the one the page shows (the current tab's, not a hidden tab's).
    QList<QWidget*> shown;
    for (QWidget* w : found) {
        if (w->isVisibleTo(page)) {
            shown << w;
        }
    }
    if (shown.size() == 1) {
        return shown.front();
    }
    *why = found.isEmpty()
               ? QStringLiteral("no widget %1").arg(leaf)
               : QStringLiteral("%1 names %2 widgets, %3 of them shown: say which, as Scope/%1")
                     .arg(leaf)
                     .arg(found.size())
                     .arg(shown.size());
    return nullptr;
}

// What a shown field holds: "name" a widget, "name@row,column" a table's cell.
QString ShownAt(QWidget* page, const char* object) {
    const QString name = QString::fromLatin1(object);
    const int at = name.indexOf(QLatin1Char('@'));
    QString why;
    QWidget* w = FindNamed(page, at < 0 ? name : name.left(at), &why);
    if (w == nullptr) {
        return QStringLiteral("(%1)").arg(why);
    }
    if (at < 0) {
        return ShownText(w);
    }
    auto* table = qobject_cast<QTableWidget*>(w);
    const QStringList cell = name.mid(at + 1).split(QLatin1Char(','));
    if (table == nullptr || cell.size() != 2) {
        return QStringLiteral("(no table)");
    }
    const QTableWidgetItem* item = table->item(cell[0].toInt(), cell[1].toInt());
    return item ? item->text() : QStringLiteral("(no cell)");
}

// The shown fields that differ from the case's, one line each; empty when all match.
std::string WrongShows(Driver& d, const std::vector<Shown>& shows) {
    std::ostringstream out;
    for (const Shown& s : shows) {
        const QString now = ShownAt(d.page(), s.object);
        if (now != s.text) {
            out << "  " << s.object << ": shows \"" << now.toStdString() << "\", expected \""
                << s.text.toStdString() << "\"\n";
        }
    }
    return out.str();
}

// The focus goes once through every editor the page shows, as a user tabbing through it: an
// editor that snaps, rounds or cuts its value when it loses the focus does it here.
void WalkFocus(QWidget* page) {
    page->window()->activateWindow();
    ShellHarness::deliver();
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const bool editor = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                            qobject_cast<QComboBox*>(w);
        if (!editor || !w->isEnabled() || !w->isVisibleTo(page) ||
            (w->focusPolicy() & Qt::TabFocus) == 0 ||
            qobject_cast<QLineEdit*>(w->parentWidget()) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()) != nullptr ||
            qobject_cast<QComboBox*>(w->parentWidget()) != nullptr) {
            continue;
        }
        w->setFocus(Qt::TabFocusReason);
        ShellHarness::deliver();
    }
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    ShellHarness::deliver();
}

// The editors a user can reach now ("Scope/name" where the page has several of that name).
std::vector<std::string> EnabledEditors(QWidget* page) {
    std::vector<std::string> names;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const bool editor = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                            qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w);
        if (editor && !w->objectName().isEmpty() && w->isEnabled() && w->isVisibleTo(page)) {
            const QWidget* scope = w->parentWidget();
            names.push_back(
                (scope ? scope->objectName() + QLatin1Char('/') : QString()).toStdString() +
                w->objectName().toStdString());
        }
    }
    return names;
}

const char* LinkName(Link link) {
    return link == Link::Pty ? "Pty" : "Tcp";
}

}  // namespace

namespace {
std::vector<Rows>& rowsList() {
    static std::vector<Rows> list;
    return list;
}
std::vector<Rows>& derivedList() {
    static std::vector<Rows> list;
    return list;
}
}  // namespace

bool listRows(Rows rows, bool derived) {
    rowsList().push_back(rows);
    if (derived) {
        derivedList().push_back(rows);
    }
    return true;
}

const RoundTripCase& plainRow(const std::string& name) {
    // Derived areas are left out: building one must not build another (nor itself) again.
    for (Rows rows : rowsList()) {
        if (std::find(derivedList().begin(), derivedList().end(), rows) != derivedList().end()) {
            continue;
        }
        for (const RoundTripCase& c : rows()) {
            if (c.name == name) {
                return c;
            }
        }
    }
    throw std::runtime_error("no round-trip row " + name + " to build a row from");
}

std::vector<const RoundTripCase*> plainRows() {
    std::vector<const RoundTripCase*> out;
    for (Rows rows : rowsList()) {
        if (std::find(derivedList().begin(), derivedList().end(), rows) != derivedList().end()) {
            continue;
        }
        for (const RoundTripCase& c : rows()) {
            out.push_back(&c);
        }
    }
    return out;
}

namespace {
const QString kPatternMark = QStringLiteral("\x01re:");
}  // namespace

QString messagePattern(const QString& regex) {
    return kPatternMark + regex;
}

const std::vector<Rows>& allRows() {
    return rowsList();
}

const std::vector<std::string>& volatileKeys() {
    // Counters of a running log-on or dial: queries move them; the link's end a case sets.
    static const std::vector<std::string> keys = {"logon_count", "dial_left", "dial_target",
                                                  "close_at",    "hold",      "silent_from"};
    return keys;
}

std::vector<Param> expand(const std::vector<RoundTripCase>& rows) {
    std::vector<Param> out;
    for (const RoundTripCase& row : rows) {
        for (Link link : row.links) {
            out.push_back({&row, link});
        }
    }
    return out;
}

std::string paramName(const ::testing::TestParamInfo<Param>& info) {
    return info.param.row->name + "_" + LinkName(info.param.link);
}

void PrintTo(const Param& param, std::ostream* out) {
    *out << param.row->name << " over " << LinkName(param.link);
}

// ---- Driver.

QWidget* Driver::widget(const char* object) const {
    QString why;
    QWidget* w = FindNamed(page_, QString::fromLatin1(object), &why);
    EXPECT_NE(w, nullptr) << why.toStdString();
    return w;
}

void Driver::typeText(const char* object, const QString& text) const {
    auto* edit = qobject_cast<QLineEdit*>(widget(object));
    ASSERT_NE(edit, nullptr) << object << " is no line edit";
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    ASSERT_EQ(edit->text(), text) << object << " did not take the text";
}

void Driver::choose(const char* object, int data) const {
    auto* box = qobject_cast<QComboBox*>(widget(object));
    ASSERT_NE(box, nullptr) << object << " is no combo box";
    const int index = box->findData(data);
    ASSERT_GE(index, 0) << object << " has no item " << data;
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void Driver::chooseText(const char* object, const QString& text) const {
    auto* box = qobject_cast<QComboBox*>(widget(object));
    ASSERT_NE(box, nullptr) << object << " is no combo box";
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << object << " has no item " << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void Driver::click(const char* object) const {
    auto* button = qobject_cast<QAbstractButton*>(widget(object));
    ASSERT_NE(button, nullptr) << object << " is no button";
    button->click();
}

bool Driver::pressKey(const char* text) const {
    auto find = [&]() -> QAction* {
        for (QAction* a : page_->actions()) {
            if (a->text() == QString::fromLatin1(text)) {
                return a;
            }
        }
        return nullptr;
    };
    QAction* key = find();
    if (key == nullptr || !key->isEnabled()) {
        ADD_FAILURE() << "no enabled key " << text;
        return false;
    }
    key->trigger();
    ShellHarness::deliver();
    const bool back = waitFor([&] {
        QAction* a = find();
        return !page_->holdsWaitCursor() && a != nullptr && a->isEnabled();
    });
    EXPECT_TRUE(back) << text << " did not come back";
    return back;
}

void Driver::triggerKey(const char* text) const {
    for (QAction* a : page_->actions()) {
        if (a->text() == QString::fromLatin1(text)) {
            ASSERT_TRUE(a->isEnabled()) << text << " is disabled";
            a->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no key " << text;
}

void Driver::whileAnswersHeld(const std::vector<std::string>& requests,
                              const std::function<void()>& ask, const std::function<void()>& type) {
    std::string names;
    for (const std::string& r : requests) {
        names += (names.empty() ? "" : ",") + r;
    }
    std::string error;
    ASSERT_TRUE(sim_->configure("hold=" + names, &error)) << error;
    const std::size_t from = sim_->requestNames().size();
    ask();
    for (const std::string& r : requests) {
        const bool sent = waitFor([&] {
            const std::vector<std::string> n = sim_->requestNames();
            return std::find(n.begin() + static_cast<long>(std::min(from, n.size())), n.end(), r) !=
                   n.end();
        });
        if (!sent) {
            ADD_FAILURE() << "the page did not ask " << r;
            break;
        }
    }
    if (!::testing::Test::HasFatalFailure()) {
        type();
    }
    ASSERT_TRUE(sim_->configure("hold=", &error)) << error;
}

void Driver::endQueryNow(Varnok::Widget* w) const {
    Varnok::Widget* target = w != nullptr ? w : page_;
    ASSERT_TRUE(target->isQuerying()) << "no query is out";
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(target);
    for (const auto& t : timers) {
        if (!target->isQuerying()) {
            break;
        }
        QTimerEvent e(t.timerId);
        QCoreApplication::sendEvent(target, &e);
    }
    ShellHarness::deliver();
    ASSERT_FALSE(target->isQuerying()) << "the query's time-out did not end it";
}

bool Driver::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return ShellHarness::waitFor(done, std::chrono::milliseconds(timeoutMs));
}

}  // namespace roundtrip

using namespace roundtrip;

struct RoundTrip::Impl {
    QTemporaryDir logs;
    std::unique_ptr<ShellHarness> harness;
    ScriptedPrompts prompts;
    varnok_sim::SimProcess sim;
    Varnok::FatherWidget* frame = nullptr;
    std::unique_ptr<Driver> driver;
    std::shared_ptr<QueueSqueeze> squeeze = std::make_shared<QueueSqueeze>();
    // The untouched press's requests, as the squeeze logged them.
    std::vector<std::string> pressRequests;

    static Varnok::DeviceManager* dm() { return Varnok::DeviceManager::instance(); }

    QAction* key(const char* text) const {
        Varnok::Widget* page = driver->page();
        for (QAction* a : page->actions()) {
            if (a->text() == QString::fromLatin1(text)) {
                return a;
            }
        }
        return nullptr;
    }
    std::vector<std::string> names() const { return sim.requestNames(); }

    // Every write queued before this has reached the simulator once two battery queries
    // queued back to back show up next to each other: the session writes in queue order, and
    // no page asks for the battery twice in a row. *at: where the pair begins in the log, so
    // every request before it has been logged too; *past: just after the pair.
    bool barrier(std::size_t* at = nullptr, std::size_t* past = nullptr) {
        const std::size_t from = names().size();
        if (dm()->sendBattery() != Varnok::RequestResult::Accepted ||
            dm()->sendBattery() != Varnok::RequestResult::Accepted) {
            ADD_FAILURE() << "the queue refused the barrier's battery queries";
            return false;
        }
        // The keep-alive is written from the read thread and may come between the two.
        const auto keepAlive = [](const std::string& name) { return name == "Send_200Data"; };
        const bool met = Driver::waitFor([&] {
            const std::vector<std::string> n = names();
            for (std::size_t i = from; i < n.size(); ++i) {
                if (n[i] != "Send_Battery") {
                    continue;
                }
                std::size_t j = i + 1;
                while (j < n.size() && keepAlive(n[j])) {
                    ++j;
                }
                if (j < n.size() && n[j] == "Send_Battery") {
                    if (at != nullptr) {
                        *at = i;
                    }
                    if (past != nullptr) {
                        *past = j + 1;
                    }
                    return true;
                }
            }
            return false;
        });
        if (!met) {
            const std::vector<std::string> n = names();
            std::string seen;
            for (std::size_t i = from; i < n.size(); ++i) {
                seen += (seen.empty() ? "" : ", ") + n[i];
            }
            ADD_FAILURE() << "the barrier's two battery queries were not logged back to back; "
                          << "logged since they were queued: " << (seen.empty() ? "none" : seen);
        }
        return met;
    }

    bool dump(State* out) {
        std::string error;
        const bool ok = sim.state(out, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    // The page out of its wait with the key enabled (without a key: out of its wait), within
    // timeoutMs. A query that leaves the cursor free (the data link page's read at activation)
    // is still a wait: a Set pressed before its answers would find them unread.
    bool idle(const char* pressKey, int timeoutMs = kWaitMs) {
        auto done = [&] {
            const Varnok::Widget* page = driver->page();
            if (page->holdsWaitCursor() || page->isQuerying()) {
                return false;
            }
            if (pressKey == nullptr) {
                return true;
            }
            QAction* a = key(pressKey);
            return a != nullptr && a->isEnabled();
        };
        return timeoutMs == 0 ? done() : Driver::waitFor(done, timeoutMs);
    }
};

void RoundTrip::SetUp() {
    // The singletons (device manager, stores, password flag) and the configs folder live as
    // long as the process: a second case in the same process runs as a process of its own.
    static int casesRun = 0;
    ShellHarness::application();
    if (casesRun++ > 0) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                                   .arg(QString::fromLatin1(info->test_suite_name()),
                                        QString::fromLatin1(info->name()));
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {filter});
        child.waitForFinished(-1);
        delegated_ = true;
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            delegatedFailure_ = child.readAll().toStdString();
        }
        return;
    }

    {
        std::lock_guard<std::mutex> lock(g_warningsMutex);
        g_connectWarnings.clear();
    }
    g_previousHandler = qInstallMessageHandler(RecordWarnings);

    impl_ = std::make_shared<Impl>();
    ASSERT_TRUE(impl_->logs.isValid());
    Brevan2011::BVComm::SetLogDirectory(impl_->logs.path().toStdString());
    static const bool registered = [] {
        Varnok::registerPages();
        return true;
    }();
    (void)registered;
    impl_->harness = std::make_unique<ShellHarness>();
    Varnok::Prompts::setInstance(&impl_->prompts);
    impl_->frame = impl_->harness->makeFrame();
    Varnok::DeviceManagerTestAccess::cache(*Impl::dm()) = Varnok::DeviceCache{};
    // The landed session, behind a queue the case can squeeze.
    Impl::dm()->setSessionFactory(
        [squeeze = impl_->squeeze](GNSS_MANUFACTURER maker, MAINBD_OEM_TYPE board) {
            return std::unique_ptr<Varnok::ReceiverSession>(std::make_unique<SqueezedSession>(
                std::make_unique<Varnok::ReceiverSessionAdapter>(maker, board), squeeze));
        });
    // Answers come in real time; a loaded machine must not turn them into time-outs.
    Varnok::setUiScale(1.0);
    impl_->driver = std::make_unique<Driver>(impl_->frame, &impl_->sim);
}

void RoundTrip::TearDown() {
    if (delegated_) {
        EXPECT_TRUE(delegatedFailure_.empty()) << delegatedFailure_;
        return;
    }
    if (impl_) {
        Impl::dm()->closePort();
        ShellHarness::deliver();
        impl_->harness.reset();
        impl_->sim.stop();
        impl_.reset();
    }
    Brevan2011::BVComm::ClearComPortPath(kSimCom, false);
    qInstallMessageHandler(g_previousHandler);
    std::lock_guard<std::mutex> lock(g_warningsMutex);
    for (const std::string& w : g_connectWarnings) {
        ADD_FAILURE() << "Qt: " << w;
    }
}

void RoundTrip::run() {
    if (delegated_) {
        return;
    }
    ASSERT_TRUE(impl_);
    Impl& t = *impl_;
    const RoundTripCase& c = *GetParam().row;
    const Link link = GetParam().link;

    // The receiver in its edge state, and the program connected to it.
    std::vector<std::string> settings = c.sim;
    settings.insert(settings.begin(),
                    c.protocol == Protocol::New ? "protocol=new" : "protocol=old");
    std::string error;
    ASSERT_TRUE(t.sim.start(settings, &error)) << error;
    Varnok::DeviceManager* dm = Impl::dm();
    dm->setDeviceType(c.protocol == Protocol::New ? 1 : c.deviceType);
    if (link == Link::Pty) {
        Brevan2011::BVComm::SetComPortPath(kSimCom, t.sim.ptyPath());
        ASSERT_TRUE(dm->connectDevice(0, kSimCom, 9600, Varnok::SocketTarget{}));
    } else {
        Varnok::SocketTarget target{};
        target.address[0] = 127;
        target.address[3] = 1;
        target.port = t.sim.tcpPort();
        ASSERT_TRUE(dm->connectDevice(2, 0, 9600, target));
    }
    ASSERT_TRUE(Driver::waitFor([&] { return dm->workingStatus() == 4; })) << "not connected";
    ASSERT_TRUE(Driver::waitFor([&] { return t.frame->page(QString::fromLatin1(c.page)); }))
        << "no page " << c.page;
    ASSERT_TRUE(t.barrier()) << "the connection's requests did not end";

    t.squeeze->setPolls(c.polls);
    std::vector<std::string> ignored = volatileKeys();
    ignored.insert(ignored.end(), c.ignore.begin(), c.ignore.end());
    State before;
    ASSERT_TRUE(t.dump(&before));

    // The page, its query run to its end.
    const std::size_t askedBefore = t.names().size();
    Varnok::Widget* page = nullptr;
    const auto open = [&] {
        if (c.open) {
            page = c.open(*t.driver);
        } else {
            t.frame->onCommand(QString::fromLatin1(c.page));
            ShellHarness::deliver();
            page = t.frame->currentPage();
        }
        ASSERT_NE(page, nullptr);
        t.driver->setPage(page);
    };
    if (c.whileHeld) {
        // The user types while the page's query is out; the held answers come after.
        t.driver->whileAnswersHeld(c.held, open, [&] { c.whileHeld(*t.driver); });
    } else {
        open();
    }
    ASSERT_FALSE(HasFatalFailure());
    if (c.query != nullptr) {
        ASSERT_TRUE(Driver::waitFor([&] {
            const std::vector<std::string> n = t.names();
            return std::find(n.begin() + static_cast<long>(std::min(askedBefore, n.size())),
                             n.end(), c.query) != n.end();
        })) << "the page did not ask "
            << c.query;
    }
    ASSERT_TRUE(t.idle(c.press)) << "the page's query did not end, or "
                                 << (c.press ? c.press : "the wait") << " stayed on";
    if (c.prepare) {
        c.prepare(*t.driver);
        ASSERT_FALSE(HasFatalFailure());
    }
    for (const Shown& s : c.shows) {
        EXPECT_EQ(ShownAt(page, s.object).toStdString(), s.text.toStdString()) << s.object;
    }
    WalkFocus(page);
    {
        const std::string moved = WrongShows(*t.driver, c.shows);
        EXPECT_TRUE(moved.empty())
            << "page " << c.page << ": the focus passing through changed what it shows:\n"
            << moved;
    }

    if (c.press == nullptr) {
        // A page that writes nothing: its visit sends queries only and changes nothing.
        std::size_t end = 0;
        ASSERT_TRUE(t.barrier(&end)) << "the page's requests did not end";
        const std::string wrong =
            WrongWrites(t.sim.writes(), t.names(), askedBefore, end, before, {}, ignored, c.page);
        EXPECT_TRUE(wrong.empty()) << "a page that writes nothing wrote:\n" << wrong;
        State after;
        ASSERT_TRUE(t.dump(&after));
        const std::string differences = Describe(before, after, {}, ignored);
        EXPECT_TRUE(differences.empty()) << "the receiver's state:\n" << differences;
        EXPECT_TRUE(t.prompts.shown.empty()) << t.prompts.shown.front().text.toStdString();
        return;
    }

    // One press: the writes go out, then the state is compared.
    bool linkLost = false;
    auto press = [&](const std::vector<QMessageBox::StandardButton>& answers,
                     const std::vector<QString>& messages, const State& from,
                     const std::vector<Change>& expected, const char* step, State* after,
                     bool* lost, std::size_t* sentOut = nullptr, int* madeOut = nullptr,
                     std::string* firstOut = nullptr) {
        SCOPED_TRACE(step);
        t.prompts.shown.clear();
        t.prompts.answers.assign(answers.begin(), answers.end());
        // What the page sent before the press is logged before the first pair.
        std::size_t sentBefore = 0;
        ASSERT_TRUE(t.barrier(nullptr, &sentBefore)) << "the page's requests did not end";
        QAction* key = t.key(c.press);
        ASSERT_NE(key, nullptr) << "no key " << c.press;
        ASSERT_TRUE(key->isEnabled()) << c.press << " is disabled";
        t.squeeze->reset();
        key->trigger();
        // The press's own operations, all its requests together: those the key sent, or when
        // it sent none itself, those it left to the event loop; not what an answer to them
        // asks next (the device layer's follow-up queries) nor a read-back a timer sends.
        int made = t.squeeze->total.load();
        std::vector<std::string> requests = t.squeeze->made();
        ShellHarness::deliver();
        if (made == 0) {
            made = t.squeeze->total.load();
            requests = t.squeeze->made();
        }
        if (madeOut != nullptr) {
            *madeOut = made;
            t.pressRequests = requests;
        }
        // A link lost during the press: the page leaves its wait, and what reached the
        // receiver is judged as it stands.
        ASSERT_TRUE(Driver::waitFor([&] { return t.idle(c.press, 0) || dm->workingStatus() != 4; }))
            << c.press << " did not come back";
        std::size_t sentAfter = 0;
        if (dm->workingStatus() != 4) {
            *lost = true;
            ASSERT_TRUE(Driver::waitFor([&] { return !t.driver->page()->holdsWaitCursor(); }))
                << "the page kept its wait after the link was lost";
            ShellHarness::deliver();
            sentAfter = t.names().size();
        } else {
            ASSERT_TRUE(t.idle(c.press)) << c.press << " did not come back";
            ASSERT_TRUE(t.barrier(&sentAfter)) << "the writes did not reach the receiver";
        }
        std::vector<QString> shown;
        for (const auto& s : t.prompts.shown) {
            shown.push_back(s.text);
        }
        {
            std::vector<std::string> said;
            std::vector<std::string> want;
            for (const QString& m : shown) {
                said.push_back(m.toStdString());
            }
            for (std::size_t i = 0; i < messages.size(); ++i) {
                const QString& m = messages[i];
                // A pattern stands for the text it matches whole.
                if (m.startsWith(roundtrip::kPatternMark) && i < shown.size() &&
                    QRegularExpression(
                        QRegularExpression::anchoredPattern(m.mid(roundtrip::kPatternMark.size())))
                        .match(shown[i])
                        .hasMatch()) {
                    want.push_back(shown[i].toStdString());
                } else {
                    want.push_back(m.toStdString());
                }
            }
            EXPECT_EQ(said, want) << "the messages shown";
        }
        const std::vector<std::string> n = t.names();
        std::size_t sent = 0;
        for (std::size_t i = sentBefore; i < sentAfter && i < n.size(); ++i) {
            sent += std::find(c.polls.begin(), c.polls.end(), n[i]) == c.polls.end() ? 1 : 0;
        }
        EXPECT_TRUE(sent > 0 || !shown.empty())
            << c.press << " sent nothing and said nothing: a refusal needs a message";
        if (sentOut != nullptr) {
            *sentOut = sent;
        }
        if (firstOut != nullptr) {
            // The press's first request: polls and the keep-alive are the page's or the link's.
            for (std::size_t i = sentBefore; i < sentAfter && i < n.size(); ++i) {
                if (std::find(c.polls.begin(), c.polls.end(), n[i]) == c.polls.end() &&
                    n[i] != "Send_200Data") {
                    *firstOut = n[i];
                    break;
                }
            }
        }
        const std::string wrong =
            WrongWrites(t.sim.writes(), n, sentBefore, sentAfter, from, expected, ignored, c.page);
        EXPECT_TRUE(wrong.empty()) << "written neither as read nor as typed:\n" << wrong;
        ASSERT_TRUE(t.dump(after));
        const std::string differences = Describe(from, *after, expected, ignored);
        EXPECT_TRUE(differences.empty()) << "the receiver's state:\n" << differences;
    };

    // A receiver that stops answering during the Set: first known to answer sets (a press it
    // answers), then silent from that press's first request on, the page's timers at once.
    struct Silence {
        Impl* t = nullptr;
        void end() {
            if (t != nullptr) {
                Varnok::setUiScale(1.0);
                std::string error;
                EXPECT_TRUE(t->sim.configure("silent_from=", &error)) << error;
                t = nullptr;
            }
        }
        ~Silence() { end(); }
    } silence;
    std::vector<std::string> editors;
    if (c.silentSet) {
        State answered;
        std::string first;
        press(c.answers, c.answeredMessages, before, c.expected, "answered before the silence",
              &answered, &linkLost, nullptr, nullptr, &first);
        if (HasFatalFailure() || linkLost) {
            return;
        }
        ASSERT_FALSE(first.empty()) << c.press << " sent nothing to fall silent from";
        SCOPED_TRACE("the receiver silent from " + first);
        ASSERT_TRUE(t.sim.configure("silent_from=" + first, &error)) << error;
        silence.t = &t;
        // No status comes, so the set time runs out at once; and the given-up sets stop
        // waiting for late statuses at once, so the later edit's statuses count as its own.
        Varnok::setUiScale(0);
        editors = EnabledEditors(t.driver->page());
    }
    State set;
    std::size_t untouchedSent = 0;
    int untouchedMade = 0;
    press(c.answers, c.messages, before, c.expected,
          c.silentSet ? "untouched, the receiver silent" : "untouched", &set, &linkLost,
          &untouchedSent, &untouchedMade);
    if (c.silentSet && !HasFatalFailure() && !linkLost) {
        const std::vector<std::string> now = EnabledEditors(t.driver->page());
        std::vector<std::string> off;
        for (const std::string& e : editors) {
            if (std::find(now.begin(), now.end(), e) == now.end()) {
                off.push_back(e);
            }
        }
        EXPECT_TRUE(off.empty()) << "after the silent receiver's Set these editors stayed "
                                    "disabled: "
                                 << ::testing::PrintToString(off);
    }
    silence.end();
    if (HasFatalFailure() || linkLost) {
        return;
    }
    // What the page shows after its press, and after reading the receiver again: a value the
    // press moved shows here even when the receiver kept it (bounded retries: a read cut short
    // by a loaded machine is read again).
    {
        const std::string moved = WrongShows(*t.driver, c.shows);
        EXPECT_TRUE(moved.empty()) << "page " << c.page << " after " << c.press << ":\n" << moved;
    }
    if (std::string(c.press) != "Get" && t.key("Get") != nullptr && !c.shows.empty()) {
        std::string moved;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!t.driver->pressKey("Get")) {
                break;
            }
            Driver::waitFor([&] { return WrongShows(*t.driver, c.shows).empty(); }, 3000);
            moved = WrongShows(*t.driver, c.shows);
            if (moved.empty()) {
                break;
            }
        }
        EXPECT_TRUE(moved.empty()) << "page " << c.page << " after a second Get:\n" << moved;
    }
    if (HasFatalFailure()) {
        return;
    }
    // The same press while the session's queue refuses it (a press that asked the session
    // for something): the page says so, leaves (and begins) no wait, and nothing reaches the
    // receiver. Then with room for all but one of the press's operations, all its requests
    // together: a Set sent as one request is refused whole; one split in two sends its first
    // part, which fills the room, and the second is refused, so the first part's writes reach
    // the receiver and fail the case.
    if (untouchedSent > 0 && untouchedMade > 0) {
        squeezedPress(t, c, 0, "the queue refuses the press", set, c.answers, c.messages, false);
        if (HasFatalFailure()) {
            return;
        }
        if (untouchedMade > 1) {
            SCOPED_TRACE("the untouched press's requests: " +
                         ::testing::PrintToString(t.pressRequests));
            squeezedPress(t, c, untouchedMade - 1,
                          "the queue has room for all but one of the press's operations (a Set "
                          "is one request)",
                          set, c.answers, c.messages, false);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    if (!c.edit) {
        return;
    }
    c.edit(*t.driver);
    if (HasFatalFailure()) {
        return;
    }
    State edited;
    const bool serial = link == Link::Pty && !c.editMessagesOverSerial.empty();
    const std::vector<QString>& editMessages = serial ? c.editMessagesOverSerial : c.editMessages;
    // The edited press refused first: nothing of the edit may be kept as sent.
    squeezedPress(t, c, 0, "the queue refuses the edited press", set, c.editAnswers, editMessages,
                  true);
    if (HasFatalFailure()) {
        return;
    }
    press(c.editAnswers, editMessages, set, c.edited, "one field edited", &edited, &linkLost);
}

void RoundTrip::squeezedPress(Impl& t, const RoundTripCase& c, int room, const char* step,
                              const State& from,
                              const std::vector<QMessageBox::StandardButton>& answers,
                              const std::vector<QString>& messages, bool onlyIfAsked) {
    SCOPED_TRACE(step);
    Varnok::DeviceManager* dm = Impl::dm();
    std::size_t sentBefore = 0;
    ASSERT_TRUE(t.barrier(nullptr, &sentBefore)) << "the page's requests did not end";
    const std::uint64_t refusedBefore = dm->refusedRequests();
    t.prompts.shown.clear();
    t.prompts.answers.assign(answers.begin(), answers.end());
    QAction* key = t.key(c.press);
    ASSERT_NE(key, nullptr) << "no key " << c.press;
    ASSERT_TRUE(key->isEnabled()) << c.press << " is disabled";
    // What a Set keeps of what it sent, once it went: a refused one keeps nothing.
    const Varnok::DeviceCache& cache = Varnok::DeviceManagerTestAccess::cache(*dm);
    const Varnok::DeviceCache kept = cache;
    t.squeeze->room = room;
    struct Unsqueeze {
        QueueSqueeze* s;
        ~Unsqueeze() { s->room = -1; }
    } unsqueeze{t.squeeze.get()};
    t.squeeze->reset();
    key->trigger();
    ShellHarness::deliver();
    if (onlyIfAsked && t.squeeze->total.load() == 0) {
        return;  // the page refused the press itself: the press below judges that
    }
    if (room > 0) {
        // A value the untouched press sent is no longer an edit, so the press may now make
        // fewer operations than it did. Made in one request that fits the room, it is no
        // refusal to judge: it must end and leave the receiver as the untouched press left it.
        ASSERT_TRUE(Driver::waitFor([&] {
            return dm->refusedRequests() != refusedBefore || t.idle(c.press, 0);
        })) << "waited for "
            << c.press << " to be refused or to end";
        if (dm->refusedRequests() == refusedBefore && t.squeeze->requests.load() == 1 &&
            t.squeeze->total.load() <= room) {
            unsqueeze.s->room = -1;
            ASSERT_TRUE(t.barrier()) << "the page's requests did not end";
            State after;
            ASSERT_TRUE(t.dump(&after));
            std::vector<std::string> ignored = volatileKeys();
            ignored.insert(ignored.end(), c.ignore.begin(), c.ignore.end());
            const std::string differences = Describe(from, after, {}, ignored);
            EXPECT_TRUE(differences.empty())
                << "the receiver's state after a press that fitted the room:\n"
                << differences;
            return;
        }
    }
    const auto same = [](const auto& a, const auto& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    EXPECT_TRUE(same(cache.baseSet, kept.baseSet) && same(cache.baseConfig, kept.baseConfig) &&
                same(cache.fileRecordParam, kept.fileRecordParam))
        << "the device layer kept a record the queue refused as if it had been sent";
    // The refusal is said while the press runs; then the page must be out of any wait.
    const bool refused = Driver::waitFor(
        [&] { return dm->refusedRequests() != refusedBefore || dm->workingStatus() != 4; });
    ASSERT_TRUE(refused) << "waited for the session to refuse a request of " << c.press
                         << "; it refused none (" << dm->refusedRequests() << ")";
    ASSERT_EQ(dm->workingStatus(), 4) << "the link was lost";
    ASSERT_TRUE(Driver::waitFor([&] { return !t.prompts.shown.empty(); }))
        << c.press << " was refused by the queue and the page said nothing (room for " << room
        << " operations; the requests: " << ::testing::PrintToString(t.squeeze->made()) << ")";
    ShellHarness::deliver();
    EXPECT_TRUE(t.idle(c.press, 0))
        << "after the queue refused " << c.press << " the page stayed in (or began) a wait: "
        << (t.driver->page()->holdsWaitCursor() ? "wait cursor" : "")
        << (t.driver->page()->isQuerying() ? " querying" : "")
        << (t.key(c.press) && !t.key(c.press)->isEnabled() ? " key disabled" : "");
    // Told in the words that name it: the busy text, or the case's own words for it.
    const QString refusal = c.refusal.isEmpty() ? kBusy : c.refusal;
    std::vector<std::string> said;
    bool told = false;
    bool others = false;
    for (const auto& m : t.prompts.shown) {
        said.push_back(m.text.toStdString());
        told = told || m.text == refusal;
        others = others || (m.text != refusal &&
                            std::find(messages.begin(), messages.end(), m.text) == messages.end());
    }
    EXPECT_FALSE(others) << "besides the refusal, only the press's own messages; shown: "
                         << ::testing::PrintToString(said);
    EXPECT_TRUE(told) << "the refusal was not told as \"" << refusal.toStdString()
                      << "\"; shown: " << ::testing::PrintToString(said);
    unsqueeze.s->room = -1;
    std::size_t sentAfter = 0;
    ASSERT_TRUE(t.idle(c.press)) << c.press << " did not come back";
    ASSERT_TRUE(t.barrier(&sentAfter)) << "the page's requests did not end";
    const std::vector<std::string> n = t.names();
    std::vector<std::string> reached;
    for (const auto& w : t.sim.writes()) {
        if (w.request >= sentBefore && w.request < sentAfter) {
            reached.push_back((w.request < n.size() ? n[w.request] : "?") + " " + w.key + "=" +
                              w.value);
        }
    }
    EXPECT_TRUE(reached.empty()) << "written although the queue refused the press (room for "
                                 << room << " operations; the press's requests: "
                                 << ::testing::PrintToString(t.squeeze->made())
                                 << (room > 0 ? ": a Set split in requests sends its first part"
                                              : "")
                                 << "): " << ::testing::PrintToString(reached);
    State after;
    ASSERT_TRUE(t.dump(&after));
    std::vector<std::string> ignored = volatileKeys();
    ignored.insert(ignored.end(), c.ignore.begin(), c.ignore.end());
    const std::string differences = Describe(from, after, {}, ignored);
    EXPECT_TRUE(differences.empty()) << "the receiver's state after a refused press:\n"
                                     << differences;
}

TEST_P(RoundTrip, Case) {
    run();
}

// Every page the registry builds, for every receiver kind the connection menu offers (and the
// kinds its defaults list but leave off, which a user's file may offer), has a row: in the
// old protocol and the new for a page built with the frame, in the kind's protocol for a page
// built when a receiver connects.
TEST(RoundTripCoverage, EveryRegisteredPageHasARow) {
    ShellHarness::application();
    Varnok::registerPages();
    using Varnok::PageRegistry;
    using Varnok::PageRow;
    struct Need {
        const PageRow* row;
        bool newProtocol;
        int kind;
        bool radioV2;
    };
    std::vector<Need> needs;
    QStringList names;
    QList<int> kinds;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ConnectMethodsConfig(folder.filePath(QStringLiteral("connectmethods")).toStdString())
        .devices(names, kinds);
    ASSERT_FALSE(kinds.isEmpty()) << "the menu offers no receiver";
    for (int k = 0; k <= 5; ++k) {
        if (!kinds.contains(k)) {
            kinds.append(k);
        }
    }
    for (int kind : kinds) {
        for (bool v2 : {false, true}) {
            std::vector<const PageRow*> rows = PageRegistry::startRows();
            const std::vector<const PageRow*> device = PageRegistry::deviceRows(kind, v2);
            rows.insert(rows.end(), device.begin(), device.end());
            for (const PageRow* r : rows) {
                needs.push_back({r, kind == 1, kind, v2});
            }
        }
    }
    // The rows a case drives: its page and those it covers, as built for its receiver.
    auto covered = [](const RoundTripCase& c, const Need& n) {
        const bool isNew = c.protocol == Protocol::New;
        if (isNew != n.newProtocol) {
            return false;
        }
        std::vector<std::string> pages = {c.page};
        for (const char* p : c.covers) {
            pages.emplace_back(p);
        }
        if (std::find(pages.begin(), pages.end(), std::string(n.row->name)) == pages.end()) {
            return false;
        }
        // The channel table's kind follows the firmware's minor number (11 and up: second).
        std::string firmware = isNew ? "1.2.3" : "8.20";
        for (const std::string& s : c.sim) {
            if (s.rfind("firmware=", 0) == 0) {
                firmware = s.substr(9);
            }
        }
        const std::size_t dot = firmware.find('.');
        const bool v2 = std::atoi(firmware.c_str()) >= 8 && dot != std::string::npos &&
                        std::atoi(firmware.c_str() + dot + 1) >= 11;
        std::vector<const PageRow*> built = PageRegistry::startRows();
        const std::vector<const PageRow*> device =
            PageRegistry::deviceRows(isNew ? 1 : c.deviceType, v2);
        built.insert(built.end(), device.begin(), device.end());
        return std::find(built.begin(), built.end(), n.row) != built.end();
    };
    std::map<std::pair<const PageRow*, bool>, std::string> missing;
    for (const Need& n : needs) {
        bool found = false;
        for (Rows rows : allRows()) {
            for (const RoundTripCase& c : rows()) {
                found = found || covered(c, n);
            }
        }
        if (!found) {
            std::ostringstream what;
            what << "no round-trip row for page \"" << n.row->name << "\" ("
                 << (n.newProtocol ? "new" : "old") << " protocol";
            if (n.row->family != Varnok::PageFamily::Start) {
                what << ", receiver kind " << n.kind;
            }
            if (n.row->family == Varnok::PageFamily::OldRadioV1 ||
                n.row->family == Varnok::PageFamily::OldRadioV2) {
                what << (n.radioV2 ? ", channel table 2" : ", channel table 1");
            }
            what << ")";
            missing.emplace(std::make_pair(n.row, n.newProtocol), what.str());
        }
    }
    for (const auto& [row, m] : missing) {
        ADD_FAILURE() << m;
    }
}

// The harness itself: a connection by name to a signal that does not exist is caught.
TEST(RoundTripHarness, ConnectionsToMissingSignalsAreCaught) {
    ShellHarness::application();
    {
        std::lock_guard<std::mutex> lock(g_warningsMutex);
        g_connectWarnings.clear();
    }
    g_previousHandler = qInstallMessageHandler(RecordWarnings);
    QObject sender;
    QObject receiver;
    QObject::connect(&sender, SIGNAL(noSuchSignal()), &receiver, SLOT(deleteLater()));
    qInstallMessageHandler(g_previousHandler);
    std::lock_guard<std::mutex> lock(g_warningsMutex);
    ASSERT_EQ(g_connectWarnings.size(), 1u);
    EXPECT_NE(g_connectWarnings[0].find("No such signal"), std::string::npos);
    g_connectWarnings.clear();
}

}  // namespace varnok_test
