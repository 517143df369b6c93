// The new protocol's internal recording page: the session check and conversion, the interval
// codes, the status and the actions while recording.
#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimerEvent>

#include <cstring>

#include "internal_record_widget.h"
#include "survey_page_fixture.h"

namespace varnok_test {
namespace {

using Varnok::InternalRecordWidget;

// Fixture for the recording page shown to a receiver of device type 1: helpers drive the page as a
// user would, and read or write the raw parameter record in the cache at fixed byte offsets (32
// for the session minutes, 40 for the interval word).
class InternalRecordTest : public SurveyPageTest {
protected:
    // EXPECT rather than ASSERT, so a page that fails to open is reported and the null is still
    // returned to the test.
    InternalRecordWidget* openPage() {
        connect(1);
        page = open<InternalRecordWidget>("Static");
        EXPECT_NE(page, nullptr);
        return page;
    }
    // The elevation mask's answer, with the mask the cache holds: the value comes with the
    // answer itself, not with a replayed event.
    void answerMask() {
        // The mask is read from the cache when the answer is scripted, so a test must set
        // cache().elevMask before calling this.
        const int mask = static_cast<int>(cache().elevMask);
        harness->script().answer<int()>("Get_Gnss_ElevMask", [mask] { return mask; });
        // The flag is fired as if from the receiver thread, and deliver() runs the queued event on
        // the GUI thread so the page sees the answer before this returns.
        harness->fireFromThread(MSG_NEW_CLASS_3, NEW_GNSS_FLAG_ELEV_MASK);
        ShellHarness::deliver();
    }
    template <class T>
    T* child(const char* name) const {
        // Found by object name; a miss is reported with the name, but the null is still returned.
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // memcpy reads 4 bytes at any byte offset without relying on alignment; for example,
    // paramWord(40) & 0xFFFF is the interval code and the upper half holds whatever the receiver
    // sent.
    static std::uint32_t paramWord(std::size_t offset) {
        std::uint32_t v = 0;
        std::memcpy(&v, reinterpret_cast<const unsigned char*>(&cache().fileRecordParam) + offset,
                    sizeof v);
        return v;
    }
    // Only bytes 32..35 and 40..41 are written, so bytes 42..43 (the upper half of the interval
    // word) keep their earlier content.
    static void setParam(std::uint32_t minutes, std::uint16_t code) {
        auto* b = reinterpret_cast<unsigned char*>(&cache().fileRecordParam);
        std::memcpy(b + 32, &minutes, sizeof minutes);
        std::memcpy(b + 40, &code, sizeof code);
    }
    // As the user types and picks: the editors' user signals carry the edit.
    void type(const char* name, const QString& text) {
        QLineEdit* e = child<QLineEdit>(name);
        e->setText(text);
        emit e->textEdited(text);
    }
    // A text that is not listed gives index -1, which clears the selection and emits
    // activated(-1).
    void pick(const QString& interval) {
        QComboBox* box = child<QComboBox>("cbInterval");
        box->setCurrentIndex(box->findText(interval));
        emit box->activated(box->currentIndex());
    }
    // Session, then interval, then mask: the same order a user would follow on the form.
    void fill(const QString& session, const QString& interval, const QString& mask) {
        type("leDataLogSession", session);
        pick(interval);
        type("leMask", mask);
    }

    InternalRecordWidget* page = nullptr;
};

// Timers run at full scale while the page's query is out, so the announced answers arrive before
// its time-out; at scale 0 the Set key returns quickly between cases.
TEST_F(InternalRecordTest, SessionIsCheckedAsDecimalAndSentInWholeMinutes) {
    Varnok::setUiScale(1.0);
    openPage();
    // Together with answerMask these are the four answers the query waits for.
    for (int code : {39, 40, 41}) {
        announce(code);
    }
    answerMask();
    ASSERT_FALSE(page->isQuerying());
    Varnok::setUiScale(0.0);
    // Worked cases: "10.5" minutes rounds to 11; the interval codes are 2 Hz → 8, 60 s → 15 and 5
    // s → 11; the accepted range is 10..1440 inclusive.
    struct Case {
        QString session;
        QString interval;
        QString message;  // empty: sent
        std::uint32_t minutes;
        std::uint32_t code;
    } cases[] = {
        {"10", "2 Hz", "", 10, 8},
        {"10.5", "60 s", "", 11, 15},
        {"1440", "5 s", "", 1440, 11},
        {"9.99", "1 Hz", "Data log session should be between 10 and 1440 minutes.", 0, 0},
        {"1440.01", "1 Hz", "Data log session should be between 10 and 1440 minutes.", 0, 0},
        {"", "1 Hz", "Please enter parameters.\nData Log Session is empty.", 0, 0},
    };
    for (const Case& c : cases) {
        // Each Set leaves the key disabled for a while, so every case waits for it to come back.
        ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }));
        fill(c.session, c.interval, "15");
        // Clicked only when unchecked, so the auto-open flag always goes out as 1 and
        // Send_File_Record_Auto_Open(&1, 1) can be expected.
        if (!child<QCheckBox>("cbAuto")->isChecked()) {
            child<QCheckBox>("cbAuto")->click();
        }
        // Zeroing the record means the minutes and code checked below can only come from this Set.
        cache().fileRecordParam = {};
        prompts.shown.clear();
        harness->clearCalls();
        press(page, "Set");
        if (c.message.isEmpty()) {
            EXPECT_TRUE(shownTexts().empty()) << c.session.toStdString();
            EXPECT_EQ(calls("Send_File_Record_Param").size(), 1u);
            EXPECT_EQ(calls("Send_File_Record_Auto_Open"),
                      std::vector<std::string>{"Send_File_Record_Auto_Open(&1, 1)"});
            EXPECT_EQ(calls("Send_Gnss_ElevMask"),
                      std::vector<std::string>{"Send_Gnss_ElevMask(&15)"});
            EXPECT_EQ(paramWord(32), c.minutes) << c.session.toStdString();
            EXPECT_EQ(paramWord(40) & 0xFFFF, c.code);
        } else {
            EXPECT_EQ(shownTexts(), std::vector<QString>{c.message});
            EXPECT_TRUE(calls("Send_File_Record").empty());
            // A refused session is marked by a red base colour on its editor.
            EXPECT_EQ(child<QLineEdit>("leDataLogSession")->palette().color(QPalette::Base),
                      Qt::red);
        }
    }
}

// Set writes the receiver's whole parameter record and its auto-open flag back: before both
// were read it refuses, and what the page does not edit in the record goes back as read.
TEST_F(InternalRecordTest, SetNeedsTheReadRecordAndKeepsWhatItDoesNotEdit) {
    // At scale 0.5 the silent query is given up to 30 s to time out with no answers.
    Varnok::setUiScale(0.5);
    openPage();
    ASSERT_TRUE(
        ShellHarness::waitFor([&] { return !page->isQuerying(); }, std::chrono::seconds(30)));
    fill("30", "1 Hz", "10");
    prompts.shown.clear();  // the silent query's warning
    harness->clearCalls();
    press(page, "Set");
    EXPECT_EQ(shownTexts(), std::vector<QString>{"Recording parameters were not read from the "
                                                 "receiver: press Get and try again."});
    // calls() matches by prefix, so no Send_ call of any kind went out.
    EXPECT_TRUE(calls("Send_").empty());

    // Read: the interval word's upper half and the other words stay as the receiver sent them.
    auto* b = reinterpret_cast<unsigned char*>(&cache().fileRecordParam);
    // Every byte is set to 0x5A so that any byte the page writes by mistake would show; setParam
    // then puts in 60 minutes and code 12, and the upper half of the interval word stays 0x5A5A.
    std::memset(b, 0x5A, sizeof cache().fileRecordParam);
    setParam(60, 12);
    const std::uint32_t upper = paramWord(40) & 0xFFFF0000u;
    const QX_FILE_RECORD_CONFIG_STRUCT before = cache().fileRecordParam;
    cache().fileRecordAutoOpen = 1;
    press(page, "Get");
    for (int code : {39, 40, 41}) {
        announce(code);
    }
    answerMask();
    ASSERT_FALSE(page->isQuerying());
    pick("2 Hz");
    prompts.shown.clear();
    harness->clearCalls();
    press(page, "Set");
    EXPECT_TRUE(shownTexts().empty());
    EXPECT_EQ(calls("Send_File_Record_Param").size(), 1u);
    // 2 Hz is code 8, merged into the low half while the upper half goes back as read.
    EXPECT_EQ(paramWord(40), upper | 8u);
    EXPECT_EQ(paramWord(32), 60u);
    // The only bytes allowed to change are 32..35 (minutes) and 40..43 (interval word); the three
    // comparisons cover everything else.
    EXPECT_EQ(std::memcmp(b, &before, 32), 0);
    EXPECT_EQ(std::memcmp(b + 36, reinterpret_cast<const unsigned char*>(&before) + 36, 4), 0);
    EXPECT_EQ(std::memcmp(b + 44, reinterpret_cast<const unsigned char*>(&before) + 44,
                          sizeof before - 44),
              0);
}

// An interval code no item carries is shown by its code, kept, and an untouched Set writes it
// back; a read of a known code leaves no such item behind.
TEST_F(InternalRecordTest, AnIntervalCodeNoItemCarriesGoesBackAsRead) {
    Varnok::setUiScale(1.0);
    // Set before the open, so every answer the page's first query takes is already valid.
    cache().elevMask = 12;
    cache().fileRecordStatus = 2;
    openPage();
    QComboBox* box = child<QComboBox>("cbInterval");
    const auto read = [&](std::uint16_t code) {
        setParam(30, code);
        // The open has already started a query; Get is pressed only when none is running.
        if (!page->isQuerying()) {
            press(page, "Get");
        }
        for (int event : {39, 40, 41}) {
            announce(event);
        }
        answerMask();
        ASSERT_FALSE(page->isQuerying());
    };
    read(12);
    EXPECT_EQ(box->currentText(), "10 s");
    read(0);
    // Code 0 matches no listed item, so the page adds an item named by its code that carries 0 as
    // its data.
    EXPECT_EQ(box->currentText(), "Code 0");
    EXPECT_EQ(box->currentData().toInt(), 0);
    // A new read drops it at once, before any answer: the receiver may no longer report it.
    press(page, "Get");
    ASSERT_TRUE(page->isQuerying());
    EXPECT_EQ(box->findText("Code 0"), -1);
    EXPECT_EQ(box->currentIndex(), -1);
    read(13);
    EXPECT_EQ(box->currentText(), "15 s");
    EXPECT_EQ(box->findText("Code 0"), -1);
    // Eight is the page's own list, with no added item left behind.
    EXPECT_EQ(box->count(), 8);

    read(0);
    prompts.shown.clear();
    harness->clearCalls();
    press(page, "Set");
    EXPECT_TRUE(shownTexts().empty());
    ASSERT_EQ(calls("Send_File_Record_Param").size(), 1u);
    // The added item carries 0, so an untouched Set writes the code back exactly as read.
    EXPECT_EQ(paramWord(40) & 0xFFFFu, 0u);
    EXPECT_EQ(paramWord(32), 30u);
}

TEST_F(InternalRecordTest, QueryFillsTheFormFromTheFourAnswers) {
    Varnok::setUiScale(1.0);
    // The receiver's answers of this connection: a new one starts from none.
    connect(1);
    setParam(30, 12);
    cache().elevMask = 12;
    cache().fileRecordAutoOpen = 1;
    cache().fileRecordStatus = 2;
    page = open<InternalRecordWidget>("Static");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(calls("Send_File_Record_Status_Query").size(), 1u);
    EXPECT_TRUE(page->isQuerying());
    for (int code : {39, 40, 41}) {
        announce(code);
    }
    // Three of the four answers are in and the mask answer is still missing, so the query stays
    // open.
    EXPECT_TRUE(page->isQuerying());
    answerMask();
    EXPECT_FALSE(page->isQuerying());
    EXPECT_EQ(child<QLineEdit>("leDataLogSession")->text(), "30");
    EXPECT_EQ(child<QComboBox>("cbInterval")->currentText(), "10 s");
    EXPECT_EQ(child<QLineEdit>("leMask")->text(), "12");
    EXPECT_TRUE(child<QCheckBox>("cbAuto")->isChecked());
    // Status value 2 is shown as OFF.
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), "Status: OFF");
    EXPECT_TRUE(key(page, "Set")->isEnabled());
}

// A record the query did not bring (here the elevation mask) is named at open on the page's
// not-read line; a read that brings all four takes the line away.
TEST_F(InternalRecordTest, ARecordNotAnsweredIsNamedAtOpen) {
    Varnok::setUiScale(1.0);
    setParam(30, 12);
    cache().elevMask = 12;
    cache().fileRecordAutoOpen = 1;
    cache().fileRecordStatus = 2;
    openPage();
    auto* line = child<QLabel>("notReadLine");
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(page->isQuerying());
    EXPECT_TRUE(line->isHidden()) << "said while the query is out";
    for (int code : {39, 40, 41}) {
        announce(code);
    }
    ASSERT_TRUE(page->isQuerying()) << "the mask's answer is still to come";
    // The query's time-out runs out now, as the event loop would deliver it.
    for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(page)) {
        if (page->isQuerying()) {
            QTimerEvent e(t.timerId);
            QCoreApplication::sendEvent(page, &e);
        }
    }
    ShellHarness::deliver();
    ASSERT_FALSE(page->isQuerying()) << "the query's time-out";
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text(),
              "Not read from the receiver: Elevation Mask. Press Get to ask again, or set them "
              "here before Set.");

    press(page, "Get");
    for (int code : {39, 40, 41}) {
        announce(code);
    }
    answerMask();
    ASSERT_FALSE(page->isQuerying());
    EXPECT_TRUE(line->isHidden()) << line->text().toStdString();
}

TEST_F(InternalRecordTest, StatusTextsAndOnlyStopWhileRecording) {
    openPage();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    const QString texts[] = {"Status: Running...", "Status: OFF", "Status: Error", "Status: "};
    // Status 1 counts as recording, and the text for status 4 is "Status: " with nothing after it.
    for (int status = 1; status <= 4; ++status) {
        cache().fileRecordStatus = status;
        announce(39);
        EXPECT_EQ(child<QLabel>("lblStatus")->text(), texts[status - 1]);
        const bool recording = status == 1;
        for (const char* k : {"Get", "Set", "Start"}) {
            EXPECT_EQ(key(page, k)->isEnabled(), !recording) << k << status;
        }
        EXPECT_EQ(key(page, "Stop")->isEnabled(), recording);
        EXPECT_EQ(child<QLineEdit>("leDataLogSession")->isEnabled(), !recording);
        // Leaving the page stays possible in every status.
        EXPECT_TRUE(frame->backAction()->isEnabled());
    }
}

TEST_F(InternalRecordTest, StartAsksThenOpensTheFileAndAsksTheStatus) {
    openPage();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    // The first prompt is declined, so nothing is sent; the second is accepted.
    prompts.answers = {QMessageBox::No, QMessageBox::Yes};
    prompts.shown.clear();
    harness->clearCalls();
    press(page, "Start");
    EXPECT_TRUE(calls("Send_File_Record_Open").empty());
    press(page, "Start");
    EXPECT_EQ(calls("Send_File_Record_Open"),
              std::vector<std::string>{"Send_File_Record_Open(true, 1)"});
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].text, "Start collecting ?");
}

TEST_F(InternalRecordTest, LeftPageAsksNothingMore) {
    openPage();
    EXPECT_TRUE(
        ShellHarness::waitFor([&] { return calls("Send_File_Record_Status_Query").size() >= 3; }));
    frame->backAction()->trigger();
    ShellHarness::deliver();
    harness->clearCalls();
    // Twenty passes of delivery would show any poll timer still left running after the page was
    // left.
    for (int i = 0; i < 20; ++i) {
        ShellHarness::deliver();
    }
    EXPECT_TRUE(calls("Send_File_Record_Status_Query").empty());
    // Leaving the page also restores the application's cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace varnok_test
