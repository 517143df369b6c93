// A new connection starts from nothing of the last receiver, on every page: the program's stack
// on the landed session against varnok-simreceiver (new protocol over loopback TCP, old over the
// pseudo-terminal). Each page is seen once with a receiver that answers nothing (and, new
// protocol, once with one that answers its single-band channel list alone), each first in a
// fresh process; then again after a receiver that answered everything, each of its records away
// from the defaults. What every page shows the second time
// must be what it showed the first: no value of the first receiver, only what is not known and
// the program's own defaults titled as such.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BVComm/PortPaths.h"
#include "SimReceiver/SimProcess.h"
#include "device_answers.h"
#include "device_manager.h"
#include "device_observer.h"
#include "father_widget.h"
#include "page_registry.h"
#include "register_pages.h"
#include "shell_harness.h"

namespace varnok_test {
namespace {

using Lines = std::vector<std::string>;
// Page name to what it showed, one line a widget.
using Seen = std::map<std::string, Lines>;

constexpr std::chrono::milliseconds kWait{20000};
constexpr int kSimCom = 44;

// The first receiver's channels lie above every band of the program's defaults.
const char* const kRichChannels =
    "radio_channels=0,471.1,472.1,473.1,474.1,475.1,476.1,477.1,"
    "478.1,479.1";
const char* const kRichTables =
    "radio_channel_tables=471.05,472.05,473.05/474.05,475.05/"
    "476.05,477.05";
const char* const kSingleChannels =
    "radio_channels=0,433.1,434.1,435.1,436.1,437.1,438.1,"
    "439.1,440.1,441.1";

std::string text(const QString& s) {
    return s.toStdString();
}

// What a page shows: each widget the page shows, by object name, with its text, choice, items
// or check state; table cells with their headers.
Lines shownOn(QWidget* page) {
    Lines out;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page)) {
            continue;
        }
        const std::string name = text(w->objectName()) + ": ";
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (!qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
                !qobject_cast<QComboBox*>(w->parentWidget())) {
                out.push_back(name + text(e->text()));
            }
        } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            out.push_back(name + text(s->text()));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            std::string items;
            for (int i = 0; i < c->count(); ++i) {
                items += " [" + text(c->itemText(i)) + "]";
            }
            out.push_back(name + text(c->currentText()) + " of" + items);
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            out.push_back(name + text(b->text()) + " " + std::to_string(int(b->checkState())));
        } else if (auto* b2 = qobject_cast<QAbstractButton*>(w)) {
            if (b2->isCheckable()) {
                out.push_back(name + text(b2->text()) + (b2->isChecked() ? " on" : " off"));
            }
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            out.push_back(name + text(l->text()));
        } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
            for (int col = 0; col < t->columnCount(); ++col) {
                const QTableWidgetItem* h = t->horizontalHeaderItem(col);
                out.push_back(name + "column " + (h ? text(h->text()) : std::string()));
            }
            for (int r = 0; r < t->rowCount(); ++r) {
                for (int col = 0; col < t->columnCount(); ++col) {
                    const QTableWidgetItem* i = t->item(r, col);
                    const QWidget* cw = t->cellWidget(r, col);
                    out.push_back(name + std::to_string(r) + "," + std::to_string(col) + " " +
                                  (i ? text(i->text()) : std::string(cw ? "<widget>" : "")));
                }
            }
        } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < lw->count(); ++i) {
                out.push_back(name + text(lw->item(i)->text()));
            }
        } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
            out.push_back(name + text(te->toPlainText()));
        } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
            out.push_back(name + text(pe->toPlainText()));
        }
    }
    return out;
}

// The lines of now that the first visit did not show.
std::string differences(const Lines& first, const Lines& now) {
    std::string out;
    for (const std::string& l : now) {
        if (std::find(first.begin(), first.end(), l) == first.end()) {
            out += "\n  now shows  " + l;
        }
    }
    for (const std::string& l : first) {
        if (std::find(now.begin(), now.end(), l) == now.end()) {
            out += "\n  no longer  " + l;
        }
    }
    return out;
}

class ReconnectSweep : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            Varnok::registerPages();
            return true;
        }();
        (void)registered;
        ASSERT_TRUE(logs_.isValid());
        Brevan2011::BVComm::SetLogDirectory(logs_.path().toStdString());
        harness_ = std::make_unique<ShellHarness>();
        frame_ = harness_->makeFrame();
        dm().setSessionFactory({});  // the landed session
        // The radio's capabilities for the module type the receivers report, as shipped.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VARNOK_SHIPPED_CONFIGS_DIR "/radioconfig.vnk"),
                                harness_->configsDir() + "/radioconfig.vnk"));
    }
    void TearDown() override {
        dm().closePort();
        ShellHarness::deliver();
        harness_.reset();
        sim_.stop();
        Brevan2011::BVComm::ClearComPortPath(kSimCom, false);
    }

    void start(bool old) {
        old_ = old;
        std::string error;
        const std::vector<std::string> settings =
            old ? std::vector<std::string>{"protocol=old", "firmware=8.20", "baud=115200"}
                : std::vector<std::string>{"protocol=new", "radio_module=5", kRichChannels,
                                           kRichTables};
        ASSERT_TRUE(sim_.start(settings, &error)) << error;
        if (old) {
            Brevan2011::BVComm::SetComPortPath(kSimCom, sim_.ptyPath());
        }
    }

    static Varnok::DeviceManager& dm() { return *Varnok::DeviceManager::instance(); }

    void configure(const std::string& setting) {
        std::string error;
        ASSERT_TRUE(sim_.configure(setting, &error)) << setting << ": " << error;
    }

    void connect() {
        if (old_) {
            dm().setDeviceType(0);  // every page of the old protocol
            ASSERT_TRUE(dm().connectDevice(0, kSimCom, 115200, Varnok::SocketTarget{}));
        } else {
            Varnok::SocketTarget t{};
            t.address[0] = 127;
            t.address[3] = 1;
            t.port = sim_.tcpPort();
            dm().setDeviceType(1);
            ASSERT_TRUE(dm().connectDevice(2, 0, 9600, t));
        }
        ASSERT_TRUE(ShellHarness::waitFor([] { return dm().workingStatus() == 4; }, kWait))
            << "waited for the receiver's first answer";
        ShellHarness::deliver();
    }
    void disconnect() {
        dm().closePort();
        ShellHarness::deliver();
    }
    // Every answer to what was asked so far has been applied: the battery's answer comes
    // after them.
    void drain() {
        int batteries = 0;
        const QMetaObject::Connection counting =
            QObject::connect(Varnok::DeviceObserver::instance(),
                             &Varnok::DeviceObserver::batteryLife, frame_, [&] { ++batteries; });
        ASSERT_EQ(dm().sendBattery(), Varnok::RequestResult::Accepted);
        const bool drained = ShellHarness::waitFor([&] { return batteries > 0; }, kWait);
        QObject::disconnect(counting);
        ASSERT_TRUE(drained) << "waited for the battery's answer behind every earlier answer";
    }

    // A receiver that answered everything, each value its own.
    // kept: what a silent receiver leaves in the device manager; this one must leave values
    // of its own for the check after it to be worth its name.
    void connectRich(const Lines* kept = nullptr) {
        configure("silent_from=");
        configure("mode=normal");
        if (!old_) {
            configure(kRichChannels);
            configure(kRichTables);
        }
        connect();
        // Each page's read runs its real time and is answered before the next page asks.
        Varnok::setUiScale(1.0);
        Seen ignored = visitEveryPage(true);
        (void)ignored;
        Varnok::setUiScale(0.0);
        drain();
        if (kept) {
            const Lines mine = storedValues();
            std::size_t own = 0;
            for (const std::string& l : mine) {
                own += std::find(kept->begin(), kept->end(), l) == kept->end() ? 1 : 0;
            }
            EXPECT_GT(own, 0u) << "it left no value of its own to be forgotten";
        }
        if (old_) {
            disconnect();
            return;
        }
        // Its tables are held: the sweep is worth its name.
        frame_->onCommand(QStringLiteral("RadioChannel"));
        Varnok::Widget* page = frame_->currentPage();
        ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }, kWait))
            << "waited for the Radio Channel page's read of the first receiver's tables to end";
        const Lines shown = shownOn(page);
        EXPECT_NE(std::find(shown.begin(), shown.end(), "tableWidget: 0,2 471.05"), shown.end())
            << "the first receiver's tables are shown while it is connected";
        frame_->onCommand(QStringLiteral("Connection"));
        disconnect();
    }
    // A receiver that reports who it is and nothing more (an old one also answers the
    // connection's own checks, then falls silent).
    void connectSilent() {
        configure("mode=normal");
        if (old_) {
            connect();
            drain();
            configure("mode=silent");
            return;
        }
        configure("silent_from=Send_System_Firmware_Info_Query");
        connect();
    }
    // A receiver whose channel answer is its single-band list alone, silent once connected.
    void connectSingleBand() {
        configure("silent_from=");
        configure("mode=normal");
        configure(kSingleChannels);
        configure("radio_channel_tables=");
        connect();
        drain();
        configure("mode=silent");
    }

    // Opens each page the frame has for this receiver, lets its read end (unanswered, its
    // time-out at once, unless answered) and takes what it shows and says.
    // answered: each page's answers are in before the next page is opened.
    Seen visitEveryPage(bool answered = false) {
        Seen seen;
        std::vector<std::string> names;
        for (const Varnok::PageRow* r : Varnok::PageRegistry::startRows()) {
            names.push_back(r->name);
        }
        for (const Varnok::PageRow* r :
             Varnok::PageRegistry::deviceRows(dm().deviceType(), dm().isRadioChannelV2())) {
            names.push_back(r->name);
        }
        for (const std::string& name : names) {
            harness_->prompts.shown.clear();
            frame_->onCommand(QString::fromStdString(name));
            ShellHarness::deliver();
            Varnok::Widget* page = frame_->currentPage();
            if (!page) {
                ADD_FAILURE() << name << " did not open";
                continue;
            }
            EXPECT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }, kWait))
                << name << " waited for its read to end";
            ShellHarness::deliver();
            Lines lines = shownOn(page);
            for (const auto& p : harness_->prompts.shown) {
                lines.push_back("message: " + text(p.title) + ": " + text(p.text));
            }
            seen[name] = std::move(lines);
            if (answered) {
                drain();
            }
            frame_->onCommand(QStringLiteral("Connection"));
            ShellHarness::deliver();
        }
        return seen;
    }

    // Every value an answer row keeps, as its value signal sends it from the store: what the
    // device manager holds of the receiver whether or not a page shows it.
    static Lines storedValues() {
        const QMetaObject& hub = Varnok::DeviceObserver::staticMetaObject;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (int i = hub.methodOffset(); i < hub.methodCount(); ++i) {
            const QMetaMethod m = hub.method(i);
            if (m.methodType() == QMetaMethod::Signal) {
                spies.push_back(
                    std::make_unique<QSignalSpy>(Varnok::DeviceObserver::instance(), m));
            }
        }
        for (int category = -1; category < 64; ++category) {
            const Varnok::AnswerTable* table = Varnok::DeviceAnswers::table(category);
            for (std::size_t r = 0; table && r < table->count; ++r) {
                if (table->rows[r].emitValue) {
                    table->rows[r].emitValue(dm());
                }
            }
        }
        Lines out;
        for (const auto& spy : spies) {
            for (const QList<QVariant>& args : *spy) {
                std::string line = text(QString::fromLatin1(spy->signal()));
                for (const QVariant& a : args) {
                    line += " " + text(a.toString());
                }
                out.push_back(line);
            }
        }
        return out;
    }

    static void expectSame(const Seen& first, const Seen& now, const char* receiver) {
        for (const auto& [name, lines] : first) {
            const auto it = now.find(name);
            ASSERT_NE(it, now.end()) << name;
            EXPECT_EQ(differences(lines, it->second), "")
                << receiver << ", page " << name
                << ": after a receiver that answered everything, the page shows otherwise";
        }
    }

    QTemporaryDir logs_;
    varnok_sim::SimProcess sim_;
    bool old_ = false;
    std::unique_ptr<ShellHarness> harness_;
    Varnok::FatherWidget* frame_ = nullptr;
};

TEST_F(ReconnectSweep, NoNewProtocolPageShowsAnythingOfTheLastReceiver) {
    start(false);
    connectSilent();
    const Lines keptFresh = storedValues();
    const Seen silentFresh = visitEveryPage();
    disconnect();
    connectSingleBand();
    const Seen singleFresh = visitEveryPage();
    disconnect();
    ASSERT_FALSE(HasFailure());

    connectRich(&keptFresh);
    connectSilent();
    EXPECT_EQ(differences(keptFresh, storedValues()), "")
        << "the device manager keeps values of the last receiver";
    expectSame(silentFresh, visitEveryPage(), "a receiver that answers nothing");
    disconnect();

    connectRich();
    connectSingleBand();
    expectSame(singleFresh, visitEveryPage(), "a receiver that answers its single-band list");
    disconnect();
}

TEST_F(ReconnectSweep, NoOldProtocolPageShowsAnythingOfTheLastReceiver) {
    start(true);
    connectSilent();
    const Lines keptFresh = storedValues();
    const Seen silentFresh = visitEveryPage();
    disconnect();
    ASSERT_FALSE(HasFailure());

    connectRich(&keptFresh);
    connectSilent();
    EXPECT_EQ(differences(keptFresh, storedValues()), "")
        << "the device manager keeps values of the last receiver";
    expectSame(silentFresh, visitEveryPage(), "a receiver that answers nothing");
    disconnect();
}

}  // namespace
}  // namespace varnok_test
