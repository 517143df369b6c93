// The new protocol's RTK page: per-IO outputs, checks before sending, angles with their sign and
// the warnings after a set over a serial port.
#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>
#include <QComboBox>
#include <QToolButton>

#include <cmath>
#include <map>

#include "page_fixture.h"
#include "user_input.h"

namespace varnok_test {
namespace {

constexpr double kArcSecond = 4.84813681109536e-6;

// The page's query out of time now, as its timer would end it.
void runOutQuery(QObject* page) {
    for (const auto& t :
         QAbstractEventDispatcher::instance(page->thread())->registeredTimers(page)) {
        QTimerEvent e(t.timerId);
        QCoreApplication::sendEvent(page, &e);
    }
}

struct Settings {
    int mode = 3;
    double lat = 0.5, lon = 1.0, height = 10.0;
    int diff = 6;
    bool diffAnswered = true;
    int baudCode = 3;
    std::map<int, bool> lists = {{1, true}, {5, false}, {6, true}};  // answered IOs
};

class RtkParamsTest : public PageTest {
protected:
    void connectNew(int kind = 2) {
        dm()->setDeviceType(1);
        Varnok::SocketTarget target{};
        target.address[0] = 127;
        target.address[3] = 1;
        target.port = 5017;
        dm()->connectDevice(kind, 1, 9600, target);
        Varnok::DeviceManagerTestAccess::setWorkingStatus(*dm(), 4);
        dm()->announce(2);
        ShellHarness::deliver();
    }
    // Every answer of a query, the three lists landing before the GUI thread runs.
    void answer(const Settings& s) {
        FakeScript& script = harness->script();
        script.answer<int()>("Get_Gnss_ElevMask", [] { return 10; });
        script.answer<int()>("Get_Gnss_Pdop_Mask", [] { return 6; });
        script.answer<void(QX_GNSS_DIFF_TYPE_ENUM&)>(
            "Get_Gnss_Diff_Type",
            [s](QX_GNSS_DIFF_TYPE_ENUM& t) { t = static_cast<QX_GNSS_DIFF_TYPE_ENUM>(s.diff); });
        script.answer<void(
            QX_GNSS_BASE_SET_STRUCT&)>("Get_Gnss_Base_Position", [s](QX_GNSS_BASE_SET_STRUCT& b) {
            b = QX_GNSS_BASE_SET_STRUCT{static_cast<std::uint16_t>(s.mode), s.lat, s.lon, s.height};
        });
        script.answer<void(QX_COM_BAUD_ENUM&)>("Get_Com_Baudrate", [s](QX_COM_BAUD_ENUM& b) {
            b = static_cast<QX_COM_BAUD_ENUM>(s.baudCode);
        });
        auto order =
            std::make_shared<std::vector<std::pair<int, bool>>>(s.lists.begin(), s.lists.end());
        auto next = std::make_shared<std::size_t>(0);
        script.answer<void(QX_DATA_CONFIG_LIST&)>(
            "Get_Gnss_Data_Configlist", [order, next](QX_DATA_CONFIG_LIST& l) {
                const auto& e = (*order)[*next % order->size()];
                ++*next;
                l = QX_DATA_CONFIG_LIST{};
                l.count = static_cast<std::uint16_t>(e.first);
                l.entries[7] = e.second ? 5 : 1;
            });
        for (std::size_t i = 0; i < s.lists.size(); ++i) {
            harness->fireFromThread(3, 0x40000u);
        }
        harness->fireFromThread(3, (s.diffAnswered ? 0x1u : 0u) | 0x2u | 0x4u | 0x8u);
        harness->fireFromThread(4, 0x80u);
        ShellHarness::deliver();
    }
    Varnok::Widget* open(const Settings& s, int kind = 2) {
        connectNew(kind);
        Varnok::Widget* page = show("RTK");
        answer(s);
        return page;
    }
    QCheckBox* box(Varnok::Widget* page, const char* name) { return child<QCheckBox>(page, name); }
    QComboBox* combo(Varnok::Widget* page, const char* name) {
        return child<QComboBox>(page, name);
    }
    void captureBase() {
        harness->script().answer<void(const QX_GNSS_BASE_SET_STRUCT*)>(
            "Send_Gnss_Base_Position", [this](const QX_GNSS_BASE_SET_STRUCT* b) {
                if (b) {
                    sentBase = *b;
                    ++baseSends;
                }
            });
    }
    QX_GNSS_BASE_SET_STRUCT sentBase{};
    int baseSends = 0;
};

TEST_F(RtkParamsTest, EachOutputBoxShowsItsOwnIo) {
    Settings s;
    s.lists = {{1, false}, {5, true}, {6, false}};
    Varnok::Widget* page = open(s);
    EXPECT_FALSE(box(page, "cbSerialPort")->isChecked());
    EXPECT_TRUE(box(page, "cbRadio")->isChecked());
    EXPECT_FALSE(box(page, "cbNetwork")->isChecked());
    EXPECT_TRUE(key(page, "Set")->isEnabled());  // all six answers in
    EXPECT_EQ(combo(page, "cbFMT")->currentText(), "RTCM3");
    EXPECT_EQ(combo(page, "cbMode")->currentText(), "Manual Base");
}

TEST_F(RtkParamsTest, AnUnansweredIoIsLeftAlone) {
    Settings s;
    s.lists = {{1, true}, {5, false}};
    Varnok::Widget* page = open(s);
    Varnok::setUiScale(0.0);  // the set wait ends at once
    harness->clearCalls();
    key(page, "Set")->trigger();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(harness->callsStartingWith("Send_Gnss_Data_Unlogall"),
              Strings{"Send_Gnss_Data_Unlogall(5)"});
    EXPECT_EQ(harness->callsStartingWith("Send_Gnss_IO_DiffData"),
              Strings{"Send_Gnss_IO_DiffData(1, 6)"});
    // A click puts the network back in the batch.
    ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }));
    box(page, "cbNetwork")->click();
    harness->clearCalls();
    key(page, "Set")->trigger();
    EXPECT_EQ(harness->callsStartingWith("Send_Gnss_IO_DiffData"),
              (Strings{"Send_Gnss_IO_DiffData(1, 6)", "Send_Gnss_IO_DiffData(6, 6)"}));
}

TEST_F(RtkParamsTest, MissingOrUnacceptedInputIsRefused) {
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"leElevMask", "", "Please enter parameters.\nElevation is empty."},
        {"lePdopMask", "", "Please enter parameters.\nPDOP is empty."},
        {"leH", "-", "Please enter parameters.\nH is not valid as typed."},
        {"leBD", "",
         "Please enter parameters.\nB: degrees, minutes and seconds must each be a number."},
        {"leElevMask", "300", "Parameters out of range.\nElevation is out of range: 0 to 90."},
        {"lePdopMask", "256", "Parameters out of range.\nPDOP is out of range: 0 to 255."},
        {"leBM", "60",
         "Parameters out of range.\nB is out of range: at most 90 degrees, minutes and seconds "
         "below 60."},
    };
    Varnok::Widget* page = open(Settings{});
    for (const auto& c : cases) {
        key(page, "Get")->trigger();
        answer(Settings{});
        harness->prompts.shown.clear();
        harness->clearCalls();
        userType(child(page, c.field), c.text);
        key(page, "Set")->trigger();
        EXPECT_EQ(messages(), std::vector<QString>{c.message}) << c.field << "=" << c.text;
        EXPECT_TRUE(harness->callsStartingWith("Send_").empty()) << c.field;
    }
}

// A mode no item carries is shown as read and an untouched Set writes it back; a mode picked
// writes its own code.
TEST_F(RtkParamsTest, AModeNoItemCarriesGoesBackAsReadUntilOneIsPicked) {
    Settings unknown;
    unknown.mode = 9;
    Varnok::Widget* page = open(unknown);
    EXPECT_EQ(combo(page, "cbMode")->currentText(), "Code 9");
    EXPECT_TRUE(Varnok::showsReadItem(combo(page, "cbMode")));
    // As for a mode not read: the format rows show, the coordinates do not.
    EXPECT_TRUE(combo(page, "cbFMT")->isVisibleTo(page));
    EXPECT_FALSE(child(page, "leBD")->isVisibleTo(page));
    captureBase();
    Varnok::setUiScale(0.0);  // the set wait ends at once
    harness->prompts.shown.clear();
    key(page, "Set")->trigger();
    EXPECT_EQ(messages(), std::vector<QString>{});
    ASSERT_EQ(baseSends, 1);
    EXPECT_EQ(sentBase.mode, 9);
    ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }))
        << "the Set's end";
    ASSERT_TRUE(userChoose(combo(page, "cbMode"), 2));
    key(page, "Set")->trigger();
    ASSERT_EQ(baseSends, 2);
    EXPECT_EQ(sentBase.mode, 2);
}

// Fields of different kinds stop one Set: one message names each, each marked.
TEST_F(RtkParamsTest, EveryFieldThatStopsTheSetIsNamedInOneMessage) {
    const struct {
        const char *field, *text, *other, *otherText;
        const char* message;
    } cases[] = {
        {"leElevMask", "", "lePdopMask", "256",
         "Please enter parameters.\nElevation is empty.\nPDOP is out of range: 0 to 255."},
        {"leElevMask", "300", "leBD", "",
         "Please enter parameters.\nB: degrees, minutes and seconds must each be a number.\n"
         "Elevation is out of range: 0 to 90."},
        {"leElevMask", "", "leBM", "60",
         "Please enter parameters.\nElevation is empty.\nB is out of range: at most 90 degrees, "
         "minutes and seconds below 60."},
    };
    Varnok::Widget* page = open(Settings{});
    for (const auto& c : cases) {
        key(page, "Get")->trigger();
        answer(Settings{});
        harness->prompts.shown.clear();
        harness->clearCalls();
        userType(child(page, c.field), c.text);
        userType(child(page, c.other), c.otherText);
        key(page, "Set")->trigger();
        EXPECT_EQ(messages(), std::vector<QString>{c.message}) << c.field << "+" << c.other;
        EXPECT_EQ(child(page, c.field)->palette().color(QPalette::Base), Qt::red) << c.field;
        EXPECT_EQ(child(page, c.other)->palette().color(QPalette::Base), Qt::red) << c.other;
        EXPECT_TRUE(harness->callsStartingWith("Send_").empty()) << c.field << "+" << c.other;
    }
}

TEST_F(RtkParamsTest, AnglesBeyondTheirLimitsAreOutOfRange) {
    Varnok::Widget* page = open(Settings{});
    for (const AngleText& c : kOutOfRangeAngles) {
        key(page, "Get")->trigger();
        answer(Settings{});
        harness->prompts.shown.clear();
        harness->clearCalls();
        QLineEdit* edit = child(page, c.field);
        ASSERT_TRUE(typeableButNotAccepted(edit, c.text)) << c.field << "=" << c.text;
        userType(edit, c.text);
        key(page, "Set")->trigger();
        EXPECT_EQ(messages(), std::vector<QString>{outOfRangeAngleMessage(c.field)})
            << c.field << "=" << c.text;
        EXPECT_EQ(edit->palette().color(QPalette::Base), Qt::red) << c.field << "=" << c.text;
        EXPECT_TRUE(harness->callsStartingWith("Send_").empty()) << c.field << "=" << c.text;
    }
}

TEST_F(RtkParamsTest, AutoRoverSendsModeOneWithTheCachedCoordinates) {
    Settings s;
    s.lat = -0.25;
    s.lon = 2.0;
    Varnok::Widget* page = open(s);
    ASSERT_TRUE(userChoose(combo(page, "cbMode"), 1));
    EXPECT_FALSE(combo(page, "cbFMT")->isVisibleTo(page));
    EXPECT_FALSE(child(page, "leBD")->isVisibleTo(page));
    captureBase();
    key(page, "Set")->trigger();
    ASSERT_EQ(baseSends, 1);
    EXPECT_EQ(sentBase.mode, 1);
    EXPECT_EQ(sentBase.lat, -0.25);
    EXPECT_EQ(sentBase.lon, 2.0);
}

// A Set the queue refuses changes nothing of what was read: the next Set that is taken, in a
// mode without coordinates of the user's, sends the base position as the receiver reported it,
// not the coordinates typed for the refused one.
TEST_F(RtkParamsTest, ARefusedSetLeavesTheCoordinatesAsRead) {
    Settings s;
    s.mode = 2;
    s.lat = 0.9730;
    s.lon = 0.6566;
    s.height = 151.25;
    Varnok::Widget* page = open(s);
    captureBase();
    ASSERT_TRUE(userChoose(combo(page, "cbMode"), 3));
    userType(child(page, "leBD"), "10");
    userType(child(page, "leLD"), "20");
    userType(child(page, "leH"), "5");
    int batches = 0;
    harness->script().answer<bool()>("Send_Batch", [&batches] { return ++batches > 1; });
    key(page, "Set")->trigger();
    EXPECT_EQ(messages(), std::vector<QString>{"The receiver is busy, try again."});
    EXPECT_EQ(baseSends, 0);
    ASSERT_TRUE(userChoose(combo(page, "cbMode"), 2));
    Varnok::setUiScale(0.0);  // the set wait ends at once
    key(page, "Set")->trigger();
    ASSERT_EQ(baseSends, 1);
    EXPECT_EQ(sentBase.mode, 2);
    EXPECT_EQ(sentBase.lat, s.lat);
    EXPECT_EQ(sentBase.lon, s.lon);
    EXPECT_EQ(sentBase.height, s.height);
}

// Auto Rover hides the format, yet an output that is on sends it. One the receiver reported
// on goes back only with a format read: without one it is left as it is and the rest of the
// Set goes out. One the user checks is refused, saying why and where the format is chosen,
// never with format 0 or a code no item carries.
TEST_F(RtkParamsTest, AutoRoverNeverWritesAFormatItDidNotRead) {
    const QString unread =
        "Please enter parameters.\nFormat was not read from the receiver, and Radio, which you "
        "checked, sends it. Press Get to read it, or choose it under Auto Base or Manual Base.";
    const QString unknown =
        "Please enter parameters.\nFormat: the receiver reports format code 99, which no item "
        "carries, and Radio, which you checked, sends it. Choose one under Auto Base or Manual "
        "Base.";
    const struct Row {
        const char* name;
        bool diffAnswered;
        int diff;
        bool checkRadio;
        std::vector<QString> texts;
        Strings diffData;  // the differential outputs of a Set that went out
    } rows[] = {
        {"format read",
         true,
         6,
         false,
         {},
         {"Send_Gnss_IO_DiffData(1, 6)", "Send_Gnss_IO_DiffData(6, 6)"}},
        {"format read, radio checked",
         true,
         6,
         true,
         {},
         {"Send_Gnss_IO_DiffData(1, 6)", "Send_Gnss_IO_DiffData(5, 6)",
          "Send_Gnss_IO_DiffData(6, 6)"}},
        {"format unanswered", false, 6, false, {}, {}},
        {"format no item carries", true, 99, false, {}, {}},
        {"format unanswered, radio checked", false, 6, true, {unread}, {}},
        {"format no item carries, radio checked", true, 99, true, {unknown}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Settings s;
        s.mode = 1;
        s.diff = r.diff;
        s.diffAnswered = r.diffAnswered;
        Varnok::Widget* page = open(s);
        if (!r.diffAnswered) {
            runOutQuery(page);
        }
        ASSERT_TRUE(key(page, "Set")->isEnabled());
        ASSERT_FALSE(combo(page, "cbFMT")->isVisibleTo(page));
        if (r.checkRadio) {
            box(page, "cbRadio")->click();
        }
        Varnok::setUiScale(0.0);  // the set wait ends at once
        harness->prompts.shown.clear();
        harness->clearCalls();
        key(page, "Set")->trigger();
        EXPECT_EQ(messages(), r.texts);
        if (r.texts.empty()) {
            EXPECT_EQ(harness->callsStartingWith("Send_Gnss_IO_DiffData"), r.diffData);
            const Strings stopped =
                r.checkRadio ? Strings{} : Strings{"Send_Gnss_Data_Unlogall(5)"};
            EXPECT_EQ(harness->callsStartingWith("Send_Gnss_Data_Unlogall"), stopped);
            EXPECT_EQ(harness->callsStartingWith("Send_Gnss_Base_Position").size(), 1u);
        } else {
            EXPECT_TRUE(harness->callsStartingWith("Send_").empty());
        }
        Varnok::setUiScale(1.0);
        goBack();
        harness->disconnect();
    }
}

TEST_F(RtkParamsTest, AnglesKeepTheirSignBothWays) {
    const struct {
        const char *d, *m, *s;
        double radians;
    } cases[] = {
        {"-30", "15", "0", -(30 * 3600 + 15 * 60) * kArcSecond},
        {"-0", "30", "0", -(30 * 60) * kArcSecond},
    };
    for (const auto& c : cases) {
        Settings s;
        s.lat = c.radians;
        Varnok::Widget* page = open(s);
        EXPECT_EQ(child(page, "leBD")->text(), c.d);
        EXPECT_EQ(child(page, "leBF")->text(), c.m);
        EXPECT_EQ(child(page, "leBM")->text(), "0.0000");
        captureBase();
        userType(child(page, "leBD"), c.d);
        key(page, "Set")->trigger();
        ASSERT_EQ(baseSends, 1) << c.d;
        EXPECT_EQ(sentBase.mode, 3);
        EXPECT_NEAR(sentBase.lat, c.radians, 1e-15) << c.d;
        baseSends = 0;
        goBack();
        harness->disconnect();
    }
}

// The editors show seconds to 1e-4 (about 3 mm) and the height to 1e-4 m: a reported base
// finer than that goes back exactly while untouched, and a typed field is sent as typed.
TEST_F(RtkParamsTest, AnUntouchedManualBaseGoesBackExactly) {
    Settings s;
    s.lat = 0.5 + 3.3e-11;
    s.lon = 1.0 - 4.7e-11;
    s.height = 10.00004321;
    Varnok::Widget* page = open(s);
    captureBase();
    Varnok::setUiScale(0.0);  // the set wait ends at once
    key(page, "Set")->trigger();
    ASSERT_EQ(baseSends, 1);
    EXPECT_EQ(sentBase.mode, 3);
    EXPECT_EQ(sentBase.lat, s.lat);
    EXPECT_EQ(sentBase.lon, s.lon);
    EXPECT_EQ(sentBase.height, s.height);
    // Typing the seconds or the height over: those go out as typed, the rest as read.
    userType(child(page, "leBM"), "1.0000");
    userType(child(page, "leH"), "12.5");
    ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }));
    baseSends = 0;
    key(page, "Set")->trigger();
    ASSERT_EQ(baseSends, 1);
    const double d = std::trunc(s.lat * 180 / M_PI);
    const double m = std::trunc((s.lat * 180 / M_PI - d) * 60);
    EXPECT_NEAR(sentBase.lat, (d + m / 60 + 1.0 / 3600) * M_PI / 180, 1e-12);
    EXPECT_EQ(sentBase.lon, s.lon);
    EXPECT_EQ(sentBase.height, 12.5);
}

TEST_F(RtkParamsTest, CoordinatesOutOfRangeAreRefused) {
    Varnok::Widget* page = open(Settings{});
    const struct { const char *field, *text; } cases[] = {{"leBD", "90"}, {"leLD", "180"}};
    for (const auto& c : cases) {
        key(page, "Get")->trigger();
        answer(Settings{});
        harness->prompts.shown.clear();
        userType(child(page, c.field), c.text);
        userType(child(page, std::string(c.field) == "leBD" ? "leBF" : "leLM"),
                 std::string(c.field) == "leBD" ? "1" : "0.5");
        key(page, "Set")->trigger();
        EXPECT_EQ(messages(), std::vector<QString>{outOfRangeAngleMessage(c.field)}) << c.field;
    }
}

TEST_F(RtkParamsTest, SerialPortWarningsAfterTheSet) {
    const struct {
        int kind;  // 0 serial, 1 Bluetooth
        const char* baud;
        bool portOn;
        const char* warning;
        bool serialListAnswered = true;
    } cases[] = {
        {0, "19200", true,
         "Serial port's baud rate has been changed, reconnect if you want to continue using it."},
        {0, "9600", true, nullptr},
        {0, "9600", false,
         "Serial port's output has been stopped, reconnect if you want to continue using it."},
        {1, "19200", true, nullptr},
        // The port's list never came, but its rate went out all the same.
        {0, "19200", true,
         "Serial port's baud rate has been changed, reconnect if you want to continue using it.",
         false},
    };
    for (const auto& c : cases) {
        Settings s;
        s.lists = {{c.serialListAnswered ? 1 : 5, true}};
        Varnok::Widget* page = open(s, c.kind);
        ASSERT_EQ(dm()->isSerialConnection(), c.kind == 0);
        ASSERT_EQ(dm()->baudRate(), 9600);
        ASSERT_TRUE(userChooseText(combo(page, "cbBaud"), c.baud));
        if (!c.portOn) {
            box(page, "cbSerialPort")->click();
        }
        harness->prompts.shown.clear();
        Varnok::setUiScale(0.0);
        key(page, "Set")->trigger();
        ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }));
        ShellHarness::deliver();
        if (c.warning) {
            EXPECT_EQ(messages(), std::vector<QString>{c.warning}) << c.baud;
        } else {
            EXPECT_TRUE(messages().empty()) << c.kind << " " << c.baud;
        }
        Varnok::setUiScale(1.0);
        goBack();
        harness->disconnect();
    }
}

// The receiver's answer to a set: its response status with the command id of the set's frame,
// in the category of the GNSS group's replies.
void answerSetStatus(ShellHarness& h, std::uint32_t id, int status) {
    h.script().answer<void(QX_RESPONSE_STATUS_ENUM&, unsigned int&)>(
        "Get_Cmd_Setting_Response", [id, status](QX_RESPONSE_STATUS_ENUM& s, unsigned int& i) {
            s = static_cast<QX_RESPONSE_STATUS_ENUM>(status);
            i = id;
        });
    h.fireFromThread(3, 0x80000000u);
    ShellHarness::deliver();
}

// The page's timers (the set's hold, the wait for its statuses) run out now.
void runOutTicks(QObject* page) {
    for (QTimer* t : page->findChildren<QTimer*>(QString::fromLatin1(Varnok::Widget::kTickName))) {
        if (t->isActive()) {
            t->start(0);
        }
    }
}

// A Set the receiver refuses, in part or whole, or never confirms, is told once when its
// statuses are in or at the set's time; a receiver that has never answered a set is not blamed
// for its silence. The editors come back as after any Set.
TEST_F(RtkParamsTest, ARefusedOrUnconfirmedSetIsToldOnceAndTheEditorsComeBack) {
    // The sets of the default case in the order they go out, with their frames' command ids:
    // serial output (0), radio output off, network output (0), baud rate, base position,
    // elevation mask, PDOP mask.
    const std::vector<std::uint32_t> ids = {0, 0x0454, 0, 0x0103, 0x0452, 0x0451, 0x0450};
    const QString getHint = QStringLiteral(": press Get to see what it has.");
    // Presses Set and answers each of its sets with status, then waits for the page to be idle.
    const auto setAnswered = [&](Varnok::Widget* page, int status) {
        key(page, "Set")->trigger();
        ShellHarness::deliver();
        for (std::uint32_t id : ids) {
            answerSetStatus(*harness, id, status);
        }
        runOutTicks(page);
        ASSERT_TRUE(ShellHarness::waitFor([&] {
            return key(page, "Set")->isEnabled() && !page->holdsWaitCursor();
        })) << "the editors did not come back after the first Set";
        ShellHarness::deliver();
    };
    const struct {
        const char* name;
        bool answeredBefore;
        std::vector<int> statuses;  // one per set, in order; fewer leave the rest unanswered
        QString told;
        // A status no set waits for comes during the Set (a power switch's).
        bool powerSwitch = false;
        // The base position's operation builds no command, so no status can come for it.
        bool baseUnbuilt = false;
    } cases[] = {
        {"all taken", false, {1, 1, 1, 1, 1, 1, 1}, QString()},
        {"one refused",
         false,
         {1, 1, 1, 1, 1, 0, 1},
         "The receiver refused the RTK settings (elevation mask)" + getHint},
        {"a set sent without an id refused, matched by order",
         false,
         {1, 1, 2, 1, 1, 1, 1},
         "The receiver refused the RTK settings (network output)" + getHint},
        {"every set refused",
         false,
         {0, 0, 0, 0, 0, 0, 0},
         "The receiver refused the RTK settings (serial port output, radio output, network "
         "output, baud rate, base position, elevation mask, PDOP mask): nothing was changed."},
        {"part answered: the unanswered are named",
         false,
         {1, 1, 1},
         "The receiver did not confirm the RTK settings (baud rate, base position, elevation "
         "mask, PDOP mask)" +
             getHint},
        {"none answered by a receiver known to answer",
         true,
         {},
         "The receiver did not confirm the RTK settings (serial port output, radio output, "
         "network output, baud rate, base position, elevation mask, PDOP mask)" +
             getHint},
        {"none answered by a receiver that never answers a set", false, {}, QString()},
        {"only a power switch answered during the Set", false, {}, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Varnok::Widget* page = open(Settings{});
        ASSERT_TRUE(key(page, "Set")->isEnabled());
        Varnok::setUiScale(1.0);
        if (c.answeredBefore) {
            setAnswered(page, 1);
        }
        if (c.baseUnbuilt) {
            harness->script().buildsNothing("Send_Gnss_Base_Position");
        }
        harness->prompts.shown.clear();
        key(page, "Set")->trigger();
        ShellHarness::deliver();
        EXPECT_FALSE(key(page, "Set")->isEnabled());
        if (c.powerSwitch) {
            answerSetStatus(*harness, 0x0A01, 1);
        }
        for (std::size_t i = 0; i < c.statuses.size(); ++i) {
            if (!(c.baseUnbuilt && ids[i] == 0x0452)) {
                answerSetStatus(*harness, ids[i], c.statuses[i]);
            }
        }
        runOutTicks(page);
        ASSERT_TRUE(ShellHarness::waitFor([&] {
            return key(page, "Set")->isEnabled() && !page->holdsWaitCursor();
        })) << "the editors did not come back";
        ShellHarness::deliver();
        if (c.told.isEmpty()) {
            EXPECT_TRUE(messages().empty()) << messages().front().toStdString();
        } else {
            EXPECT_EQ(messages(), std::vector<QString>{c.told});
        }
        goBack();
        harness->disconnect();
    }
}

// The page is given back as soon as every status is in, not at the end of its set time: the Get
// an outcome points to can be pressed at once.
TEST_F(RtkParamsTest, ThePageComesBackAsSoonAsTheOutcomeIsKnown) {
    const std::vector<std::uint32_t> ids = {0, 0x0454, 0, 0x0103, 0x0452, 0x0451, 0x0450};
    for (int refusedAt : {-1, 5}) {
        SCOPED_TRACE(refusedAt < 0 ? "every set taken" : "one set refused");
        Varnok::Widget* page = open(Settings{});
        // The set time is far beyond this test's steps.
        Varnok::setUiScale(60.0);
        harness->prompts.shown.clear();
        key(page, "Set")->trigger();
        ShellHarness::deliver();
        EXPECT_FALSE(key(page, "Get")->isEnabled());
        EXPECT_TRUE(page->holdsWaitCursor());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            answerSetStatus(*harness, ids[i], static_cast<int>(i) == refusedAt ? 0 : 1);
        }
        ASSERT_TRUE(ShellHarness::waitFor([&] {
            return key(page, "Get")->isEnabled() && !page->holdsWaitCursor();
        })) << "the page was not given back when the last status came";
        EXPECT_EQ(messages().size(), refusedAt < 0 ? 0u : 1u);
        Varnok::setUiScale(1.0);
        goBack();
        harness->disconnect();
    }
}

// A Set given up at its time keeps its sets waiting: their late statuses are its own, and the
// next Set is judged by its own statuses alone.
TEST_F(RtkParamsTest, LateStatusesOfASetGivenUpDoNotLandOnTheNext) {
    const std::vector<std::uint32_t> ids = {0, 0x0454, 0, 0x0103, 0x0452, 0x0451, 0x0450};
    Varnok::Widget* page = open(Settings{});
    // The given-up Set's sets wait one more set time: long past this test's steps.
    Varnok::setUiScale(60.0);
    const auto press = [&] {
        harness->prompts.shown.clear();
        key(page, "Set")->trigger();
        ShellHarness::deliver();
    };
    const auto idle = [&] {
        runOutTicks(page);
        ASSERT_TRUE(ShellHarness::waitFor([&] {
            return key(page, "Set")->isEnabled() && !page->holdsWaitCursor();
        })) << "the editors did not come back";
        ShellHarness::deliver();
    };
    // A first Set answered: the receiver is known to answer sets.
    press();
    for (std::uint32_t id : ids) {
        answerSetStatus(*harness, id, 1);
    }
    idle();
    EXPECT_TRUE(messages().empty());
    // Set A: nothing in its time.
    press();
    idle();
    EXPECT_EQ(messages(),
              std::vector<QString>{"The receiver did not confirm the RTK settings (serial port "
                                   "output, radio output, network output, baud rate, base "
                                   "position, elevation mask, PDOP mask): press Get to see what "
                                   "it has."});
    // Set B, then A's late refusals and B's own statuses.
    press();
    for (std::uint32_t id : ids) {
        answerSetStatus(*harness, id, 0);
    }
    for (std::uint32_t id : ids) {
        answerSetStatus(*harness, id, 1);
    }
    idle();
    EXPECT_TRUE(messages().empty()) << messages().front().toStdString();
    Varnok::setUiScale(1.0);
}

TEST_F(RtkParamsTest, MoreShowsOnlyForAutoBaseWithAListAnswer) {
    Settings s;
    s.mode = 2;
    Varnok::Widget* page = open(s);
    EXPECT_FALSE(child<QToolButton>(page, "tbMore")->isVisibleTo(page));
    harness->fireFromThread(3, 0x80000u);  // the base position list record
    ShellHarness::deliver();
    key(page, "Get")->trigger();
    answer(s);
    EXPECT_TRUE(child<QToolButton>(page, "tbMore")->isVisibleTo(page));
    child<QToolButton>(page, "tbMore")->click();
    ShellHarness::deliver();
    EXPECT_EQ(frame->currentPage(), frame->page("BasePosition"));
}

}  // namespace
}  // namespace varnok_test
