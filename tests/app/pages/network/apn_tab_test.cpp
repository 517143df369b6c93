// The modem tab: query completion, power switch, CSD rows, Set and the dial that follows.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QTimerEvent>

#include "ui_apn_config_widget.h"
#include "wireless_rules.h"
#include "wireless_test_support.h"

namespace varnok_test {
namespace {

class ApnTabTest : public WirelessTest {
protected:
    void openModemTab(bool csd = false) {
        connect(csd);
        open();
        window()->tabs()->setCurrentIndex(1);
        ShellHarness::deliver();
        harness->clearCalls();
    }
    // The query's time-out runs out now, as the event loop would deliver it.
    void endQueryNow() {
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(apn());
        ASSERT_FALSE(timers.isEmpty()) << "no query time-out running";
        QTimerEvent e(timers.first().timerId);
        QCoreApplication::sendEvent(apn(), &e);
        ShellHarness::deliver();
        ASSERT_FALSE(apn()->isQuerying()) << "the query's time-out";
    }
    // The tab opened and its query ended with nothing answered (short timers from here on).
    void openModemTabUnanswered() {
        openModemTab();
        Varnok::setUiScale(0.01);
        endQueryNow();
        ASSERT_EQ(f()->cbPowerOn->checkState(), Qt::PartiallyChecked);
    }
    // The packet-data answers of a powered modem.
    void answerPacketQuery(int band = 3, int dialStatus = 2) {
        cache().dialParams = Varnok::WirelessRules::dialRecord(
            QStringLiteral("*99#"), QStringLiteral("user"), QStringLiteral("p-secret"),
            QStringLiteral("internet"));
        cache().modemPowerStatus = 2;
        cache().modemAutoPower = true;
        cache().modemAutoDial = false;
        cache().modemBandMode = band;
        cache().modemDialStatus.status = static_cast<std::uint16_t>(dialStatus);
        for (int code : {50, 52, 49, 51, 53, 54}) {
            answer(code);
        }
    }
    Ui::APNConfigWidgetClass* f() const { return apn()->form(); }
    // What the user does: types a text, picks an item.
    static void type(QLineEdit* e, const QString& text) {
        e->setText(text);
        emit e->textEdited(e->text());
    }
    static void pick(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // The receiver's answer to a set: its response status with the command id of its frame,
    // in the category of the modem group's replies.
    void answerSetStatus(std::uint32_t id, int status) {
        harness->script().answer<void(QX_RESPONSE_STATUS_ENUM&, unsigned int&)>(
            "Get_Cmd_Setting_Response", [id, status](QX_RESPONSE_STATUS_ENUM& s, unsigned int& i) {
                s = static_cast<QX_RESPONSE_STATUS_ENUM>(status);
                i = id;
            });
        harness->fireFromThread(5, 0x80000000u);
        ShellHarness::deliver();
    }
    // The line under a power box left not known, which says why the editors are off.
    static constexpr const char* kPowerUnknown =
        "Modem Status: not known, so its settings cannot be set. Press Get to read it, or "
        "check Power On to switch the modem on.";
};

TEST_F(ApnTabTest, WithoutCsdTheQueryCompletesAt79) {
    openModemTab();
    EXPECT_TRUE(f()->cbCommMode->isHidden());
    EXPECT_TRUE(f()->cbWorkMode->isHidden());
    EXPECT_TRUE(f()->leCSDNum->isHidden());
    EXPECT_TRUE(apn()->isQuerying());
    answerPacketQuery();
    EXPECT_FALSE(apn()->isQuerying());
    EXPECT_FALSE(window()->holdsWaitCursor());
    EXPECT_EQ(f()->leAPN->text(), "internet");
    EXPECT_EQ(f()->leDialNum->text(), "*99#");
    EXPECT_EQ(f()->leName->text(), "user");
    EXPECT_EQ(f()->lePsw->text(), "p-secret");
    EXPECT_EQ(f()->cbMode->currentData().toInt(), 3);
    EXPECT_TRUE(f()->cbPowerOn->isChecked());
    EXPECT_TRUE(f()->cbAutoPowerOn->isChecked());
    EXPECT_TRUE(window()->setAction()->isEnabled());
}

TEST_F(ApnTabTest, WithCsdTheQueryWaitsForAll127) {
    openModemTab(true);
    EXPECT_FALSE(f()->cbCommMode->isHidden());
    answerPacketQuery();
    EXPECT_TRUE(apn()->isQuerying());
    cache().modemWorkMode = 2;
    cache().csdParams = Varnok::WirelessRules::csdRecord(QStringLiteral("0123456"), 0);
    answer(75);
    answer(77);
    EXPECT_FALSE(apn()->isQuerying());
    // Work mode 2: the CSD rows and the CSD status.
    EXPECT_TRUE(apn()->isCsdMode());
    EXPECT_TRUE(apn()->isRover());
    EXPECT_FALSE(f()->leCSDNum->isHidden());
    EXPECT_TRUE(f()->leAPN->isHidden());
    EXPECT_EQ(f()->leCSDNum->text(), "0123456");
    EXPECT_TRUE(f()->leCSDNum->isEnabled());
    cache().csdStatus.status = 6;
    answer(76);
    EXPECT_EQ(f()->lblStatus->text(), "Dial Status: Rover On");
    cache().modemDialStatus.status = 1;
    answer(52);
    EXPECT_EQ(f()->lblStatus->text(), "Dial Status: Rover On");
}

TEST_F(ApnTabTest, PowerAnswersDuringASwitchDoNotFreeTheKeys) {
    openModemTab();
    answerPacketQuery();
    // Long enough that the answers below all come within the switch.
    Varnok::setUiScale(0.3);
    QSignalSpy busy(apn(), &Varnok::APNConfigWidget::busy);
    f()->cbPowerOn->click();  // off
    EXPECT_EQ(f()->lblStatus->text(), "Modem Status: Powering off...");
    EXPECT_FALSE(window()->setAction()->isEnabled());
    EXPECT_EQ(count("Send_Modem_Power(false)"), 1);
    for (int i = 0; i < 3; ++i) {
        answer(50);
        EXPECT_EQ(busy.size(), 1);
        EXPECT_FALSE(window()->getAction()->isEnabled());
    }
    cache().modemPowerStatus = 3;
    answer(50);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return busy.size() == 2; }));
    EXPECT_FALSE(busy[1][0].toBool());
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(f()->lblStatus->text(), "Modem Status: OFF");
    EXPECT_FALSE(window()->setAction()->isEnabled());  // powered off
}

TEST_F(ApnTabTest, PowerOffNotConfirmedWarnsAndRevertsTheBox) {
    openModemTab();
    answerPacketQuery();
    Varnok::setUiScale(0.01);
    f()->cbPowerOn->click();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !texts().empty(); }));
    EXPECT_EQ(texts(), std::vector<QString>{"Failed to power off modem"});
    EXPECT_TRUE(f()->cbPowerOn->isChecked());
    EXPECT_FALSE(window()->holdsWaitCursor());
}

// A full queue refuses the switch: said once, nothing polls, and the tab is as before.
TEST_F(ApnTabTest, APowerSwitchRefusedByAFullQueueSaysSoOnceAndPollsNothing) {
    openModemTab();
    answerPacketQuery();
    const auto activeTicks = [this] {
        int n = 0;
        for (const QTimer* t :
             apn()->findChildren<QTimer*>(QString::fromLatin1(Varnok::Widget::kTickName))) {
            n += t->isActive() ? 1 : 0;
        }
        return n;
    };
    const int ticksBefore = activeTicks();
    harness->clearCalls();
    harness->script().answer<bool()>("Send_Batch", [] { return false; });
    f()->cbPowerOn->click();  // off
    ShellHarness::deliver();
    EXPECT_EQ(texts(), std::vector<QString>{"The receiver is busy, try again."});
    EXPECT_TRUE(f()->cbPowerOn->isChecked());
    EXPECT_EQ(f()->lblStatus->text(), "Modem Status: ON");
    EXPECT_FALSE(window()->holdsWaitCursor());
    EXPECT_TRUE(window()->setAction()->isEnabled());
    EXPECT_TRUE(f()->cbPowerOn->isEnabled());
    EXPECT_EQ(activeTicks(), ticksBefore) << "a status poll or the switch's time-out was left";
    harness->script().answer<bool()>("Send_Batch", [] { return true; });
}

TEST_F(ApnTabTest, DialOffAskedWhenDialledEndsOnStatusTwo) {
    openModemTab();
    answerPacketQuery(3, 1);
    harness->prompts.shown.clear();
    harness->clearCalls();
    QSignalSpy busy(apn(), &Varnok::APNConfigWidget::busy);
    // The prompts answer Ok, which is not Yes: first script a Yes.
    struct YesPrompts : RecordingPrompts {
        QMessageBox::StandardButton message(QWidget* p, Kind k, const QString& t, const QString& x,
                                            QMessageBox::StandardButtons b) override {
            RecordingPrompts::message(p, k, t, x, b);
            return k == Question ? QMessageBox::Yes : QMessageBox::Ok;
        }
    } yes;
    Varnok::Prompts::setInstance(&yes);
    apn()->setInfo();
    Varnok::Prompts::setInstance(&harness->prompts);
    ASSERT_EQ(yes.shown.size(), 1u);
    EXPECT_EQ(yes.shown[0].title, "Modem");
    EXPECT_EQ(yes.shown[0].text, "Dial off now");
    // The dial waits for the receiver to take the settings.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"Send_Modem_Auto_Power_On(&1)", "Send_Modem_Auto_Dial(&0)",
                                        "Send_Modem_Band_Mode(&3)", "Send_Modem_Dial_Param(&{})"}));
    EXPECT_TRUE(apn()->dialling());
    for (std::uint32_t id : {0x140Au, 0x1409u, 0x140Du, 0x1403u}) {
        answerSetStatus(id, 1);
    }
    EXPECT_EQ(
        harness->callsStartingWith("Send_"),
        (std::vector<std::string>{"Send_Modem_Auto_Power_On(&1)", "Send_Modem_Auto_Dial(&0)",
                                  "Send_Modem_Band_Mode(&3)", "Send_Modem_Dial_Param(&{})",
                                  "Send_Modem_Dial(false)", "Send_Modem_Dial_Status_Query()"}));
    EXPECT_TRUE(apn()->dialling());
    EXPECT_EQ(busy.size(), 1);
    cache().modemDialStatus.status = 4;
    cache().modemDialStatus.value = 7;
    answer(52);
    EXPECT_EQ(f()->lblStatus->text(), "Dial Status: Dialing...(7)");
    EXPECT_TRUE(apn()->dialling());
    cache().modemDialStatus.status = 2;
    answer(52);
    EXPECT_FALSE(apn()->dialling());
    ASSERT_EQ(busy.size(), 2);
    EXPECT_FALSE(window()->holdsWaitCursor());
}

TEST_F(ApnTabTest, DialOffWithoutTheStatusTimesOut) {
    openModemTab();
    answerPacketQuery(3, 1);
    struct YesPrompts : RecordingPrompts {
        QMessageBox::StandardButton message(QWidget* p, Kind k, const QString& t, const QString& x,
                                            QMessageBox::StandardButtons b) override {
            RecordingPrompts::message(p, k, t, x, b);
            return k == Question ? QMessageBox::Yes : QMessageBox::Ok;
        }
    } yes;
    Varnok::Prompts::setInstance(&yes);
    Varnok::setUiScale(0.01);
    apn()->setInfo();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !apn()->dialling(); }));
    Varnok::Prompts::setInstance(&harness->prompts);
    ASSERT_EQ(yes.shown.size(), 2u);
    EXPECT_EQ(yes.shown[1].text, "Dial off timeout.");
    EXPECT_GE(count("Send_Modem_Dial_Status_Query()"), 2);
    EXPECT_FALSE(window()->holdsWaitCursor());
}

// The dial the Set's question offered goes out only once the receiver took the settings: a
// refused set, or a status that a receiver known to answer never sends, is told once and ends
// the dial's wait with no dial sent; a receiver that never answers a set dials at the set's time.
TEST_F(ApnTabTest, TheDialWaitsForTheSettingsAndNeverFollowsRefusedOnes) {
    openModemTab();
    answerPacketQuery(3, 2);
    struct YesPrompts : RecordingPrompts {
        QMessageBox::StandardButton message(QWidget* p, Kind k, const QString& t, const QString& x,
                                            QMessageBox::StandardButtons b) override {
            RecordingPrompts::message(p, k, t, x, b);
            return k == Question ? QMessageBox::Yes : QMessageBox::Ok;
        }
    } yes;
    Varnok::Prompts::setInstance(&yes);
    const auto runOutTicks = [this] {
        for (QTimer* t :
             apn()->findChildren<QTimer*>(QString::fromLatin1(Varnok::Widget::kTickName))) {
            if (t->isActive()) {
                t->start(0);
            }
        }
    };
    const std::vector<std::uint32_t> ids = {0x140A, 0x1409, 0x140D, 0x1403};
    const struct {
        const char* name;
        std::vector<int> statuses;  // fewer than the sets leave the rest unanswered
        bool runOut;                // the set's time passes
        QString told;
        bool dials;
    } cases[] = {
        {"a receiver that never answered a set", {}, true, QString(), true},
        {"one set refused",
         {1, 1, 0, 1},
         false,
         "The receiver refused the modem settings (network mode): press Get to see what it has.",
         false},
        {"every set refused",
         {0, 0, 0, 0},
         false,
         "The receiver refused the modem settings (auto power on, auto dial, network mode, dial "
         "settings): nothing was changed.",
         false},
        {"a receiver known to answer leaves one unanswered",
         {1, 1, 1},
         true,
         "The receiver did not confirm the modem settings (dial settings): press Get to see "
         "what it has.",
         false},
        {"every set taken", {1, 1, 1, 1}, false, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy busy(apn(), &Varnok::APNConfigWidget::busy);
        yes.shown.clear();
        harness->clearCalls();
        apn()->setInfo();
        ASSERT_TRUE(apn()->dialling());
        for (std::size_t i = 0; i < c.statuses.size(); ++i) {
            answerSetStatus(ids[i], c.statuses[i]);
        }
        if (c.runOut) {
            runOutTicks();
            ShellHarness::deliver();
        }
        EXPECT_EQ(count("Send_Modem_Dial(true)"), c.dials ? 1 : 0);
        std::vector<QString> shown;
        for (std::size_t i = 1; i < yes.shown.size(); ++i) {
            shown.push_back(yes.shown[i].text);
        }
        EXPECT_EQ(shown, c.told.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.told});
        EXPECT_EQ(apn()->dialling(), c.dials);
        if (c.dials) {
            cache().modemDialStatus.status = 4;
            answer(52);
            cache().modemDialStatus.status = 1;
            answer(52);  // dialled: the wait ends
        }
        ASSERT_FALSE(apn()->dialling());
        ASSERT_EQ(busy.size(), 2);
        EXPECT_FALSE(busy[1][0].toBool());
        EXPECT_FALSE(window()->holdsWaitCursor());
        // Off again, so that the next Set offers to dial on.
        cache().modemDialStatus.status = 2;
        answer(52);
        // A Set given up takes its own late statuses: they never reach the next Set.
        for (std::size_t i = c.statuses.size(); c.runOut && i < ids.size(); ++i) {
            answerSetStatus(ids[i], 0);
        }
    }
    Varnok::Prompts::setInstance(&harness->prompts);
}

TEST_F(ApnTabTest, NoSendsEverythingAndHoldsTheKeysForItsPause) {
    openModemTab();
    answerPacketQuery(2, 2);
    Varnok::setUiScale(0.01);
    QSignalSpy busy(apn(), &Varnok::APNConfigWidget::busy);
    harness->prompts.shown.clear();
    apn()->setInfo();  // the recording prompts answer Ok: not Yes
    EXPECT_EQ(texts(), std::vector<QString>{"Dial on now ?"});
    EXPECT_EQ(count("Send_Modem_Dial_Param(&{})"), 1);
    EXPECT_EQ(count("Send_Modem_Dial(true)"), 0);
    ASSERT_EQ(busy.size(), 1);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return busy.size() == 2; }));
    EXPECT_FALSE(apn()->dialling());
}

TEST_F(ApnTabTest, RequiredEntriesAndTheirCharacters) {
    openModemTab(true);
    answerPacketQuery(7);  // band outside the table: shown as read
    cache().modemWorkMode = 1;
    answer(75);
    answer(77);
    EXPECT_EQ(f()->cbMode->currentText(), "Code 7");
    pick(f()->cbMode, 0);
    type(f()->leAPN, QString::fromUtf8("int\xc3\xa9rnet"));
    harness->prompts.shown.clear();
    harness->clearCalls();
    apn()->setInfo();
    EXPECT_EQ(texts(), std::vector<QString>{
                           "Please enter parameters.\nAPN: only printable ASCII characters are "
                           "taken."});
    EXPECT_TRUE(calls().empty());
    // CSD: a base needs no number, a rover does.
    pick(f()->cbCommMode, 1);
    pick(f()->cbWorkMode, f()->cbWorkMode->findData(1));
    type(f()->leCSDNum, QString());
    harness->prompts.shown.clear();
    apn()->setInfo();
    EXPECT_EQ(texts(), std::vector<QString>{"Dial on now ?"});
    EXPECT_EQ(count("Send_Modem_Work_Mode(&2)"), 1);
    EXPECT_EQ(count("Send_Modem_CSD_Param(&{})"), 1);
    pick(f()->cbWorkMode, f()->cbWorkMode->findData(0));
    harness->prompts.shown.clear();
    apn()->setInfo();
    EXPECT_EQ(texts(), std::vector<QString>{"Please enter parameters.\nDial Number is empty."});
}

// Codes no item carries are shown as read and an untouched Set writes each back; a mode the
// page does not know shows the packet data rows, the record such a Set writes; a pick writes
// its own code.
TEST_F(ApnTabTest, CodesNoItemCarriesGoBackAsReadUntilOneIsPicked) {
    openModemTab(true);
    answerPacketQuery(7);
    cache().modemWorkMode = 5;
    cache().csdParams = QX_MODEM_CSD_PARA_STRUCT{};
    cache().csdParams.mode = 9;
    answer(75);
    answer(77);
    ASSERT_FALSE(apn()->isQuerying());
    struct Shown {
        QComboBox* box;
        const char* text;
    };
    for (const Shown& c : {Shown{f()->cbMode, "Code 7"}, Shown{f()->cbCommMode, "Code 5"},
                           Shown{f()->cbWorkMode, "Code 9"}}) {
        EXPECT_EQ(c.box->currentText(), c.text);
        EXPECT_TRUE(Varnok::showsReadItem(c.box)) << c.text;
    }
    EXPECT_FALSE(f()->leCSDNum->isEnabled());
    QSignalSpy busy(apn(), &Varnok::APNConfigWidget::busy);
    const auto set = [&](const std::vector<std::string>& sent) {
        harness->prompts.shown.clear();
        harness->clearCalls();
        const qsizetype before = busy.size();
        apn()->setInfo();
        EXPECT_EQ(texts(), std::vector<QString>{"Dial on now ?"});
        for (const std::string& call : sent) {
            EXPECT_EQ(count(call), 1) << call;
        }
        ASSERT_TRUE(ShellHarness::waitFor([&] { return busy.size() == before + 2; }))
            << "the Set's end";
    };
    set({"Send_Modem_Work_Mode(&5)", "Send_Modem_Band_Mode(&7)"});
    // The packet data rows' link is the one whose status counts: on, so the Set offers to end it.
    cache().modemDialStatus.status = 1;
    answer(52);
    harness->prompts.shown.clear();
    const qsizetype before = busy.size();
    apn()->setInfo();
    EXPECT_EQ(texts(), std::vector<QString>{"Dial off now"});
    ASSERT_TRUE(ShellHarness::waitFor([&] { return busy.size() == before + 2; }))
        << "the Set's end";
    cache().modemDialStatus.status = 2;
    answer(52);
    int csdMode = -1;
    harness->script().answer<void(const QX_MODEM_CSD_PARA_STRUCT*)>(
        "Send_Modem_CSD_Param",
        [&csdMode](const QX_MODEM_CSD_PARA_STRUCT* r) { csdMode = r->mode; });
    pick(f()->cbCommMode, f()->cbCommMode->findData(2));
    set({"Send_Modem_Work_Mode(&2)", "Send_Modem_CSD_Param(&{})"});
    EXPECT_EQ(csdMode, 9);
    pick(f()->cbWorkMode, f()->cbWorkMode->findData(1));
    set({"Send_Modem_CSD_Param(&{})"});
    EXPECT_EQ(csdMode, 1);
    pick(f()->cbCommMode, f()->cbCommMode->findData(1));
    pick(f()->cbMode, f()->cbMode->findData(2));
    set({"Send_Modem_Work_Mode(&1)", "Send_Modem_Band_Mode(&2)"});
}

// A CSD modem's two dial numbers are both labelled "Dial Number:", so one shows at a time. With
// the communication mode not read, neither mode's rows show, a line says why and what to do,
// and a Set is refused naming the mode; a code no item carries shows the packet data rows, the
// record an untouched Set writes back with the code as read. The user's choice shows that
// mode's rows as read and writes that mode alone.
TEST_F(ApnTabTest, OneDialNumberShowsAndAModeNotReadWaitsForTheUsersChoice) {
    const struct {
        const char* name;
        int mode;  // 0: never answered
        const char* note;
        const char* refusal;  // none: the untouched Set goes out
    } rows[] = {
        {"not answered", 0,
         "Communication Mode not known, so neither mode's settings are shown. Press Get to read "
         "it, or choose one to show its settings.",
         "Please enter parameters.\nCommunication Mode was not read from the receiver: choose "
         "one to write it."},
        {"a code no item carries", 5,
         "The receiver reports communication mode code 5, which no item carries: it goes back "
         "as read unless another is chosen. The packet data settings below go with it.",
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openModemTab(true);
        Ui::APNConfigWidgetClass* u = f();
        const std::vector<QWidget*> csdRows = {u->lblWorkMode, u->cbWorkMode, u->lblCSDNumber,
                                               u->leCSDNum};
        const std::vector<QWidget*> packetRows = {
            u->lblMode,    u->cbMode,        u->lblAPN,    u->leAPN,  u->lblDialNum,
            u->leDialNum,  u->lblName,       u->leName,    u->lblPsw, u->lePsw,
            u->cbPlainPsw, u->cbAutoPowerOn, u->cbAutoDial};
        const auto shown = [&](const std::vector<QWidget*>& ws, bool on) {
            for (QWidget* w : ws) {
                EXPECT_EQ(w->isHidden(), !on) << w->objectName().toStdString();
            }
        };
        // While the query is out: no mode yet, and no line either.
        ASSERT_TRUE(apn()->isQuerying());
        shown(csdRows, false);
        shown(packetRows, false);
        EXPECT_TRUE(u->lblCommModeNote->isHidden());
        answerPacketQuery();
        cache().csdParams = Varnok::WirelessRules::csdRecord(QStringLiteral("0123456"), 0);
        answer(77);
        if (row.mode != 0) {
            cache().modemWorkMode = static_cast<unsigned short>(row.mode);
            answer(75);
        } else {
            endQueryNow();
        }
        ASSERT_FALSE(apn()->isQuerying());
        shown(csdRows, false);
        shown(packetRows, row.refusal == nullptr);
        EXPECT_FALSE(u->lblCommModeNote->isHidden());
        EXPECT_EQ(u->lblCommModeNote->text(), row.note);
        EXPECT_TRUE(u->cbCommMode->isEnabled());
        if (row.refusal != nullptr) {
            harness->prompts.shown.clear();
            harness->clearCalls();
            apn()->setInfo();
            EXPECT_EQ(texts(), std::vector<QString>{row.refusal});
            EXPECT_TRUE(calls().empty());
        }
        // Packet data chosen: its rows as read, its one dial number.
        pick(u->cbCommMode, u->cbCommMode->findData(1));
        EXPECT_TRUE(u->lblCommModeNote->isHidden());
        shown(packetRows, true);
        shown(csdRows, false);
        EXPECT_EQ(u->leDialNum->text(), "*99#");
        // CSD chosen: its rows as read; the Set writes the mode and the CSD record only.
        pick(u->cbCommMode, u->cbCommMode->findData(2));
        shown(packetRows, false);
        shown(csdRows, true);
        EXPECT_EQ(u->leCSDNum->text(), "0123456");
        harness->prompts.shown.clear();
        harness->clearCalls();
        apn()->setInfo();
        EXPECT_EQ(texts(), std::vector<QString>{"Dial on now ?"});
        EXPECT_EQ(count("Send_Modem_Work_Mode(&2)"), 1);
        EXPECT_EQ(count("Send_Modem_CSD_Param(&{})"), 1);
        EXPECT_EQ(count("Send_Modem_Dial_Param(&{})"), 0);
        frame->backAction()->trigger();
        harness->disconnect();
    }
}

TEST_F(ApnTabTest, LeavingMidDialClearsIt) {
    openModemTab();
    answerPacketQuery(3, 2);
    struct YesPrompts : RecordingPrompts {
        QMessageBox::StandardButton message(QWidget* p, Kind k, const QString& t, const QString& x,
                                            QMessageBox::StandardButtons b) override {
            RecordingPrompts::message(p, k, t, x, b);
            return k == Question ? QMessageBox::Yes : QMessageBox::Ok;
        }
    } yes;
    Varnok::Prompts::setInstance(&yes);
    apn()->setInfo();
    ASSERT_TRUE(apn()->dialling());
    window()->tabs()->setCurrentIndex(0);
    ShellHarness::deliver();
    EXPECT_FALSE(apn()->dialling());
    EXPECT_EQ(apn()->dialDirection(), -1);
    // A later status that would have ended it sends no extra busy(false).
    QSignalSpy busy(apn(), &Varnok::APNConfigWidget::busy);
    cache().modemDialStatus.status = 1;
    answer(52);
    EXPECT_EQ(busy.size(), 0);
    Varnok::Prompts::setInstance(&harness->prompts);
}

// The Set is one request, and its dial waits for it: a full queue refuses the Set whole, so
// nothing reaches the wire, and the tab says so once and gives the keys back.
TEST_F(ApnTabTest, ASetRefusedByAFullQueueSendsNothingAndSaysSoOnce) {
    openModemTab();
    answerPacketQuery(3, 2);
    struct YesPrompts : RecordingPrompts {
        QMessageBox::StandardButton message(QWidget* p, Kind k, const QString& t, const QString& x,
                                            QMessageBox::StandardButtons b) override {
            RecordingPrompts::message(p, k, t, x, b);
            return k == Question ? QMessageBox::Yes : QMessageBox::Ok;
        }
    } yes;
    Varnok::Prompts::setInstance(&yes);
    harness->clearCalls();
    harness->script().answer<bool()>("Send_Batch", [] { return false; });
    QSignalSpy busy(apn(), &Varnok::APNConfigWidget::busy);
    apn()->setInfo();
    ShellHarness::deliver();
    harness->script().answer<bool()>("Send_Batch", [] { return true; });
    Varnok::Prompts::setInstance(&harness->prompts);
    EXPECT_TRUE(calls().empty());
    ASSERT_EQ(yes.shown.size(), 2u);
    EXPECT_EQ(yes.shown[0].text, "Dial on now ?");
    EXPECT_EQ(yes.shown[1].text, "The receiver is busy, try again.");
    EXPECT_FALSE(apn()->dialling());
    // Nothing went out: the tab was never held.
    EXPECT_TRUE(busy.empty() || !busy.back()[0].toBool());
    EXPECT_FALSE(window()->holdsWaitCursor());
    EXPECT_TRUE(window()->setAction()->isEnabled());
}

TEST_F(ApnTabTest, DialRecordGoesOutWithTheApnAtByte80) {
    openModemTab();
    answerPacketQuery();
    QByteArray sent;
    harness->script().answer<void(const QX_MODEM_DIAL_PARA_STRUCT*)>(
        "Send_Modem_Dial_Param", [&sent](const QX_MODEM_DIAL_PARA_STRUCT* r) {
            sent = QByteArray(reinterpret_cast<const char*>(r), sizeof *r);
        });
    apn()->setInfo();
    ASSERT_EQ(sent.size(), 100);
    EXPECT_EQ(sent.left(20), QByteArray(20, '\0'));
    EXPECT_EQ(sent.mid(20, 20), QByteArray("*99#") + QByteArray(16, '\0'));
    EXPECT_EQ(sent.mid(40, 4), QByteArray("user"));
    EXPECT_EQ(sent.mid(60, 8), QByteArray("p-secret"));
    EXPECT_EQ(sent.mid(80, 20), QByteArray("internet") + QByteArray(12, '\0'));
}

// The dial record may carry no user name: the user name's clear button empties it as the
// user's edit, with no character typed and deleted, and the record goes out with it empty.
TEST_F(ApnTabTest, TheUserNameIsEmptiedWithItsClearButton) {
    openModemTab();
    answerPacketQuery();
    QAction* clear = f()->leName->findChild<QAction*>(QStringLiteral("setEmpty"));
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(f()->leName->actions().contains(clear));
    clear->trigger();
    EXPECT_EQ(f()->leName->text(), QString());
    QByteArray sent;
    harness->script().answer<void(const QX_MODEM_DIAL_PARA_STRUCT*)>(
        "Send_Modem_Dial_Param", [&sent](const QX_MODEM_DIAL_PARA_STRUCT* r) {
            sent = QByteArray(reinterpret_cast<const char*>(r), sizeof *r);
        });
    apn()->setInfo();
    ASSERT_EQ(sent.size(), 100);
    EXPECT_EQ(sent.mid(40, 20), QByteArray(20, '\0'));
    EXPECT_EQ(sent.mid(60, 8), QByteArray("p-secret"));
}

// The power box is not known (partly checked, the line empty) until the power status answers,
// at every Get: the answer alone makes it on or off. A modem that reports no state (0) leaves it
// not known, and the line then says why the editors are off and what helps.
TEST_F(ApnTabTest, ThePowerBoxIsUnknownUntilThePowerStatusAnswers) {
    openModemTab();
    const struct {
        int status;
        Qt::CheckState shown;
    } rows[] = {{2, Qt::Checked},
                {3, Qt::Unchecked},
                {1, Qt::Unchecked},
                {0, Qt::PartiallyChecked},
                {2, Qt::Checked}};
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        if (!first) {
            window()->getAction()->trigger();
            ShellHarness::deliver();
        }
        first = false;
        ASSERT_TRUE(apn()->isQuerying());
        EXPECT_EQ(f()->cbPowerOn->checkState(), Qt::PartiallyChecked);
        // Every other answer of the query, a powered modem's dial status among them.
        cache().dialParams = Varnok::WirelessRules::dialRecord(
            QStringLiteral("*99#"), QStringLiteral("user"), QStringLiteral("p-secret"),
            QStringLiteral("internet"));
        cache().modemBandMode = 3;
        cache().modemDialStatus.status = 1;
        for (int code : {52, 49, 51, 53, 54}) {
            answer(code);
        }
        EXPECT_EQ(f()->cbPowerOn->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(f()->lblStatus->text(), QString()) << "a state that was not read";
        EXPECT_FALSE(window()->setAction()->isEnabled());
        cache().modemPowerStatus = row.status;
        answer(50);
        EXPECT_FALSE(apn()->isQuerying());
        EXPECT_EQ(f()->cbPowerOn->checkState(), row.shown);
        EXPECT_EQ(f()->lblStatus->text(), row.shown == Qt::PartiallyChecked
                                              ? QString(kPowerUnknown)
                                              : Varnok::WirelessRules::modemPowerText(row.status));
        EXPECT_EQ(window()->setAction()->isEnabled(), row.shown == Qt::Checked);
    }
    EXPECT_EQ(count("Send_Modem_Power(true)") + count("Send_Modem_Power(false)"), 0);
}

// A power status that comes after the query's time fills the box still not known.
TEST_F(ApnTabTest, ALatePowerStatusFillsTheUnknownBox) {
    for (const int status : {2, 3}) {
        SCOPED_TRACE(status);
        openModemTabUnanswered();
        cache().modemPowerStatus = status;
        answer(50);
        EXPECT_EQ(f()->cbPowerOn->checkState(), status == 2 ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(f()->lblStatus->text(), Varnok::WirelessRules::modemPowerText(status));
        EXPECT_EQ(f()->leAPN->isEnabled(), status == 2);
        Varnok::setUiScale(1.0);
        frame->backAction()->trigger();
        harness->disconnect();
    }
}

// Neither the power nor the communication mode answered: one line, the power's, since the
// mode's box is off with the power not known. A power read late brings the mode's line.
TEST_F(ApnTabTest, WithPowerAndModeUnknownOnlyThePowerLineShows) {
    openModemTab(true);
    Varnok::setUiScale(0.01);
    endQueryNow();
    ASSERT_EQ(f()->cbPowerOn->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(f()->cbCommMode->isEnabled());
    EXPECT_EQ(f()->lblStatus->text(), kPowerUnknown);
    EXPECT_TRUE(f()->lblCommModeNote->isHidden()) << f()->lblCommModeNote->text().toStdString();
    cache().modemPowerStatus = 2;
    answer(50);
    EXPECT_TRUE(f()->cbCommMode->isEnabled());
    EXPECT_FALSE(f()->lblCommModeNote->isHidden()) << "the mode's own line, now it can be chosen";
    Varnok::setUiScale(1.0);
}

// An unknown box sends nothing by itself; the user's click switches the modem on, and a switch
// the queue refuses leaves the box unknown again.
TEST_F(ApnTabTest, AClickOnTheUnknownPowerBoxSwitchesOn) {
    openModemTabUnanswered();
    ASSERT_TRUE(f()->cbPowerOn->isEnabled());
    EXPECT_FALSE(f()->leAPN->isEnabled());
    EXPECT_EQ(f()->lblStatus->text(), kPowerUnknown) << "why the editors are off";
    EXPECT_EQ(count("Send_Modem_Power(true)") + count("Send_Modem_Power(false)"), 0);
    harness->script().answer<bool()>("Send_Batch", [] { return false; });
    f()->cbPowerOn->click();
    ShellHarness::deliver();
    EXPECT_EQ(f()->cbPowerOn->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(f()->lblStatus->text(), kPowerUnknown);
    harness->script().answer<bool()>("Send_Batch", [] { return true; });
    Varnok::setUiScale(1.0);
    // A status the modem does not know changes nothing.
    cache().modemPowerStatus = 0;
    answer(50);
    EXPECT_EQ(f()->cbPowerOn->checkState(), Qt::PartiallyChecked);
    f()->cbPowerOn->click();
    EXPECT_EQ(f()->cbPowerOn->checkState(), Qt::Checked);
    EXPECT_EQ(count("Send_Modem_Power(true)"), 1);
    EXPECT_EQ(f()->lblStatus->text(), "Modem Status: Powering on...");
}

}  // namespace
}  // namespace varnok_test
