// The Wi-Fi tab: its query, power switch and Set, on the fake session.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "ui_wifi_config_widget.h"
#include "wireless_test_support.h"

namespace varnok_test {
namespace {

class WifiTabTest : public WirelessTest {
protected:
    // A completed query: access point, auto power, mode and power status.
    void answerQuery(const char* ssid = "FIELD-AP", int type = 2, const char* psw = "12345678",
                     int status = 2) {
        QX_WIFI_PARA_AP_STRUCT ap{};
        std::memcpy(ap.ssid, ssid, std::min<std::size_t>(std::strlen(ssid), 20));
        ap.value = static_cast<std::uint16_t>(type);
        std::memcpy(ap.password, psw, std::min<std::size_t>(std::strlen(psw), 20));
        cache().wifiParams = ap;
        cache().wifiStatus = status;
        cache().wifiMode = 1;
        cache().wifiAutoOpen = true;
        answer(47);
        answer(46);
        answer(45);
        answer(48);
    }
    Ui::WIFIConfigWidgetClass* f() const { return wifi()->form(); }
    QAction* setKey() const { return window()->setAction(); }
};

TEST_F(WifiTabTest, ShowingTheWindowQueriesWifiAndCompletesOnTheTwoAnswers) {
    connect();
    open();
    EXPECT_EQ(calls(), (std::vector<std::string>{"Send_WIFI_Power_Status_Query()",
                                                 "Send_WIFI_Param_AP(null)", "Send_WIFI_Mode(null)",
                                                 "Send_WIFI_Auto_Open(null)",
                                                 "Send_Modem_Dial_Status_Query()"}));
    EXPECT_TRUE(window()->holdsWaitCursor());
    EXPECT_FALSE(window()->getAction()->isEnabled());
    answerQuery();
    EXPECT_FALSE(wifi()->isQuerying());
    EXPECT_FALSE(window()->holdsWaitCursor());
    EXPECT_TRUE(window()->getAction()->isEnabled());
    EXPECT_TRUE(setKey()->isEnabled());  // power on reported
    EXPECT_EQ(f()->leSSID->text(), "FIELD-AP");
    EXPECT_EQ(f()->cbPswType->currentData().toInt(), 2);
    EXPECT_EQ(f()->lePsw->text(), "12345678");
    EXPECT_TRUE(f()->cbPowerOn->isChecked());
    EXPECT_TRUE(f()->cbWifiAuto->isChecked());
    EXPECT_FALSE(f()->leSSID->isEnabled());
    EXPECT_TRUE(f()->lePsw->isEnabled());
    EXPECT_EQ(f()->lblStatus->text(), "WIFI Status: On");
    // After completion the status line follows, the box does not.
    cache().wifiStatus = 3;
    answer(47);
    EXPECT_EQ(f()->lblStatus->text(), "WIFI Status: OFF");
    EXPECT_TRUE(f()->cbPowerOn->isChecked());
}

// The access point came but the power status did not say on or off: every editor and Set
// stay off, and the line says why and what to do, as on the modem tab; a click on the box
// switches it and the line goes.
TEST_F(WifiTabTest, APowerNotReportedIsSaidWithWhatToDo) {
    connect();
    open();
    answerQuery("FIELD-AP", 2, "12345678", /*status=*/0);
    EXPECT_FALSE(wifi()->isQuerying());
    EXPECT_EQ(f()->cbPowerOn->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(f()->leSSID->text(), "FIELD-AP");
    EXPECT_FALSE(f()->lePsw->isEnabled());
    EXPECT_FALSE(setKey()->isEnabled());
    EXPECT_TRUE(f()->lblWhy->isVisibleTo(wifi()));
    EXPECT_EQ(f()->lblWhy->text(),
              "The Wi-Fi power is not known, so its settings cannot be set: press Get to read it, "
              "or check Power On to switch the Wi-Fi on.");
    f()->cbPowerOn->click();
    EXPECT_EQ(count("Send_WIFI_Open(true)"), 1);
    EXPECT_FALSE(f()->lblWhy->isVisibleTo(wifi()));
}

TEST_F(WifiTabTest, PasswordMustBeEightToNineteenPrintableCharacters) {
    connect();
    open();
    answerQuery();
    // A twentieth character cannot be typed.
    f()->lePsw->clear();
    QTest::keyClicks(f()->lePsw, QString(20, QLatin1Char('z')));
    EXPECT_EQ(f()->lePsw->text().size(), 19);
    struct Case {
        QString password;
        bool sent;
        QString named;  // why it is refused, under "Parameters invalid!"
    };
    const Case cases[] = {
        {QStringLiteral("1234567"), false, "Password is too short: at least 8 characters."},
        {QStringLiteral("12345678"), true, ""},
        {QString(19, QLatin1Char('k')), true, ""},
        {QString::fromUtf8("p\xc3\xa4sswort1"), false,
         "Password: only printable ASCII characters are taken."},
    };
    for (const Case& c : cases) {
        harness->clearCalls();
        harness->prompts.shown.clear();
        f()->lePsw->setText(c.password);
        wifi()->setInfo();
        EXPECT_EQ(count("Send_WIFI_Param_AP(&{})"), c.sent ? 1 : 0) << c.password.toStdString();
        EXPECT_EQ(harness->prompts.shown.empty(), c.sent) << c.password.toStdString();
        if (!c.sent) {
            EXPECT_EQ(harness->prompts.shown[0].title, "Error");
            EXPECT_EQ(harness->prompts.shown[0].text, "Parameters invalid!\n" + c.named);
        }
        QTest::qWait(0);
    }
}

TEST_F(WifiTabTest, AnUnknownPasswordTypeGoesBackAsReadUntilOneIsChosen) {
    connect();
    open();
    answerQuery("AP", 3);
    EXPECT_EQ(f()->cbPswType->currentText(), "Code 3");
    EXPECT_TRUE(Varnok::showsReadItem(f()->cbPswType));
    int sentType = -1;
    harness->script().answer<void(const QX_WIFI_PARA_AP_STRUCT*)>(
        "Send_WIFI_Param_AP",
        [&sentType](const QX_WIFI_PARA_AP_STRUCT* r) { sentType = int(r->value); });
    harness->clearCalls();
    wifi()->setInfo();
    EXPECT_TRUE(harness->prompts.shown.empty());
    EXPECT_EQ(count("Send_WIFI_Param_AP(&{})"), 1);
    EXPECT_EQ(sentType, 3);
    // The user's choice, as the combo reports it.
    const int wpa2 = f()->cbPswType->findData(2);
    f()->cbPswType->setCurrentIndex(wpa2);
    emit f()->cbPswType->activated(wpa2);
    wifi()->setInfo();
    EXPECT_EQ(count("Send_WIFI_Param_AP(&{})"), 2);
    EXPECT_EQ(sentType, 2);
}

TEST_F(WifiTabTest, SetBeforeAnAccessPointAnswerIsRefused) {
    connect();
    open();
    // Only the auto-power answer: the SSID is unknown.
    cache().wifiAutoOpen = true;
    answer(48);
    f()->cbPswType->setCurrentIndex(1);
    f()->lePsw->setText("12345678");
    harness->clearCalls();
    wifi()->setInfo();
    EXPECT_EQ(texts(), std::vector<QString>{
                           "Parameters invalid!\nSSID was not read from the receiver: press Get "
                           "to read it.\nPassword Type was not read from the receiver: choose "
                           "one to write it.\nPassword was not read from the receiver: enter it "
                           "to set it."});
    EXPECT_TRUE(calls().empty());
}

TEST_F(WifiTabTest, ATwentyCharacterSsidGoesBackByteForByte) {
    connect();
    open();
    answerQuery("ABCDEFGHIJKLMNOPQRST", 1, "p-secret");
    EXPECT_EQ(f()->leSSID->text(), "ABCDEFGHIJKLMNOPQRST");
    QByteArray sent;
    harness->script().answer<void(const QX_WIFI_PARA_AP_STRUCT*)>(
        "Send_WIFI_Param_AP", [&sent](const QX_WIFI_PARA_AP_STRUCT* r) {
            sent = QByteArray(reinterpret_cast<const char*>(r), sizeof *r);
        });
    harness->clearCalls();
    wifi()->setInfo();
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"Send_WIFI_Auto_Open(&1)", "Send_WIFI_Param_AP(&{})"}));
    ASSERT_EQ(sent.size(), 42);
    EXPECT_EQ(sent.left(20), QByteArray("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(sent.mid(22), QByteArray("p-secret") + QByteArray(12, '\0'));
}

TEST_F(WifiTabTest, SetWithPowerOffSendsNothingAndIsBusyForItsPause) {
    connect();
    open();
    answerQuery("AP", 1, "12345678", 3);
    EXPECT_FALSE(f()->cbPowerOn->isChecked());
    Varnok::setUiScale(0.01);
    QSignalSpy busy(wifi(), &Varnok::WIFIConfigWidget::busy);
    harness->clearCalls();
    wifi()->setInfo();
    ASSERT_EQ(busy.size(), 1);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_TRUE(window()->holdsWaitCursor());
    ASSERT_TRUE(ShellHarness::waitFor([&] { return busy.size() == 2; }));
    EXPECT_FALSE(busy[1][0].toBool());
    EXPECT_TRUE(calls().empty() ||
                calls() == std::vector<std::string>{"Send_Modem_Dial_Status_Query()"});
    EXPECT_EQ(count("Send_WIFI_Param_AP(&{})"), 0);
    // Sending nothing is this Set's whole work: no "nothing was sent" for it.
    EXPECT_TRUE(harness->prompts.shown.empty());
}

// With the session's queue full, a Set of several commands (the Set key's batch, the power
// switch with its status query) is refused whole: nothing of it reaches the session, and it is
// said once, at once, with the keys given back and the power box as it was.
TEST_F(WifiTabTest, ASetRefusedByAFullQueueSendsNothingAndSaysSoOnce) {
    connect();
    open();
    answerQuery();
    const auto sends = [this] {
        int n = 0;
        for (const std::string& c : calls()) {
            n += c.rfind("Send_", 0) == 0 ? 1 : 0;
        }
        return n;
    };
    harness->script().queueFull = true;
    harness->clearCalls();
    setKey()->trigger();
    ShellHarness::deliver();
    EXPECT_EQ(sends(), 0);
    EXPECT_EQ(texts(), std::vector<QString>{"The receiver is busy, try again."});
    EXPECT_FALSE(window()->holdsWaitCursor());
    EXPECT_TRUE(setKey()->isEnabled());
    EXPECT_EQ(wifi()->busyCount(), 0);

    harness->prompts.shown.clear();
    f()->cbPowerOn->click();
    ShellHarness::deliver();
    EXPECT_EQ(sends(), 0);
    EXPECT_EQ(texts(), std::vector<QString>{"The receiver is busy, try again."});
    EXPECT_TRUE(f()->cbPowerOn->isChecked());
    EXPECT_FALSE(wifi()->powering());
    EXPECT_EQ(f()->lblStatus->text(), "WIFI Status: On");

    // A Get refused by the window's key is said once too.
    harness->prompts.shown.clear();
    window()->getAction()->trigger();
    ShellHarness::deliver();
    EXPECT_EQ(sends(), 0);
    EXPECT_EQ(texts(), std::vector<QString>{"The receiver is busy, try again."});
    EXPECT_FALSE(wifi()->isQuerying());
    EXPECT_FALSE(window()->holdsWaitCursor());
    harness->script().queueFull = false;
}

TEST_F(WifiTabTest, PowerOnNotConfirmedRevertsTheBoxAndWarns) {
    connect();
    open();
    answerQuery("AP", 1, "12345678", 3);
    Varnok::setUiScale(0.1);
    harness->clearCalls();
    QSignalSpy busy(wifi(), &Varnok::WIFIConfigWidget::busy);
    f()->cbPowerOn->click();
    EXPECT_EQ(f()->lblStatus->text(), "WIFI Status: Powering on...");
    // A second click runs no second poll.
    f()->cbPowerOn->click();
    f()->cbPowerOn->click();
    EXPECT_EQ(busy.size(), 1);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !wifi()->powering(); }));
    EXPECT_EQ(texts(), std::vector<QString>{"Failed to power on WIFI"});
    EXPECT_FALSE(f()->cbPowerOn->isChecked());
    ASSERT_EQ(busy.size(), 2);
    EXPECT_FALSE(window()->holdsWaitCursor());
    EXPECT_FALSE(setKey()->isEnabled());
}

TEST_F(WifiTabTest, PowerOnConfirmedKeepsTheBox) {
    connect();
    open();
    answerQuery("AP", 1, "12345678", 3);
    Varnok::setUiScale(0.3);
    f()->cbPowerOn->click();
    cache().wifiStatus = 2;
    answer(47);
    EXPECT_EQ(f()->lblStatus->text(), "WIFI Status: Powering on...");
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !wifi()->powering(); }));
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(f()->cbPowerOn->isChecked());
    EXPECT_TRUE(f()->lePsw->isEnabled());
    EXPECT_GE(count("Send_WIFI_Open(true)"), 1);
}

TEST_F(WifiTabTest, InternetAccessIsShownWithShareAndEnabledWhenDialled) {
    connect();
    // A share answer came before: the box shows and the share queries go out.
    harness->script().answer<unsigned char()>("Get_WIFI_Share",
                                              [] { return static_cast<unsigned char>(1); });
    harness->fireFromThread(5, 0x800);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return dm()->isWifiShareSupported(); }));
    open();
    EXPECT_EQ(count("Send_WIFI_Share(null)"), 1);
    EXPECT_FALSE(f()->cbShareHotSpot->isHidden());
    answer(73);
    answerQuery();
    EXPECT_TRUE(f()->cbShareHotSpot->isChecked());
    EXPECT_FALSE(f()->cbShareHotSpot->isEnabled());
    cache().modemDialStatus.status = 1;
    answer(52);
    EXPECT_TRUE(f()->cbShareHotSpot->isEnabled());
    cache().modemDialStatus.status = 2;
    answer(52);
    EXPECT_FALSE(f()->cbShareHotSpot->isEnabled());
}

// The tab's 2 s dial poll only asks: a modem the cache holds as off is never switched on by
// it, however long the tab stays open.
TEST_F(WifiTabTest, DialPollAsksOnlyAndNeverSwitchesTheModemOn) {
    connect();
    cache().modemPowerStatus = 3;
    Varnok::setUiScale(0.01);
    open();
    answerQuery();
    ASSERT_TRUE(
        ShellHarness::waitFor([&] { return count("Send_Modem_Dial_Status_Query()") >= 4; }));
    EXPECT_EQ(count("Send_Modem_Power(true)"), 0);
    for (const std::string& c : calls()) {
        EXPECT_EQ(c.rfind("Send_Modem_Power(", 0), std::string::npos) << c;
    }
}

// On a receiver that shares its modem, the share flags the query has not answered yet are
// left out of a Set (the boxes show them unchecked); answered, they go back as read.
TEST_F(WifiTabTest, UnansweredShareFlagsAreLeftOut) {
    connect();
    harness->script().answer<unsigned char()>("Get_WIFI_Share",
                                              [] { return static_cast<unsigned char>(1); });
    harness->fireFromThread(5, 0x800);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return dm()->isWifiShareSupported(); }));
    open();
    answerQuery();
    harness->clearCalls();
    wifi()->setInfo();
    EXPECT_EQ(count("Send_WIFI_Param_AP(&{})"), 1);
    for (const std::string& c : calls()) {
        EXPECT_EQ(c.rfind("Send_WIFI_Share", 0), std::string::npos) << c;
    }
    wifi()->queryInfo();
    cache().wifiShare = 1;
    answer(73);
    answerQuery();
    ASSERT_TRUE(f()->cbShareHotSpot->isChecked());
    harness->clearCalls();
    wifi()->setInfo();
    EXPECT_EQ(count("Send_WIFI_Share(&1)"), 1);
    EXPECT_EQ(count("Send_WIFI_Share_Auto(&0)"), 0);
}

TEST_F(WifiTabTest, NoShareAnswerHidesInternetAccess) {
    connect();
    open();
    EXPECT_TRUE(f()->cbShareHotSpot->isHidden());
    EXPECT_EQ(count("Send_WIFI_Share(null)"), 0);
}

TEST_F(WifiTabTest, NoAnswerWarnsOnceAPartialAnswerStaysSilent) {
    connect();
    Varnok::setUiScale(0.01);
    open();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !wifi()->isQuerying(); }));
    EXPECT_EQ(texts(), std::vector<QString>{"Failed to get parameters!"});
    harness->prompts.shown.clear();
    Varnok::setUiScale(0.5);
    wifi()->queryInfo();
    cache().wifiAutoOpen = true;
    answer(48);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !wifi()->isQuerying(); }));
    EXPECT_TRUE(texts().empty());
    EXPECT_FALSE(window()->holdsWaitCursor());
}

// The receiver answers after the query's time: what did not come shows as unknown and marked,
// never as off; the answers that come late fill it, and the power they report opens the tab
// and its Set. An unknown power box is no switch: only the user's click sends one.
TEST_F(WifiTabTest, LateAnswersFillWhatTheQueryTimeLeftUnknown) {
    connect();
    Varnok::setUiScale(0.01);
    open();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !wifi()->isQuerying(); }))
        << "the query never timed out";
    EXPECT_EQ(texts(), std::vector<QString>{"Failed to get parameters!"});
    EXPECT_EQ(f()->cbPowerOn->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(f()->cbPowerOn->palette().color(QPalette::Base), Qt::red);
    EXPECT_EQ(f()->cbWifiAuto->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(f()->cbPowerOn->isEnabled());
    EXPECT_FALSE(setKey()->isEnabled());
    EXPECT_EQ(count("Send_WIFI_Open(true)") + count("Send_WIFI_Open(false)"), 0);

    // The SSID and the password are marked unknown but are off while the power is unknown:
    // they read apart from an editor the user can fix, and the line under them says why.
    EXPECT_FALSE(f()->lePsw->isEnabled());
    EXPECT_FALSE(f()->leSSID->isEnabled());
    for (QLineEdit* e : {f()->lePsw, f()->leSSID}) {
        const QPalette p = e->palette();
        EXPECT_EQ(p.color(QPalette::Active, QPalette::Base), Qt::red);
        EXPECT_NE(p.brush(QPalette::Disabled, QPalette::Base),
                  p.brush(QPalette::Active, QPalette::Base));
    }
    EXPECT_TRUE(f()->lblWhy->isVisibleTo(wifi()));
    EXPECT_EQ(f()->lblWhy->text(),
              "Not read from the receiver: SSID, Password Type, Password. The Wi-Fi power is not "
              "known, so they cannot be set: press Get to read them, or switch the power on.");

    // The user types a password meanwhile: the late record does not take it back.
    f()->lePsw->setText(QStringLiteral("typed-pass"));
    emit f()->lePsw->textEdited(f()->lePsw->text());
    answerQuery();
    EXPECT_EQ(f()->cbPowerOn->checkState(), Qt::Checked);
    EXPECT_NE(f()->cbPowerOn->palette().color(QPalette::Base), Qt::red);
    EXPECT_EQ(f()->leSSID->text(), "FIELD-AP");
    EXPECT_EQ(f()->cbPswType->currentData().toInt(), 2);
    EXPECT_EQ(f()->lePsw->text(), "typed-pass");
    EXPECT_EQ(f()->cbWifiAuto->checkState(), Qt::Checked);
    EXPECT_TRUE(f()->lePsw->isEnabled());
    EXPECT_FALSE(f()->lblWhy->isVisibleTo(wifi())) << "all read: nothing to say";
    EXPECT_TRUE(setKey()->isEnabled());
    EXPECT_EQ(count("Send_WIFI_Open(true)") + count("Send_WIFI_Open(false)"), 0)
        << "a late status is no switch";
    QByteArray sent;
    harness->script().answer<void(const QX_WIFI_PARA_AP_STRUCT*)>(
        "Send_WIFI_Param_AP", [&sent](const QX_WIFI_PARA_AP_STRUCT* r) {
            sent = QByteArray(reinterpret_cast<const char*>(r), sizeof *r);
        });
    wifi()->setInfo();
    ASSERT_EQ(sent.size(), 42);
    EXPECT_EQ(sent.left(8), QByteArray("FIELD-AP"));
    EXPECT_EQ(sent.mid(22, 10), QByteArray("typed-pass"));

    // Asked again with no power answer: unknown once more, and a click on it is the user's
    // switch on.
    Varnok::setUiScale(0.01);
    harness->prompts.shown.clear();
    wifi()->queryInfo();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !wifi()->isQuerying(); }));
    ASSERT_EQ(f()->cbPowerOn->checkState(), Qt::PartiallyChecked);
    harness->clearCalls();
    f()->cbPowerOn->click();
    EXPECT_EQ(f()->cbPowerOn->checkState(), Qt::Checked);
    EXPECT_EQ(count("Send_WIFI_Open(true)"), 1);
    EXPECT_EQ(count("Send_WIFI_Open(false)"), 0);
}

}  // namespace
}  // namespace varnok_test
