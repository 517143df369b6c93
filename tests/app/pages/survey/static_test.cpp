// The old protocol's static page: what it shows of the device record and the static point,
// what "Set", "Start" and "Stop" send, and what it refuses.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>

#include "survey_page_fixture.h"
#include "static.h"
#include "timer_scale.h"

namespace varnok_test {
namespace {

using Varnok::Static;

class StaticTest : public SurveyPageTest {
protected:
    Static* openStatic(int deviceType = 0, int board = 0, bool statusQuery = false) {
        connect(deviceType, board, /*firmwareFlag=*/true, statusQuery);
        page = open<Static>("Static");
        EXPECT_NE(page, nullptr);
        return page;
    }
    template <class T>
    T* child(const char* name) const {
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QComboBox* combo(const char* name) const { return child<QComboBox>(name); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    static bool isRed(QWidget* w) { return w->palette().color(QPalette::Base) == Qt::red; }
    static bool isKept(QWidget* w) {
        return Varnok::markOf(w) == Varnok::Mark::KeptAsRead && !isRed(w);
    }
    static void setDeviceBytes(int mode, int session, int interval, int mask, int memory) {
        auto* d = reinterpret_cast<unsigned char*>(&cache().deviceInfo);
        d[76] = static_cast<unsigned char>(mode);
        d[77] = static_cast<unsigned char>(session);
        d[81] = static_cast<unsigned char>(interval);
        d[82] = static_cast<unsigned char>(mask);
        d[83] = static_cast<unsigned char>(memory);
    }
    // As the user picks and types: the editors' user signals carry the edit.
    static void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    static void type(QLineEdit* e, const QString& text) {
        e->setText(text);
        emit e->textEdited(text);
    }
    // The receiver reports point PT01, 1.5 m slant, type number 3, with an antenna code the
    // list lacks.
    void reportPointWithUnknownCode() {
        Brevan2011::BVParse::Static_Point p{};
        p.nameLength = 4;
        std::memcpy(p.name, "PT01", 4);
        const float h = 1.5f;
        std::memcpy(&p.value, &h, sizeof h);
        p.byteField = 3;
        p.method = 4;
        cache().staticPoint = p;
        std::strcpy(cache().staticAntType, "NOT-A-KNOWN-CODE");
        announce(5);
    }
    // Keeps the point record each Set sends in sent.
    void capturePoint(Brevan2011::BVParse::Static_Point& sent) {
        harness->script().answer<void(Brevan2011::BVParse::Static_Point*)>(
            "Set_Static_Point", [&sent](Brevan2011::BVParse::Static_Point* p) {
                if (p) {
                    sent = *p;
                }
            });
    }
    void fillRecording() {
        choose(combo("comboBox_record_method"), "Auto");
        choose(combo("comboBox_record_period"), "1 week");
        choose(combo("comboBox_sample_gap"), "5 s");
        type(edit("leMask"), "10");
    }

    Static* page = nullptr;
};

TEST_F(StaticTest, ShowsTheDeviceRecordAndCodesNoItemCarriesAsRead) {
    openStatic();
    struct Case {
        int mode, session, interval, mask, memory;
        QString modeText, sessionText, intervalText, memoryText;
    } cases[] = {
        {1, 128, 5, 10, 0, "Auto", "1 week", "5 s", "64MB"},
        {0, 0, 1, 15, 3, "Manual", "Manual", "1 Hz", "16GB"},
        {2, 24, 60, 5, 255, "Disable", "1 day", "60 s", "64MB"},
        {2, 24, 120, 5, 255, "Disable", "1 day", "2 Min", "64MB"},
        {5, 5, 121, 0, 7, "Code 5", "Code 5", "Code 121", ""},
    };
    for (const Case& c : cases) {
        setDeviceBytes(c.mode, c.session, c.interval, c.mask, c.memory);
        announce(4);
        EXPECT_EQ(combo("comboBox_record_method")->currentText(), c.modeText) << c.mode;
        EXPECT_EQ(combo("comboBox_record_period")->currentText(), c.sessionText) << c.session;
        EXPECT_EQ(combo("comboBox_sample_gap")->currentText(), c.intervalText) << c.interval;
        EXPECT_EQ(edit("lineEdit_memory")->text(), c.memoryText) << c.memory;
        EXPECT_EQ(edit("leMask")->text(), QString::number(c.mask));
    }
    // Codes no item carries go back exactly as read, each marked, and no refusal names them.
    EXPECT_TRUE(isKept(combo("comboBox_record_method")));
    EXPECT_TRUE(isKept(combo("comboBox_record_period")));
    prompts.shown.clear();
    harness->clearCalls();
    press(page, "Set");
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(calls("Set_DevcInfo_Rrd"),
              (std::vector<std::string>{"Set_DevcInfo_RrdTp(5)", "Set_DevcInfo_RrdTime(5)",
                                        "Set_DevcInfo_RrdFrq(121)"}));
    // Another item picked writes its code and takes the mark away.
    choose(combo("comboBox_record_method"), "Manual");
    EXPECT_FALSE(isKept(combo("comboBox_record_method")));
    ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }))
        << "waited for Set to come back after the first";
    harness->clearCalls();
    press(page, "Set");
    EXPECT_EQ(calls("Set_DevcInfo_RrdTp"), std::vector<std::string>{"Set_DevcInfo_RrdTp(0)"});
}

// The page listens for the whole visit with its editors free: a record that comes again
// (another page's read, a status answer) fills only what the user has not set since.
TEST_F(StaticTest, ARecordThatComesAgainLeavesWhatTheUserSet) {
    openStatic();
    setDeviceBytes(1, 128, 5, 10, 0);
    announce(4);
    ASSERT_EQ(edit("leMask")->text(), "10");
    type(edit("leMask"), "20");
    choose(combo("comboBox_sample_gap"), "1 Hz");
    setDeviceBytes(0, 24, 60, 15, 0);
    announce(4);
    EXPECT_EQ(edit("leMask")->text(), "20");
    EXPECT_EQ(combo("comboBox_sample_gap")->currentText(), "1 Hz");
    EXPECT_EQ(combo("comboBox_record_method")->currentText(), "Manual") << "untouched: filled";
    EXPECT_EQ(combo("comboBox_record_period")->currentText(), "1 day");
    harness->clearCalls();
    press(page, "Set");
    EXPECT_EQ(calls("Set_"),
              (std::vector<std::string>{"Set_DevcInfo_RrdTp(0)", "Set_DevcInfo_RrdTime(24)",
                                        "Set_DevcInfo_RrdFrq(1)", "Set_DevcInfo_Mask(20)"}));
}

// An interval no item of this receiver's list carries: shown by its code, marked, with a tip;
// the untouched Set, and the item picked again, write the code exactly as read; another item
// picked writes its code; a listed interval read next leaves no odd item behind.
TEST_F(StaticTest, AnIntervalNoItemCarriesIsShownMarkedAndGoesBackAsRead) {
    const struct {
        int deviceType, board, interval;
        const char* shown;
    } cases[] = {
        {0, 0, 121, "Code 121"},
        {0, 7, 251, "Code 251"},  // 5 Hz: not on this board's list
        {0, 0, 252, "Code 252"},  // 10 Hz: only device type 2 lists it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        openStatic(c.deviceType, c.board);
        QComboBox* gap = combo("comboBox_sample_gap");
        const auto set = [&](const char* written) {
            ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }));
            prompts.shown.clear();
            harness->clearCalls();
            press(page, "Set");
            EXPECT_TRUE(prompts.shown.empty());
            EXPECT_EQ(calls("Set_DevcInfo_RrdFrq"), std::vector<std::string>{written});
        };
        setDeviceBytes(1, 128, c.interval, 10, 0);
        announce(4);
        EXPECT_EQ(gap->currentText(), c.shown);
        EXPECT_TRUE(isKept(gap)) << "marked as one no list carries";
        EXPECT_TRUE(gap->currentData(Qt::ToolTipRole).toString().contains("no item carries"));
        setDeviceBytes(1, 128, 5, 10, 0);
        announce(4);
        EXPECT_EQ(gap->currentText(), "5 s");
        EXPECT_EQ(gap->findText(c.shown), -1) << "a listed interval read next";
        EXPECT_FALSE(isKept(gap));

        setDeviceBytes(1, 128, c.interval, 10, 0);
        announce(4);
        const std::string asRead = "Set_DevcInfo_RrdFrq(" + std::to_string(c.interval) + ")";
        set(asRead.c_str());
        choose(gap, c.shown);
        set(asRead.c_str());
        choose(gap, "30 s");
        EXPECT_FALSE(isKept(gap));
        set("Set_DevcInfo_RrdFrq(30)");
        frame->backAction()->trigger();
        harness->disconnect();
    }
}

TEST_F(StaticTest, IntervalListFollowsDeviceAndBoard) {
    openStatic(2);
    EXPECT_EQ(combo("comboBox_sample_gap")->itemText(0), "10 Hz");
    frame->backAction()->trigger();
    harness->disconnect();
    openStatic(0, 7);
    // A listed interval read: the list is the receiver's alone.
    setDeviceBytes(1, 128, 5, 10, 0);
    announce(4);
    QComboBox* gap = combo("comboBox_sample_gap");
    EXPECT_EQ(gap->itemText(0), "2 Hz");
    EXPECT_EQ(gap->findText("5 Hz"), -1);
    EXPECT_EQ(gap->itemText(gap->count() - 1), "2 Min");
    EXPECT_EQ(gap->itemData(gap->count() - 1).toInt(), 120);
}

// A height the receiver reports beyond what the editor shows is shown in a form the editor
// takes, kept as read (the calm mark, a tip with the value read) when that form is not the
// value, never red, and written back bit for bit unless typed over.
TEST_F(StaticTest, HeightBeyondTheEditorGoesBackAsRead) {
    struct Case {
        std::uint32_t bits;
        QString shown;
        bool kept;
        const char* tip;
    } cases[] = {
        {0x00000751u, "0.0000", true, "antenna height 2.62463202e-42 m"},
        // More decimals than the editor takes.
        {0x3F9E064Bu, "1.2346", true, "antenna height 1.23456705 m"},
        {0x3FC00000u, "1.5", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        openStatic();
        child<QCheckBox>("checkBox_advance")->setChecked(true);
        setDeviceBytes(1, 128, 5, 10, 0);
        announce(4);
        Brevan2011::BVParse::Static_Point p{};
        p.nameLength = 4;
        std::memcpy(p.name, "PT01", 4);
        p.value = c.bits;
        p.byteField = 3;
        p.method = 4;
        cache().staticPoint = p;
        std::strcpy(cache().staticAntType, "ZORK45");
        announce(5);
        QLineEdit* height = edit("lineEdit_antenna_height");
        QString text = height->text();
        EXPECT_EQ(text, c.shown);
        int at = 0;
        EXPECT_EQ(height->validator()->validate(text, at), QValidator::Acceptable)
            << text.toStdString();
        EXPECT_FALSE(isRed(height)) << "nothing stops the Set";
        EXPECT_EQ(Varnok::markOf(height) == Varnok::Mark::KeptAsRead, c.kept);
        EXPECT_TRUE(height->toolTip().contains(QString::fromLatin1(c.tip)))
            << height->toolTip().toStdString();
        Brevan2011::BVParse::Static_Point sent{};
        harness->script().answer<void(Brevan2011::BVParse::Static_Point*)>(
            "Set_Static_Point", [&sent](Brevan2011::BVParse::Static_Point* sp) {
                if (sp) {
                    sent = *sp;
                }
            });
        prompts.shown.clear();
        harness->clearCalls();
        press(page, "Set");
        EXPECT_TRUE(shownTexts().empty());
        ASSERT_EQ(calls("Set_Static_Point").size(), 1u);
        EXPECT_EQ(sent.value, c.bits);

        // Typed over: the typed value goes out.
        ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }));
        height->setText("2");
        emit height->textEdited("2");
        harness->clearCalls();
        press(page, "Set");
        EXPECT_EQ(sent.value, 0x40000000u);
        frame->backAction()->trigger();
        harness->disconnect();
    }
}

TEST_F(StaticTest, ElevationMaskAboveNinetyIsRefused) {
    openStatic();
    fillRecording();
    type(edit("leMask"), "95");
    harness->clearCalls();
    press(page, "Set");
    EXPECT_TRUE(calls("Set_").empty());
    EXPECT_EQ(shownTexts(),
              std::vector<QString>{"Elevation Mask should be between 0 and 90 degrees."});
    EXPECT_TRUE(isRed(edit("leMask")));

    // With a field missing too, one message names both, each marked.
    ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }));
    child<QCheckBox>("checkBox_advance")->setChecked(true);
    type(edit("lineEdit_Point"), "");
    prompts.shown.clear();
    press(page, "Set");
    EXPECT_TRUE(calls("Set_").empty());
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_TRUE(shownTexts()[0].startsWith("Please enter parameters.\nPoint Name is empty.\n"))
        << shownTexts()[0].toStdString();
    EXPECT_TRUE(shownTexts()[0].endsWith("\nElevation Mask should be between 0 and 90 degrees."))
        << shownTexts()[0].toStdString();
    EXPECT_TRUE(isRed(edit("leMask")));
    EXPECT_TRUE(isRed(edit("lineEdit_Point")));
    child<QCheckBox>("checkBox_advance")->setChecked(false);

    type(edit("leMask"), "90");
    prompts.shown.clear();
    press(page, "Set");
    EXPECT_TRUE(shownTexts().empty());
    EXPECT_EQ(calls("Set_DevcInfo_Mask"), std::vector<std::string>{"Set_DevcInfo_Mask(90)"});
}

// Without a status answer in the page's query time the status is unknown: it says so, and
// Start and Stop are both offered (each still asks first). Without a status query the page
// cannot know either.
TEST_F(StaticTest, UnansweredStatusIsShownUnknownAndOffersStartAndStop) {
    Varnok::setUiScale(0.5);
    openStatic(0, 0, /*statusQuery=*/true);
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), "Status: unknown");
    EXPECT_FALSE(key(page, "Start")->isEnabled());
    EXPECT_FALSE(key(page, "Stop")->isEnabled());
    ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Start")->isEnabled(); },
                                      std::chrono::seconds(30)));
    EXPECT_TRUE(key(page, "Stop")->isEnabled());
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), "Status: unknown");
    prompts.answers = {QMessageBox::No};
    prompts.shown.clear();
    harness->clearCalls();
    key(page, "Stop")->trigger();
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(calls("Set_Static_Begin").empty());
    // A late answer still rules.
    cache().staticStatus = true;
    announce(39);
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), "Status: ON");
    EXPECT_FALSE(key(page, "Start")->isEnabled());
    frame->backAction()->trigger();
    harness->disconnect();

    openStatic(0, 0, /*statusQuery=*/false);
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), "Status: unknown");
}

TEST_F(StaticTest, StaticPointSelectsTheAntennaByCodeOrByTypeNumber) {
    openStatic();
    child<QCheckBox>("checkBox_advance")->setChecked(true);
    reportPointWithUnknownCode();
    EXPECT_EQ(edit("lineEdit_Point")->text(), "PT01");
    EXPECT_EQ(edit("lineEdit_antenna_height")->text(), "1.5");
    // The code is unknown: the type number's code names the antenna.
    EXPECT_EQ(combo("comboBox_antenna_type")->currentText(), "P315B");
    EXPECT_EQ(combo("comboBox_survey_to")->currentText(), "Slant");

    std::strcpy(cache().staticAntType, "ZORK45");
    cache().staticPoint.method = -1;
    announce(5);
    EXPECT_EQ(combo("comboBox_antenna_type")->currentText(), "K45");
    EXPECT_EQ(combo("comboBox_survey_to")->currentIndex(), -1);
}

TEST_F(StaticTest, SetWithoutAntennaParametersSendsTheFourSettings) {
    openStatic();
    fillRecording();
    harness->clearCalls();
    press(page, "Set");
    EXPECT_EQ(calls("Set_"),
              (std::vector<std::string>{"Set_DevcInfo_RrdTp(1)", "Set_DevcInfo_RrdTime(128)",
                                        "Set_DevcInfo_RrdFrq(5)", "Set_DevcInfo_Mask(10)"}));
    EXPECT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }));
}

TEST_F(StaticTest, SetWithAntennaParametersSendsThePointAndItsCode) {
    openStatic();
    Brevan2011::BVParse::Static_Point sent{};
    capturePoint(sent);
    fillRecording();
    child<QCheckBox>("checkBox_advance")->setChecked(true);
    type(edit("lineEdit_Point"), "PT01");
    choose(combo("comboBox_antenna_type"), "K45");
    type(edit("lineEdit_antenna_height"), "1.5");
    choose(combo("comboBox_survey_to"), "Slant");
    harness->clearCalls();
    press(page, "Set");
    EXPECT_EQ(calls("Set_"), (std::vector<std::string>{
                                 "Set_DevcInfo_RrdTp(1)", "Set_DevcInfo_RrdTime(128)",
                                 "Set_DevcInfo_RrdFrq(5)", "Set_DevcInfo_Mask(10)",
                                 "Set_Static_Point(&{})", "Set_Static_AntType(\"ZORK45\")"}));
    EXPECT_EQ(sent.nameLength, 4);
    EXPECT_EQ(std::string(sent.name, 4), "PT01");
    EXPECT_EQ(sent.value, 0x3FC00000u);
    EXPECT_EQ(sent.byteField, 28);
    EXPECT_EQ(sent.method, 4);
}

// An antenna code the list lacks is shown as its type number's, and an untouched Set sends
// the code and the type as the receiver reported them, not the shown item's.
TEST_F(StaticTest, AnAntennaCodeTheListLacksGoesBackAsRead) {
    openStatic();
    Brevan2011::BVParse::Static_Point sent{};
    capturePoint(sent);
    fillRecording();
    child<QCheckBox>("checkBox_advance")->setChecked(true);
    reportPointWithUnknownCode();
    ASSERT_EQ(combo("comboBox_antenna_type")->currentText(), "P315B");
    harness->clearCalls();
    press(page, "Set");
    EXPECT_EQ(calls("Set_Static_AntType"),
              (std::vector<std::string>{"Set_Static_AntType(\"NOT-A-KNOWN-CODE\")"}));
    EXPECT_EQ(sent.byteField, 3);

    // Picked by the user, the item's code and type go out.
    ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }));
    choose(combo("comboBox_antenna_type"), "K45");
    harness->clearCalls();
    press(page, "Set");
    EXPECT_EQ(calls("Set_Static_AntType"),
              (std::vector<std::string>{"Set_Static_AntType(\"ZORK45\")"}));
    EXPECT_EQ(sent.byteField, 28);
}

// Neither the antenna code nor its type number is on the list: the antenna is shown as the
// receiver reported it (its code, else "Code N"), marked, and an untouched Set sends it back
// exactly as read, with no word of 0; picked again it still goes back so, another item goes
// out with its own code, and the next read takes the odd item away.
TEST_F(StaticTest, AnAntennaNoItemCarriesIsShownMarkedAndGoesBackAsRead) {
    const struct {
        const char* code;
        const char* shown;
    } cases[] = {{"ODD-ANT-X", "ODD-ANT-X"}, {"", "Code 77"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        openStatic();
        Brevan2011::BVParse::Static_Point sent{};
        capturePoint(sent);
        // Read as a visit reads: the device record, then the point.
        const auto read = [&](const char* code, int type) {
            child<QCheckBox>("checkBox_advance")->setChecked(true);
            setDeviceBytes(1, 128, 5, 10, 0);
            announce(4);
            Brevan2011::BVParse::Static_Point p{};
            p.nameLength = 4;
            std::memcpy(p.name, "PT01", 4);
            const float h = 1.5f;
            std::memcpy(&p.value, &h, sizeof h);
            p.byteField = static_cast<std::uint8_t>(type);
            p.method = 4;
            cache().staticPoint = p;
            std::strcpy(cache().staticAntType, code);
            announce(5);
        };
        const auto set = [&] {
            ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }));
            prompts.shown.clear();
            harness->clearCalls();
            sent = {};
            press(page, "Set");
        };
        read(c.code, 77);
        QComboBox* box = combo("comboBox_antenna_type");
        EXPECT_EQ(box->currentText(), c.shown);
        EXPECT_TRUE(isKept(box)) << "marked as one no list carries";
        EXPECT_TRUE(box->currentData(Qt::ToolTipRole).toString().contains("no item carries"));
        const std::vector<std::string> asRead{std::string("Set_Static_AntType(\"") + c.code +
                                              "\")"};
        for (const std::string how : {"untouched", "picked again"}) {
            if (how == "picked again") {
                choose(box, c.shown);
            }
            set();
            EXPECT_TRUE(prompts.shown.empty()) << how;
            EXPECT_EQ(calls("Set_Static_AntType"), asRead) << how;
            EXPECT_EQ(sent.byteField, 77) << how;
        }

        // Another refusal says nothing of the antenna.
        type(edit("lineEdit_Point"), "");
        set();
        EXPECT_TRUE(calls("Set_").empty());
        EXPECT_EQ(shownTexts(),
                  std::vector<QString>{"Please enter parameters.\nPoint Name is empty."});
        type(edit("lineEdit_Point"), "PT01");

        choose(box, "K45");
        EXPECT_FALSE(isRed(box));
        set();
        EXPECT_EQ(calls("Set_Static_AntType"),
                  (std::vector<std::string>{"Set_Static_AntType(\"ZORK45\")"}));
        EXPECT_EQ(sent.byteField, 28);

        // A listed antenna read on the next visit leaves no odd item behind.
        frame->backAction()->trigger();
        page = open<Static>("Static");
        read("ZORK45", 28);
        EXPECT_EQ(box->findText(c.shown), -1);
        EXPECT_EQ(box->currentText(), "K45");
        EXPECT_FALSE(isRed(box));
        frame->backAction()->trigger();
        harness->disconnect();
    }
}

TEST_F(StaticTest, SetRefusesMissingOrUnreadableAntennaParameters) {
    openStatic();
    fillRecording();
    child<QCheckBox>("checkBox_advance")->setChecked(true);
    struct Case {
        QString name, height;
        bool surveyTo;
        const char* red;
        QString named;  // the field and the cause, under the page's line
    } cases[] = {
        // First: once chosen, a box cannot be emptied again.
        {"PT01", "1.5", false, "comboBox_survey_to",
         "Survey To was not read from the receiver: choose one to write it."},
        {"", "1.5", true, "lineEdit_Point", "Point Name is empty."},
        {"PT01", "abc", true, "lineEdit_antenna_height", "Height is not valid as typed."},
        {"PT01", "", true, "lineEdit_antenna_height", "Height is empty."},
    };
    for (const Case& c : cases) {
        type(edit("lineEdit_Point"), c.name);
        type(edit("lineEdit_antenna_height"), c.height);
        choose(combo("comboBox_antenna_type"), "K45");
        if (c.surveyTo) {
            choose(combo("comboBox_survey_to"), "Vertical");
        }
        prompts.shown.clear();
        harness->clearCalls();
        press(page, "Set");
        EXPECT_TRUE(calls("Set_").empty()) << c.red;
        EXPECT_EQ(shownTexts(), std::vector<QString>{"Please enter parameters.\n" + c.named});
        EXPECT_TRUE(isRed(child<QWidget>(c.red))) << c.red;
    }
}

TEST_F(StaticTest, PointNameTakesAtMostThirtyTwoLatin1Characters) {
    openStatic();
    child<QCheckBox>("checkBox_advance")->setChecked(true);
    QLineEdit* name = edit("lineEdit_Point");
    name->setFocus();
    QTest::keyClicks(name, QString(40, QLatin1Char('P')));
    EXPECT_EQ(name->text(), QString(32, QLatin1Char('P')));
    name->clear();
    for (const QString& ch : {QStringLiteral("A"), QString(QChar(0x4E2D)), QStringLiteral("B")}) {
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, ch, Qt::NoModifier);
    }
    EXPECT_EQ(name->text(), "AB");
}

TEST_F(StaticTest, StartAndStopAskFirstAndFollowTheKnownStatus) {
    struct Case {
        bool statusQuery;
        bool statusKnown;
        bool recording;
        const char* action;
        QMessageBox::StandardButton answer;
        std::vector<std::string> sent;
        bool startAfter, stopAfter;
    } cases[] = {
        // No status answer yet: the actions toggle at once.
        {false, false, false, "Start", QMessageBox::Yes, {"Set_Static_Begin(true)"}, false, true},
        {false, false, false, "Stop", QMessageBox::Yes, {"Set_Static_Begin(false)"}, true, false},
        {false, false, false, "Start", QMessageBox::No, {}, true, true},
        // A known status leaves the actions to the next status answer.
        {true,
         true,
         false,
         "Start",
         QMessageBox::Yes,
         {"Set_Static_Begin(true)", "QueryStaticStatus()"},
         true,
         false},
        {true,
         true,
         true,
         "Stop",
         QMessageBox::Yes,
         {"Set_Static_Begin(false)", "QueryStaticStatus()"},
         false,
         true},
        {true, true, true, "Stop", QMessageBox::No, {}, false, true},
    };
    for (const Case& c : cases) {
        Varnok::setUiScale(1.0);  // no status poll in between
        openStatic(0, 0, c.statusQuery);
        if (c.statusKnown) {
            cache().staticStatus = c.recording;
            announce(39);
            EXPECT_EQ(child<QLabel>("lblStatus")->text(),
                      c.recording ? "Status: ON" : "Status: OFF");
        }
        prompts.answers = {c.answer};
        prompts.shown.clear();
        harness->clearCalls();
        key(page, c.action)->trigger();
        std::vector<std::string> sent = calls("Set_Static_Begin");
        for (const std::string& q : calls("QueryStaticStatus")) {
            sent.push_back(q);
        }
        EXPECT_EQ(sent, c.sent) << c.action;
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].title,
                  std::string(c.action) == "Start" ? "Begin Collect" : "End Collect");
        EXPECT_EQ(key(page, "Start")->isEnabled(), c.startAfter) << c.action;
        EXPECT_EQ(key(page, "Stop")->isEnabled(), c.stopAfter) << c.action;
        frame->backAction()->trigger();
        harness->disconnect();
        Varnok::setUiScale(0.0);
    }
}

TEST_F(StaticTest, StatusAnswerSwitchesTheActions) {
    Varnok::setUiScale(1.0);  // the answer comes within the status wait
    openStatic(0, 0, /*statusQuery=*/true);
    EXPECT_FALSE(key(page, "Start")->isEnabled());
    EXPECT_FALSE(key(page, "Stop")->isEnabled());
    cache().staticStatus = true;
    announce(39);
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), "Status: ON");
    EXPECT_FALSE(key(page, "Start")->isEnabled());
    EXPECT_TRUE(key(page, "Stop")->isEnabled());
    // The status is polled, and keeps being polled after the page is left.
    harness->clearCalls();
    EXPECT_TRUE(ShellHarness::waitFor([&] { return !calls("QueryStaticStatus").empty(); }));
    frame->backAction()->trigger();
    harness->clearCalls();
    EXPECT_TRUE(ShellHarness::waitFor([&] { return !calls("QueryStaticStatus").empty(); }));
}

// The harness runs every timer at length 0, so each one expires once per pass of the event
// loop: a probe of the status period sees one status query per expiry, and a second status
// timer left by a second visit would show as two.
TEST_F(StaticTest, TwoActivationsPollTheStatusOncePerPeriod) {
    openStatic(0, 0, /*statusQuery=*/true);
    frame->backAction()->trigger();
    page = open<Static>("Static");
    ASSERT_NE(page, nullptr);
    harness->clearCalls();
    std::vector<std::size_t> seen;
    QTimer probe;
    probe.setInterval(Varnok::uiMs(2000));
    QObject::connect(&probe, &QTimer::timeout,
                     [&] { seen.push_back(calls("QueryStaticStatus").size()); });
    probe.start();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return seen.size() >= 6; }));
    probe.stop();
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i] - seen[i - 1], 1u) << "between expiries " << i - 1 << " and " << i;
    }
}

TEST_F(StaticTest, GetAsksForThePointOnlyWithAntennaParametersAndWarnsOnSilence) {
    openStatic();
    harness->clearCalls();
    prompts.shown.clear();
    press(page, "Get");
    EXPECT_EQ(calls("Send_"), std::vector<std::string>{"Send_DeviceInfo()"});
    EXPECT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    EXPECT_EQ(shownTexts(), std::vector<QString>{"Failed to get parameters!"});
    EXPECT_TRUE(key(page, "Get")->isEnabled());

    Varnok::setUiScale(1.0);
    child<QCheckBox>("checkBox_advance")->setChecked(true);
    harness->clearCalls();
    press(page, "Get");
    EXPECT_EQ(calls("Send_"),
              (std::vector<std::string>{"Send_DeviceInfo()", "Send_Static_AntType()",
                                        "Send_Static_Point()"}));
    EXPECT_FALSE(key(page, "Set")->isEnabled());
    announce(4);
    EXPECT_TRUE(page->isQuerying());
    announce(5);
    EXPECT_FALSE(page->isQuerying());
    EXPECT_TRUE(key(page, "Set")->isEnabled());
}

TEST_F(StaticTest, EachReceiverKindGetsItsRealPages) {
    struct Case {
        int deviceType;
        const char* name;
        const char* className;
    } cases[] = {
        {1, "Static", "Varnok::InternalRecordWidget"},
        {1, "0183OutPut", "Varnok::Output"},
        {2, "Static", "Varnok::Static"},
        {2, "SatelliteChannelControl", "Varnok::SatelliteChannelControl"},
        {2, "0183OutPut", "Varnok::Output"},
        {5, "Static", "Varnok::Static"},
        {5, "SatelliteChannelControl", "Varnok::SatelliteChannelControl"},
    };
    for (const Case& c : cases) {
        connect(c.deviceType);
        Varnok::Widget* shown = open<Varnok::Widget>(c.name);
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_STREQ(shown->metaObject()->className(), c.className) << c.deviceType;
        frame->backAction()->trigger();
        harness->disconnect();
    }
}

}  // namespace
}  // namespace varnok_test
