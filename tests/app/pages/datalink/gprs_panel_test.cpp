#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <cstring>

#include "datachain.h"
#include "datachain_net.h"
#include "datalink_test_support.h"
#include "jsettings.h"
#include "new_datalink_support.h"
#include "valid_check_config.h"
#include "device_test_support.h"
#include "net_server_config.h"

using namespace varnok_test;
using Varnok::DataChain;
using Varnok::DataChain_Net;

namespace {

template <class T>
T* child(QObject* parent, const char* name) {
    T* w = parent->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

WirelessInfo roverNtrip() {
    WirelessInfo w{};
    const unsigned char addr[] = {10, 0, 0, 7};
    std::memcpy(&w.server.address, addr, 4);
    w.port = 2101;
    w.protocol = 1;
    w.loginFlag = 1;
    const std::uint32_t caps = 1u << 16;
    const std::uint32_t protocols = 7u << 16;
    std::memcpy(w.capability, &caps, 4);
    std::memcpy(w.capability + 4, &protocols, 4);
    return w;
}

class GprsPanel : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            registered = true;
            Varnok::registerPages();
        }
        emptyServerStore();
        h.makeFrame();
        h.connectAs(5);
        Varnok::setUiScale(1.0);
        h.frame()->onCommand("DataLink");
        h.deliver();
        page = qobject_cast<DataChain*>(h.frame()->page("DataLink"));
        ASSERT_NE(page, nullptr);
        net = page->netPanel();
        rx.mode(0, 0);
        rx.wireless(roverNtrip());
        cors_info c{};
        std::memcpy(c.mountPoint, "MP0", 3);
        std::memcpy(c.userName, "u", 1);
        std::memcpy(c.password, "p", 1);
        rx.cors(c);
        rx.loginMode(1);
        ASSERT_EQ(page->shownPanel(), net);
        ASSERT_TRUE(page->findChild<QComboBox*>("cbDataChain")->isEnabled());
    }
    void TearDown() override { Varnok::setUiScale(0.0); }

    QLineEdit* edit(const char* name) { return child<QLineEdit>(net, name); }
    QComboBox* combo(const char* name) { return child<QComboBox>(net, name); }
    void press(const char* key) {
        for (QAction* a : page->actions()) {
            if (a->text() == key) {
                a->trigger();
            }
        }
    }
    void set() { press("Set"); }
    // Typed, as the editors report a user's typing.
    void source(const QString& text) { type(combo("comboBox_sourceList")->lineEdit(), text); }
    static void type(QLineEdit* e, const QString& text) {
        e->setText(text);
        emit e->textEdited(text);
    }

    QTemporaryDir tempDir;
    ShellHarness h;
    OldReceiver rx{h};
    DataChain* page = nullptr;
    DataChain_Net* net = nullptr;
};

TEST_F(GprsPanel, AnswersFillTheEditorsAndModeDecidesTheFields) {
    EXPECT_EQ(edit("lineEdit_address")->text(), "10.0.0.7");
    EXPECT_EQ(edit("lineEdit_port")->text(), "2101");
    EXPECT_EQ(combo("comboBox_protocol")->currentText(), "Ntrip Client");
    EXPECT_EQ(combo("comboBox_sourceList")->currentText(), "MP0");
    EXPECT_EQ(edit("lineEdit_guestName")->text(), "u");
    EXPECT_TRUE(child<QCheckBox>(net, "checkBox_autoLog")->isChecked());
    EXPECT_TRUE(combo("comboBox_sourceList")->isVisible());
    EXPECT_TRUE(child<QCheckBox>(net, "checkBox_autoLog")->isVisible());
    EXPECT_EQ(child<QLabel>(net, "label_source")->text(), "Source:");
    EXPECT_TRUE(child<QPushButton>(net, "getsourceButton")->isEnabled());

    combo("comboBox_protocol")->setCurrentIndex(combo("comboBox_protocol")->findData(0));
    EXPECT_TRUE(edit("lineEdit_BaseID")->isVisible());
    EXPECT_FALSE(combo("comboBox_sourceList")->isVisible());
    EXPECT_EQ(child<QLabel>(net, "label_source")->text(), "BaseID:");
    combo("comboBox_WorkMode")->setCurrentIndex(0);  // base
    QStringList offered;
    for (int i = 0; i < combo("comboBox_protocol")->count(); ++i) {
        offered << combo("comboBox_protocol")->itemText(i);
    }
    EXPECT_EQ(offered, (QStringList{"ORLO", "TCP Direct"}));
    combo("comboBox_protocol")->setCurrentIndex(0);
    EXPECT_FALSE(edit("lineEdit_BaseID")->isVisible());
    EXPECT_FALSE(child<QLabel>(net, "label_source")->isVisible());
    EXPECT_FALSE(edit("lineEdit_guestName")->isVisible());
}

TEST_F(GprsPanel, SetSendsTheExactRecordsAndFollowsTheLogOn) {
    IP_ADRES sentAddress{};
    unsigned int sentPort = 0;
    int sentProtocol = -1;
    cors_info sentCors{};
    h.script().answer<void(IP_ADRES, unsigned int, Protocol_Net)>(
        "Set_Gprs_Ip", [&](IP_ADRES a, unsigned int port, Protocol_Net p) {
            sentAddress = a;
            sentPort = port;
            sentProtocol = p;
        });
    h.script().answer<void(const cors_info&, unsigned int)>(
        "Set_Cors_Info_Auto", [&](const cors_info& c, unsigned int) { sentCors = c; });
    edit("lineEdit_address")->setText("192.168.1.20");
    source("MP1");
    type(edit("lineEdit_guestName"), "u-secret");
    type(edit("lineEdit_psw"), "p-secret");
    h.clearCalls();
    set();
    h.deliver();
    EXPECT_TRUE(h.prompts.shown.empty());
    const unsigned char ip[] = {0xC0, 0xA8, 0x01, 0x14};
    EXPECT_EQ(std::memcmp(&sentAddress.address, ip, 4), 0);
    EXPECT_EQ(sentAddress.count, 0);
    EXPECT_EQ(sentPort, 2101u);
    EXPECT_EQ(sentProtocol, 1);
    EXPECT_EQ(std::memcmp(sentCors.mountPoint, "MP1\0", 4), 0);
    EXPECT_EQ(std::memcmp(sentCors.userName, "u-secret\0", 9), 0);
    EXPECT_EQ(std::memcmp(sentCors.password, "p-secret\0", 9), 0);
    EXPECT_EQ(calls(h, "Set_"),
              (std::vector<std::string>{"Set_Radio_Mdl(0)", "Set_Gprs_Modle(1)",
                                        "Set_Gprs_Ip({}, 2101, 1)", "Set_Gprs_Baseid(&0, 0)",
                                        "Set_Cors_Info_Auto({}, 0)", "Set_Gprs_CosMdl(1)"}));
    EXPECT_EQ(net->pendingRequest(), 1);
    EXPECT_TRUE(overrideCursorSet());
    rx.status(2);
    EXPECT_TRUE(h.prompts.shown.empty());
    rx.status(4);
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Logged On!"});
    EXPECT_EQ(net->pendingRequest(), 0);
    EXPECT_FALSE(net->isPolling());
    EXPECT_FALSE(overrideCursorSet());
    EXPECT_TRUE(page->findChild<QComboBox*>("cbDataChain")->isEnabled());
}

TEST_F(GprsPanel, LogOnWaitEndings) {
    struct Row {
        int status;  // -100: none
        int error;
        std::vector<QString> shown;
        bool ended;
    };
    const Row rows[] = {{-100, 3, {"TCP connection Unavailable"}, true},
                        {-100, 0, {}, false},
                        {-100, -1, {"Unknown Error"}, true},
                        {9, -100, {"Device mode is radio now!"}, true},
                        {1, -100, {"Logged On!"}, true}};
    for (const Row& r : rows) {
        h.prompts.shown.clear();
        ASSERT_TRUE(net->setInfo());
        if (r.status != -100) {
            rx.status(r.status);
        }
        if (r.error != -100) {
            rx.error(r.error);
        }
        EXPECT_EQ(shownTexts(h.prompts), r.shown) << r.status << " " << r.error;
        EXPECT_EQ(net->pendingRequest() == 0, r.ended);
        net->stopLogonWait();
    }
    // A status of 1 while nothing is awaited shows nothing.
    h.prompts.shown.clear();
    rx.status(1);
    EXPECT_TRUE(h.prompts.shown.empty());
}

TEST_F(GprsPanel, TimeOutDropsTheLinkAndLeavingStopsThePolls) {
    Varnok::setUiScale(0.0);
    rx.status(2);
    h.clearCalls();
    set();
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }));
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Failed to log on!"});
    EXPECT_EQ(calls(h, "Send_Gprs_DisConct").size(), 1u);
    EXPECT_FALSE(net->isPolling());

    // Two sends, then the page is left while the polls run: none goes on.
    Varnok::setUiScale(0.001);
    ASSERT_TRUE(net->setInfo());
    ASSERT_TRUE(net->setInfo());
    ASSERT_TRUE(h.waitFor([&] { return !calls(h, "Send_Gprs_Status").empty(); }));
    h.frame()->close();
    h.deliver();
    EXPECT_FALSE(net->isPolling());
    EXPECT_EQ(net->pendingRequest(), 0);
    h.clearCalls();
    ShellHarness::waitFor([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(calls(h, "Send_Gprs_Status").empty());
    EXPECT_TRUE(calls(h, "Send_Gprs_Eroinfo").empty());
    EXPECT_FALSE(overrideCursorSet());
}

TEST_F(GprsPanel, InputChecksRefuseBeforeAnythingIsSent) {
    struct Row {
        QString address, port, source, user, password;
        std::vector<QString> shown;
    };
    const QString s16(16, 's'), u16(16, 'u'), p16(16, 'p'), p17(17, 'p');
    const Row rows[] = {
        {"10.1",
         "2101",
         "MP1",
         "u",
         "p",
         {"Please enter parameters!\nAddress: not an IP address."}},
        {"300.1.1.1",
         "2101",
         "MP1",
         "u",
         "p",
         {"Please enter parameters!\nAddress: not an IP address."}},
        {"192.168.1.20", "0", "MP1", "u", "p", {"Please enter parameters!\nPort: 1 to 65535."}},
        {"192.168.1.20", "2101", "", "u", "p", {"Please enter parameters!\nSource is empty."}},
        {"192.168.1.20",
         "2101",
         QString(25, 's'),
         "u",
         "p",
         {"Source is too long: at most 19 characters."}},
        {"192.168.1.20",
         "2101",
         "MP1",
         "u",
         QString::fromUtf8("пароль"),
         {"Please enter parameters!\nPassword: a character the receiver cannot take."}},
        {"192.168.1.20",
         "2101",
         s16,
         u16,
         p17,
         {"Total length of source\nuserName and password\nis beyond 49!"}},
    };
    for (const Row& r : rows) {
        h.prompts.shown.clear();
        edit("lineEdit_address")->setText(r.address);
        edit("lineEdit_port")->setText(r.port);
        source(r.source);
        type(edit("lineEdit_guestName"), r.user);
        type(edit("lineEdit_psw"), r.password);
        // Text from the store or a fetched table bypasses the editors' caps.
        combo("comboBox_sourceList")->lineEdit()->setMaxLength(100);
        source(r.source);
        h.clearCalls();
        set();
        EXPECT_EQ(shownTexts(h.prompts), r.shown) << r.address.toStdString();
        EXPECT_TRUE(calls(h, "Set_").empty());
    }
    // 48 characters in all pass.
    h.prompts.shown.clear();
    edit("lineEdit_address")->setText("192.168.1.20");
    edit("lineEdit_port")->setText("2101");
    source(s16);
    type(edit("lineEdit_guestName"), u16);
    type(edit("lineEdit_psw"), p16);
    set();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_FALSE(calls(h, "Set_Cors_Info_Auto").empty());
}

// A stored server's texts longer than the receiver's fields show whole (or, past the
// editor's own limit, cut in it); the Set refuses them with a message naming the field
// instead of sending them cut.
TEST_F(GprsPanel, StoredTextsTooLongForTheEditorsAreRefusedNotCut) {
    struct Row {
        QString source, user, password;
        QString message;
    };
    const Row rows[] = {
        {QString(25, 's'), "u", "p", "Source is too long: at most 19 characters."},
        {"MP1", QString(60, 'u'), "p", "User Name is too long: at most 31 characters."},
        {"MP1", "u", QString(25, 'p'), "Password is too long: at most 19 characters."},
    };
    int n = 0;
    for (const Row& r : rows) {
        NetServer stored;
        stored.name = QStringLiteral("Long%1").arg(++n);
        stored.address = "192.168.1.20";
        stored.port = 2101;
        stored.protocol = 1;
        stored.user = r.user;
        stored.password = r.password;
        stored.sources = QStringList{r.source};
        NetServerConfig::instance().addServer(stored);
        taken(net->queryInfo());
        combo("comboBox_WorkMode")->setCurrentIndex(combo("comboBox_WorkMode")->findData(1));
        QComboBox* server = combo("comboBox_server");
        server->setCurrentIndex(server->findText(stored.name));
        ASSERT_EQ(edit("lineEdit_address")->text(), "192.168.1.20") << n;
        child<QCheckBox>(net, "checkBox_save")->setChecked(false);
        h.prompts.shown.clear();
        h.clearCalls();
        set();
        EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{r.message}) << n;
        EXPECT_TRUE(calls(h, "Set_").empty()) << n;
    }
}

// The editors hold the configured 31 characters (a typed mount point does not stop at 19);
// a password the receiver sent in all 20 bytes of its field, with no terminator, shows
// whole and is refused, never sent as its first 19. Texts at their field's limit go whole.
TEST_F(GprsPanel, EditorsTakeTheirLimitsAndTextsOverTheFieldAreRefused) {
    QLineEdit* sourceEdit = combo("comboBox_sourceList")->lineEdit();
    for (QLineEdit* e : {sourceEdit, edit("lineEdit_guestName"), edit("lineEdit_psw")}) {
        EXPECT_EQ(e->maxLength(), 31) << e->objectName().toStdString();
    }
    EXPECT_EQ(edit("lineEdit_BaseID")->maxLength(), 26);
    sourceEdit->clear();
    sourceEdit->insert(QString(58, 'm'));
    EXPECT_EQ(sourceEdit->text(), QString(31, 'm'));

    cors_info c{};
    std::memcpy(c.mountPoint, "MP0", 3);
    std::memcpy(c.userName, "u", 1);
    std::memset(c.password, 'p', sizeof c.password);
    net->connectObserverSignals(true);
    rx.cors(c);
    EXPECT_EQ(edit("lineEdit_psw")->text(), QString(20, 'p'));
    h.prompts.shown.clear();
    h.clearCalls();
    set();
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{"Password is too long: at most 19 characters."});
    EXPECT_TRUE(calls(h, "Set_").empty());

    cors_info sent{};
    h.script().answer<void(const cors_info&, unsigned int)>(
        "Set_Cors_Info_Auto", [&](const cors_info& i, unsigned int) { sent = i; });
    source(QString(19, 's'));
    type(edit("lineEdit_psw"), QString(19, 'p'));
    h.prompts.shown.clear();
    set();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(std::string(sent.mountPoint), std::string(19, 's'));
    EXPECT_EQ(std::string(sent.password), std::string(19, 'p'));
}

// A query whose source and login record and login mode never answer: an untouched Set of an
// ORLO rover leaves both out instead of writing the empty editors over the receiver's; once
// the user changes them they go out.
TEST_F(GprsPanel, UnansweredLoginRecordAndModeAreLeftOutUntilEdited) {
    // A connection whose receiver never answered them.
    Varnok::DeviceManagerTestAccess::cache(*Varnok::DeviceManager::instance()).read = {};
    taken(net->queryInfo());
    net->connectObserverSignals(true);
    WirelessInfo w = roverNtrip();
    w.protocol = 0;
    std::memcpy(w.textC, "0042", 4);
    rx.wireless(w);
    ASSERT_EQ(edit("lineEdit_BaseID")->text(), "0042");
    h.prompts.shown.clear();
    h.clearCalls();
    set();
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{});
    EXPECT_FALSE(calls(h, "Set_Gprs_Ip").empty());
    EXPECT_TRUE(calls(h, "Set_Cors_Info_Auto").empty());
    EXPECT_TRUE(calls(h, "Set_Gprs_CosMdl").empty());

    net->onSetTimeout();
    page->setEditorsEnabled(true);
    combo("comboBox_protocol")->setCurrentIndex(combo("comboBox_protocol")->findData(1));
    child<QCheckBox>(net, "checkBox_autoLog")->click();
    h.clearCalls();
    set();
    EXPECT_TRUE(calls(h, "Set_Cors_Info_Auto").empty());
    EXPECT_EQ(calls(h, "Set_Gprs_CosMdl").size(), 1u);

    // The login texts typed: the record also carries its kind letter, which was never read and
    // has no editor, so the Set is refused naming the record and the page's Get rather than
    // sending a kind the receiver did not report.
    net->onSetTimeout();
    page->setEditorsEnabled(true);
    QTest::keyClicks(combo("comboBox_sourceList")->lineEdit(), "MP1");
    h.prompts.shown.clear();
    h.clearCalls();
    set();
    h.deliver();
    EXPECT_TRUE(calls(h, "Set_").empty());
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{"The NTRIP login record was not read from the receiver: "
                                   "press the page's Get to read it. Nothing was sent."});
}

// The login record goes back with the kind letter it was read with: an untouched Set never
// puts '-' over the receiver's 'M' or 'm', and an edited password keeps the kind and the other
// texts byte for byte as read.
TEST_F(GprsPanel, LoginRecordGoesBackWithItsKindAndTextsAsRead) {
    cors_info c{};
    std::memcpy(c.mountPoint, "MP0", 3);
    // Bytes past the terminator are the receiver's too.
    std::memcpy(c.userName, "u\0\x07\x08", 4);
    std::memcpy(c.password, "p", 1);
    cors_info sent{};
    unsigned int kind = 99;
    h.script().answer<void(const cors_info&, unsigned int)>(
        "Set_Cors_Info_Auto", [&](const cors_info& r, unsigned int k) {
            sent = r;
            kind = k;
        });
    const struct {
        int word;
        unsigned int kind;
    } rows[] = {{1, 1}, {2, 2}, {0, 0}};
    for (const auto& row : rows) {
        rx.cors(c, row.word);
        h.clearCalls();
        set();
        EXPECT_TRUE(h.prompts.shown.empty()) << row.word;
        ASSERT_EQ(calls(h, "Set_Cors_Info_Auto").size(), 1u) << row.word;
        EXPECT_EQ(kind, row.kind) << row.word;
        EXPECT_EQ(std::memcmp(&sent, &c, sizeof c), 0) << row.word;
        net->stopLogonWait();
        page->setEditorsEnabled(true);
    }
    rx.cors(c, 1);
    edit("lineEdit_psw")->setFocus();
    edit("lineEdit_psw")->selectAll();
    QTest::keyClicks(edit("lineEdit_psw"), "p2");
    set();
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(std::string(sent.password), "p2");
    EXPECT_EQ(std::memcmp(sent.userName, c.userName, sizeof c.userName), 0);
    EXPECT_EQ(std::memcmp(sent.mountPoint, c.mountPoint, sizeof c.mountPoint), 0);
    net->stopLogonWait();
}

// A receiver that answered none of the settings queries: the user picks Base and ORLO and
// types the address and port. Only what the user set goes out: no empty base ID over the
// receiver's, no login record, no login mode.
TEST_F(GprsPanel, QueryUnansweredSendsOnlyWhatTheUserSet) {
    Varnok::DeviceManagerTestAccess::cache(*Varnok::DeviceManager::instance()).read = {};
    net->clearEditors();
    net->connectObserverSignals(true);
    Varnok::setUiScale(0.01);
    taken(net->queryInfo());
    ASSERT_TRUE(h.waitFor([&] { return !page->anyTimerRunning(); })) << "the query's time-out";
    Varnok::setUiScale(1.0);
    combo("comboBox_WorkMode")->setCurrentIndex(combo("comboBox_WorkMode")->findData(0));
    combo("comboBox_protocol")->setCurrentIndex(combo("comboBox_protocol")->findData(0));
    QTest::keyClicks(edit("lineEdit_address"), "10.0.0.9");
    QTest::keyClicks(edit("lineEdit_port"), "9902");
    IP_ADRES sent{};
    h.script().answer<void(IP_ADRES, unsigned int, Protocol_Net)>(
        "Set_Gprs_Ip", [&](IP_ADRES a, unsigned int, Protocol_Net) { sent = a; });
    h.prompts.shown.clear();
    h.clearCalls();
    set();
    h.deliver();
    // Which form the receiver takes was not read: the address goes in both.
    const unsigned char address[] = {10, 0, 0, 9};
    EXPECT_EQ(std::memcmp(&sent.address, address, 4), 0);
    EXPECT_EQ(std::string(sent.name), "10.0.0.9");
    EXPECT_EQ(sent.count, 8);
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{});
    EXPECT_EQ(calls(h, "Set_"), (std::vector<std::string>{"Set_Radio_Mdl(0)", "Set_Gprs_Modle(0)",
                                                          "Set_Gprs_Ip({}, 9902, 0)"}));
    net->stopLogonWait();
}

// What a receiver's parameters record offered (host names, automatic login) holds only while
// this visit's record is read: a query left unanswered lends nothing from the answer before it.
TEST_F(GprsPanel, CapabilitiesComeOnlyFromThisVisitsRecord) {
    WirelessInfo capable = roverNtrip();
    const std::uint32_t caps = (1u << 16) | (1u << 23);
    std::memcpy(capable.capability, &caps, 4);
    net->connectObserverSignals(true);
    taken(net->queryInfo());
    rx.wireless(capable);
    h.deliver();
    QCheckBox* autoLog = child<QCheckBox>(net, "checkBox_autoLog");
    EXPECT_TRUE(autoLog->isVisible());
    const auto directBase = [&] {
        combo("comboBox_WorkMode")->setCurrentIndex(combo("comboBox_WorkMode")->findData(0));
        combo("comboBox_protocol")->setCurrentIndex(combo("comboBox_protocol")->findData(0));
    };
    directBase();
    edit("lineEdit_address")->setText("caster.example.com");
    h.prompts.shown.clear();
    h.clearCalls();
    Varnok::setUiScale(0.01);
    set();
    h.deliver();
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{}) << "a host name, offered";
    EXPECT_FALSE(calls(h, "Set_Gprs_Ip").empty());
    net->stopLogonWait();
    ASSERT_TRUE(h.waitFor([&] { return !page->anyTimerRunning(); })) << "the Set's wait";

    Varnok::DeviceManagerTestAccess::cache(*Varnok::DeviceManager::instance()).read = {};
    net->clearEditors();
    net->connectObserverSignals(true);
    taken(net->queryInfo());
    ASSERT_TRUE(h.waitFor([&] { return !page->anyTimerRunning(); })) << "the query's time-out";
    Varnok::setUiScale(1.0);
    EXPECT_FALSE(autoLog->isVisible());
    directBase();
    QTest::keyClicks(edit("lineEdit_address"), "caster.example.com");
    QTest::keyClicks(edit("lineEdit_port"), "9902");
    h.prompts.shown.clear();
    h.clearCalls();
    set();
    h.deliver();
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{
                  "Please enter parameters!\nAddress: the receiver's parameters were not read, "
                  "so only an IP address can be sent. Press Get to read them, or enter an IP "
                  "address."});
    EXPECT_TRUE(calls(h, "Set_").empty());
}

// The settings query after the page was only opened leaves the panel and the page free and
// takes no wait cursor, as the radio's does; after Get it holds them until its answers. Its
// time-out warns only when nothing at all came and gives everything back either way; all
// answers in end the wait at once.
TEST_F(GprsPanel, QueryHoldsThePageOnlyAfterGetAndWarnsOnlyWhenNothingCame) {
    const std::vector<QString> failed{"Failed to get net parameters!"};
    struct Row {
        bool get;
        int answers;  // 0 none, 1 the login mode, 3 all
        std::vector<QString> texts;
    };
    const Row rows[] = {{false, 0, failed}, {false, 1, {}}, {false, 3, {}},
                        {true, 0, failed},  {true, 1, {}},  {true, 3, {}}};
    QComboBox* choice = page->findChild<QComboBox*>("cbDataChain");
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.get ? "Get" : "opened") + ", answers " +
                     std::to_string(r.answers));
        h.prompts.shown.clear();
        if (r.get) {
            press("Get");
        } else {
            page->activate();
        }
        rx.mode(0, 0);
        ASSERT_EQ(page->shownPanel(), net);
        ASSERT_TRUE(net->isQuerying());
        EXPECT_EQ(overrideCursorSet(), r.get);
        EXPECT_EQ(edit("lineEdit_address")->isEnabled(), !r.get);
        EXPECT_EQ(child<QCheckBox>(net, "checkBox_autoLog")->isEnabled(), !r.get);
        EXPECT_EQ(choice->isEnabled(), !r.get);
        if (r.answers >= 1) {
            rx.loginMode(1);
        }
        if (r.answers == 3) {
            rx.wireless(roverNtrip());
            rx.cors(cors_info{});
        } else {
            ASSERT_TRUE(net->isQuerying());
            fireOwnTimers(net);
        }
        h.deliver();
        EXPECT_FALSE(page->anyTimerRunning());
        EXPECT_EQ(shownTexts(h.prompts), r.texts);
        EXPECT_FALSE(overrideCursorSet());
        EXPECT_TRUE(edit("lineEdit_address")->isEnabled());
        EXPECT_TRUE(child<QCheckBox>(net, "checkBox_autoLog")->isEnabled());
        EXPECT_TRUE(choice->isEnabled());
        // From the open on the panel says what was not read, and which Get reads it.
        auto* line = net->findChild<QLabel*>(QStringLiteral("notReadLine"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->isVisibleTo(net), r.answers < 3);
        if (r.answers == 1) {
            EXPECT_EQ(line->text(),
                      "Not read from the receiver: Network parameters, NTRIP login. Press Get at "
                      "the foot of the page to ask again, or set them here before Set.");
        }
    }
}

// A Set taken while the settings query of an opened page is still out ends that query: a
// late answer does not overwrite what was set.
TEST_F(GprsPanel, ASetEndsTheQueryStillOut) {
    cors_info c{};
    std::memcpy(c.mountPoint, "MP0", 3);
    std::memcpy(c.userName, "u", 1);
    page->activate();
    rx.mode(0, 0);
    rx.wireless(roverNtrip());
    rx.cors(c);
    ASSERT_TRUE(net->isQuerying());  // the login mode is still out
    type(edit("lineEdit_guestName"), "u2");
    h.prompts.shown.clear();
    set();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_FALSE(net->isQuerying());
    EXPECT_EQ(net->pendingRequest(), 1);
    rx.cors(c);
    EXPECT_EQ(edit("lineEdit_guestName")->text(), "u2");
    net->stopLogonWait();
    page->onSetTimeout();
}

// The panel stays usable while the settings query of an opened page is out: what the user
// types meanwhile survives the late answer, which fills only the rest, and the Set sends the
// typed values over the record as read.
TEST_F(GprsPanel, ALateAnswerKeepsWhatWasTypedWhileTheQueryWasOut) {
    cors_info c{};
    std::memcpy(c.mountPoint, "MP0", 3);
    std::memcpy(c.userName, "u", 1);
    std::memcpy(c.password, "p", 1);
    page->activate();
    rx.mode(0, 0);
    ASSERT_TRUE(net->isQuerying());
    ASSERT_TRUE(edit("lineEdit_address")->isEnabled());
    type(edit("lineEdit_address"), "10.0.0.9");
    type(edit("lineEdit_port"), "9901");
    type(edit("lineEdit_guestName"), "typed");
    rx.wireless(roverNtrip());  // 10.0.0.7:2101
    rx.cors(c);
    rx.loginMode(1);
    h.deliver();
    ASSERT_FALSE(net->isQuerying());
    EXPECT_EQ(edit("lineEdit_address")->text(), "10.0.0.9");
    EXPECT_EQ(edit("lineEdit_port")->text(), "9901");
    EXPECT_EQ(edit("lineEdit_guestName")->text(), "typed");
    // Untouched, filled by the answer.
    EXPECT_EQ(combo("comboBox_protocol")->currentText(), "Ntrip Client");
    EXPECT_EQ(edit("lineEdit_psw")->text(), "p");

    IP_ADRES sentIp{};
    unsigned int sentPort = 0;
    h.script().answer<void(IP_ADRES, unsigned int, Protocol_Net)>(
        "Set_Gprs_Ip", [&](IP_ADRES a, unsigned int port, Protocol_Net) {
            sentIp = a;
            sentPort = port;
        });
    cors_info sentLogin{};
    h.script().answer<void(const cors_info&, unsigned int)>(
        "Set_Cors_Info_Auto", [&](const cors_info& r, unsigned int) { sentLogin = r; });
    h.prompts.shown.clear();
    h.clearCalls();
    set();
    h.deliver();
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{});
    const unsigned char address[] = {10, 0, 0, 9};
    EXPECT_EQ(std::memcmp(&sentIp.address, address, 4), 0);
    EXPECT_EQ(sentPort, 9901u);
    EXPECT_STREQ(sentLogin.userName, "typed");
    EXPECT_STREQ(sentLogin.password, "p");
    net->stopLogonWait();
    page->onSetTimeout();
}

// A source typed while the query is out is the user's: the parameters answer filling the
// address and port does not empty it, the login answer does not replace it, and the Set logs
// on to it.
TEST_F(GprsPanel, ASourceTypedWhileTheQueryIsOutSurvivesItsAnswers) {
    cors_info c{};
    std::memcpy(c.mountPoint, "MP0", 3);
    std::memcpy(c.userName, "u", 1);
    std::memcpy(c.password, "p", 1);
    page->activate();
    rx.mode(0, 0);
    ASSERT_TRUE(net->isQuerying());
    source("TYPED");
    // The receiver's link moved since the first visit: the answer changes address and port.
    WirelessInfo w = roverNtrip();
    const unsigned char moved[] = {10, 0, 0, 8};
    std::memcpy(&w.server.address, moved, 4);
    w.port = 2102;
    rx.wireless(w);
    rx.cors(c);
    rx.loginMode(1);
    h.deliver();
    ASSERT_FALSE(net->isQuerying());
    EXPECT_EQ(combo("comboBox_sourceList")->currentText(), "TYPED");
    EXPECT_EQ(edit("lineEdit_address")->text(), "10.0.0.8");
    EXPECT_EQ(edit("lineEdit_port")->text(), "2102");

    cors_info sentLogin{};
    h.script().answer<void(const cors_info&, unsigned int)>(
        "Set_Cors_Info_Auto", [&](const cors_info& r, unsigned int) { sentLogin = r; });
    h.prompts.shown.clear();
    set();
    h.deliver();
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{});
    EXPECT_STREQ(sentLogin.mountPoint, "TYPED");
    EXPECT_STREQ(sentLogin.password, "p");
    net->stopLogonWait();
    page->onSetTimeout();
}

// "<New>" chosen while the settings query of an opened page is out empties the link and the
// login texts as the user's edit: the late answer fills none of them, the link no more than the
// texts, though the editors show what they showed when the query went out.
TEST_F(GprsPanel, ALateAnswerKeepsTheLinkEmptiedByNewServer) {
    page->activate();
    rx.mode(0, 0);
    ASSERT_TRUE(net->isQuerying());
    ASSERT_TRUE(edit("lineEdit_address")->text().isEmpty());
    QComboBox* server = combo("comboBox_server");
    ASSERT_EQ(server->itemData(0).toInt(), -1);
    server->setCurrentIndex(0);
    emit server->activated(0);
    rx.wireless(roverNtrip());
    rx.cors(cors_info{});
    rx.loginMode(1);
    h.deliver();
    ASSERT_FALSE(net->isQuerying());
    EXPECT_EQ(edit("lineEdit_address")->text(), "");
    EXPECT_EQ(edit("lineEdit_port")->text(), "");
    EXPECT_EQ(combo("comboBox_protocol")->currentIndex(), -1);
    EXPECT_EQ(edit("lineEdit_guestName")->text(), "");
    // Untouched, filled by the answer.
    EXPECT_EQ(combo("comboBox_WorkMode")->currentData().toInt(), 1);
}

// A Set the full queue refuses starts no log-on wait: no polls, no cursor, the editors and
// the keys back, and a later status 4 is no log-on of settings that never went out.
TEST_F(GprsPanel, ARefusedSetStartsNoLogOnWait) {
    const std::vector<QString> busy{"The receiver is busy, try again."};
    h.script().answer<bool()>("Send_Batch", [] { return false; });
    h.prompts.shown.clear();
    set();
    h.script().answer<bool()>("Send_Batch", [] { return true; });
    EXPECT_EQ(shownTexts(h.prompts), busy);
    EXPECT_FALSE(net->isPolling());
    EXPECT_EQ(net->pendingRequest(), 0);
    EXPECT_FALSE(page->anyTimerRunning());
    EXPECT_FALSE(overrideCursorSet());
    EXPECT_TRUE(edit("lineEdit_address")->isEnabled());
    EXPECT_TRUE(page->findChild<QComboBox*>("cbDataChain")->isEnabled());
    h.clearCalls();
    for (QObject* owner : {static_cast<QObject*>(net), static_cast<QObject*>(page)}) {
        for (QTimer* t : owner->findChildren<QTimer*>(QStringLiteral("pageTick"))) {
            if (t->isActive()) {
                fireTimer(t, t->timerId());
            }
        }
    }
    EXPECT_TRUE(calls(h, "Send_Gprs_Status").empty());
    rx.status(4);
    EXPECT_EQ(shownTexts(h.prompts), busy);
}

// The login command takes the source, user name and password up to 49 characters together.
// A configured total above that still stops the Set with the page's message before anything
// goes out; hidden login texts are not the user's to set here and are not counted: the record
// goes back as read.
TEST_F(GprsPanel, LoginTotalStopsAtWhatTheCommandTakes) {
    const QString path = QDir(tempDir.path()).filePath("validcheck.vnk");
    {
        JSettings file(path.toStdString(), "validcheck", JSettings::kOpenFile);
        file.setIntValue("lengthcheck/cors/total", 60);
    }
    const ValidCheckConfig saved = ValidCheckConfig::instance();
    ValidCheckConfig::instance() = ValidCheckConfig(path.toStdString());
    struct Restore {
        ValidCheckConfig config;
        ~Restore() { ValidCheckConfig::instance() = config; }
    } restore{saved};
    combo("comboBox_server")->setCurrentIndex(0);  // "<New>": the limits are read again
    child<QCheckBox>(net, "checkBox_save")->setChecked(false);
    edit("lineEdit_address")->setText("192.168.1.20");
    edit("lineEdit_port")->setText("2101");
    cors_info sent{};
    h.script().answer<void(const cors_info&, unsigned int)>(
        "Set_Cors_Info_Auto", [&](const cors_info& c, unsigned int) { sent = c; });
    const struct Row {
        int protocol;
        int source, user, password;
        std::vector<QString> texts;
        const char* sentUser;  // null: nothing sent
    } rows[] = {
        {1, 16, 16, 18, {"Total length of source\nuserName and password\nis beyond 50!"}, nullptr},
        {1, 16, 16, 17, {}, "uuuuuuuuuuuuuuuu"},
        {0, 19, 31, 19, {}, "u"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source + r.user + r.password);
        QComboBox* protocol = combo("comboBox_protocol");
        protocol->setCurrentIndex(protocol->findData(1));
        source(QString(r.source, 's'));
        type(edit("lineEdit_guestName"), QString(r.user, 'u'));
        type(edit("lineEdit_psw"), QString(r.password, 'p'));
        protocol->setCurrentIndex(protocol->findData(r.protocol));
        if (r.protocol == 0) {
            type(edit("lineEdit_BaseID"), "7");
        }
        h.prompts.shown.clear();
        h.clearCalls();
        sent = cors_info{};
        set();
        EXPECT_EQ(shownTexts(h.prompts), r.texts);
        if (r.sentUser == nullptr) {
            EXPECT_TRUE(calls(h, "Set_").empty());
        } else {
            ASSERT_EQ(calls(h, "Set_Cors_Info_Auto").size(), 1u);
            EXPECT_EQ(std::string(sent.userName), r.sentUser);
        }
        net->stopLogonWait();
        page->onSetTimeout();
    }
}

// A server chosen by the user fills or empties the editors as the user's edit: its texts go
// out over the login record read in this connection (its kind and the login mode as read),
// and a stored text longer than its editor is refused instead of sent cut.
TEST_F(GprsPanel, ServerChosenByTheUserCountsAsTheUsersEdit) {
    NetServer stored;
    stored.name = QStringLiteral("Chosen");
    stored.address = "192.168.1.20";
    stored.port = 2101;
    stored.protocol = 1;
    stored.user = "su";
    stored.password = "sp";
    stored.sources = QStringList{"SMP"};
    NetServerConfig::instance().addServer(stored);
    taken(net->queryInfo());
    net->connectObserverSignals(true);
    rx.wireless(roverNtrip());  // the login record and the login mode do not answer again
    QComboBox* server = combo("comboBox_server");
    server->setCurrentIndex(server->findText(stored.name));
    ASSERT_EQ(edit("lineEdit_guestName")->text(), "su");
    child<QCheckBox>(net, "checkBox_save")->setChecked(false);
    cors_info sent{};
    h.script().answer<void(const cors_info&, unsigned int)>(
        "Set_Cors_Info_Auto", [&](const cors_info& c, unsigned int) { sent = c; });
    h.prompts.shown.clear();
    h.clearCalls();
    set();
    EXPECT_TRUE(h.prompts.shown.empty());
    ASSERT_EQ(calls(h, "Set_Cors_Info_Auto").size(), 1u);
    EXPECT_EQ(std::string(sent.mountPoint), "SMP");
    EXPECT_EQ(std::string(sent.userName), "su");
    EXPECT_EQ(std::string(sent.password), "sp");
    EXPECT_EQ(calls(h, "Set_Gprs_CosMdl"), std::vector<std::string>{"Set_Gprs_CosMdl(1)"});
    net->stopLogonWait();
    page->setEditorsEnabled(true);

    // A password the receiver sent cut stops the Set until the user chooses "<New>", which
    // empties it as the user's edit.
    cors_info c{};
    std::memcpy(c.mountPoint, "MP0", 3);
    std::memset(c.password, 'p', sizeof c.password);
    net->connectObserverSignals(true);  // the Set ended the query
    rx.cors(c);
    h.prompts.shown.clear();
    set();
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{"Password is too long: at most 19 characters."});
    server->setCurrentIndex(0);
    EXPECT_TRUE(edit("lineEdit_psw")->text().isEmpty());
    child<QCheckBox>(net, "checkBox_save")->setChecked(false);
    QTest::keyClicks(edit("lineEdit_address"), "192.168.1.21");
    QTest::keyClicks(edit("lineEdit_port"), "2101");
    combo("comboBox_protocol")->setCurrentIndex(combo("comboBox_protocol")->findData(1));
    QTest::keyClicks(combo("comboBox_sourceList")->lineEdit(), "MP1");
    h.prompts.shown.clear();
    h.clearCalls();
    set();
    EXPECT_TRUE(h.prompts.shown.empty());
    ASSERT_EQ(calls(h, "Set_Cors_Info_Auto").size(), 1u);
    EXPECT_EQ(std::string(sent.mountPoint), "MP1");
    EXPECT_EQ(std::string(sent.password), "");
    net->stopLogonWait();
}

// The log-on polls refused by a full queue: the busy message once however many ticks are
// refused, the wait goes on, and a refusal after a taken poll is told again.
TEST_F(GprsPanel, RefusedPollsAreToldOnce) {
    ASSERT_TRUE(net->setInfo());
    const auto tick = [this] {
        for (QTimer* t : net->findChildren<QTimer*>(QStringLiteral("pageTick"))) {
            if (t->isActive()) {
                QTimerEvent e(t->timerId());
                QCoreApplication::sendEvent(t, &e);
            }
        }
    };
    const std::vector<QString> busy{"The receiver is busy, try again."};
    h.prompts.shown.clear();
    h.script().answer<bool()>("Send_Batch", [] { return false; });
    for (int i = 0; i < 3; ++i) {
        tick();
    }
    EXPECT_EQ(shownTexts(h.prompts), busy);
    EXPECT_TRUE(net->isPolling());
    EXPECT_EQ(net->pendingRequest(), 1);
    h.script().answer<bool()>("Send_Batch", [] { return true; });
    h.clearCalls();
    tick();
    EXPECT_EQ(calls(h, "Send_Gprs_Status").size(), 1u);
    EXPECT_EQ(shownTexts(h.prompts), busy);
    h.script().answer<bool()>("Send_Batch", [] { return false; });
    tick();
    h.script().answer<bool()>("Send_Batch", [] { return true; });
    EXPECT_EQ(shownTexts(h.prompts), (std::vector<QString>{busy[0], busy[0]}));
    net->stopLogonWait();
}

TEST_F(GprsPanel, ServerStoreNamesStayUnique) {
    NetServerConfig& store = NetServerConfig::instance();
    QComboBox* server = combo("comboBox_server");
    // "<New>" with Save: marked by the check.
    server->setCurrentIndex(0);
    edit("lineEdit_address")->setText("192.168.1.20");
    edit("lineEdit_port")->setText("2101");
    source("MP1");
    child<QCheckBox>(net, "checkBox_save")->setChecked(true);
    set();
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{"Please enter parameters!\nServer: a name is needed to save "
                                   "it.\nProtocol: nothing is chosen."});

    // Two new servers.
    for (const char* name : {"Alpha", "Beta"}) {
        h.prompts.shown.clear();
        server->setCurrentIndex(0);
        server->setEditText(name);
        edit("lineEdit_address")->setText("192.168.1.20");
        edit("lineEdit_port")->setText("2101");
        source("MP1");
        net->stopLogonWait();
        ASSERT_TRUE(net->setInfo()) << name;
    }
    QList<NetServer> before;
    store.readAllServers(before);
    ASSERT_EQ(before.size(), 2);
    // Renaming Alpha onto Beta's name is refused and changes nothing.
    server->setCurrentIndex(server->findText("Alpha"));
    server->setEditText("Beta");
    h.prompts.shown.clear();
    h.clearCalls();
    EXPECT_FALSE(net->setInfo());
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Server with the name exits."});
    EXPECT_TRUE(calls(h, "Set_").empty());
    QList<NetServer> after;
    store.readAllServers(after);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].name, "Alpha");
    EXPECT_EQ(after[1].name, "Beta");
    net->stopLogonWait();
}

}  // namespace
