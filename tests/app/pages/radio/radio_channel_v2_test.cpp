// The radio channel page with login: reading the sixteen channels, editing after login, and
// writing back only what the user changed.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cmath>

#include "radio_channel_widget_v2.h"
#include "radio_pages_fixture.h"

namespace varnok_test {
namespace {

using Varnok::RadioChannelWidget_V2;
using Strings = std::vector<std::string>;

constexpr std::uint32_t kSpacingBit = 0x10000;

struct SentFreq {
    int channel;
    double mhz;
    int space;
};

class ChannelPageV2 : public RadioPagesTest {
protected:
    // An old-protocol receiver with a channel table; its radio spans 450-470 MHz at 12.5 kHz.
    void connect(bool types, int radioType, bool passwordFile = true) {
        if (passwordFile) {
            ASSERT_TRUE(Varnok::PasswordStore::instance().write(QStringLiteral("secret")));
        }
        harness->connectAs(2, 0, true, true);
        // Reads wait for answers the test sends; a step that needs a timer to fire says so.
        Varnok::setUiScale(1.0);
        Varnok::DeviceManagerTestAccess::setRadioChannelTypes(dm(), types);
        Radio_Info& r = cache().radioInfo;
        r.lower = 450.0;
        r.upper = 470.0;
        r.spacing = 12.5;
        r.radioType = radioType;
        cache().radioRange = Radio_Range{470.0, 450.0, 12.5};
        harness->script().answer<void(int, double, Channel_Space)>(
            "Set_Radio_Channel_Freq", [this](int ch, double mhz, Channel_Space space) {
                sent.push_back({ch, mhz, static_cast<int>(space)});
            });
    }

    RadioChannelWidget_V2* openPage() {
        harness->clearCalls();
        page = open<RadioChannelWidget_V2>();
        return page;
    }

    // The receiver's answers: channel i at 455 MHz + i steps (channel 0 at 0 MHz), and types.
    void answerFreqs() {
        cache().channelFreqs.clear();
        for (int i = 0; i < 16; ++i) {
            cache().channelFreqs.push_back(i == 0 ? 0.0 : 36400.0 + i);
        }
        dm().announce(71);
        ShellHarness::deliver();
    }
    void answerTypes(std::vector<int> codes) {
        cache().channelTypes = std::move(codes);
        dm().announce(70);
        ShellHarness::deliver();
    }
    static std::vector<int> mixedTypes() {
        std::vector<int> codes;
        for (int i = 0; i < 16; ++i) {
            codes.push_back(i % 4);
        }
        return codes;
    }

    void login() {
        harness->prompts.answerNextDialog([](QDialog*) {
            Varnok::PasswordStore::instance().setLoggedIn(true);
            return int(QDialog::Accepted);
        });
        ASSERT_NE(page->loginAction(), nullptr);
        ASSERT_TRUE(page->loginAction()->isEnabled());
        page->loginAction()->trigger();
        ASSERT_EQ(harness->prompts.dialogsRun.size(), 1u);
    }

    static QString text(QDoubleSpinBox* e) { return e->text(); }

    // The page's query time runs out now, as the event loop would deliver it.
    void runOutQueryTime() {
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(page);
        ASSERT_FALSE(timers.isEmpty()) << "no query out";
        QTimerEvent e(timers.first().timerId);
        QCoreApplication::sendEvent(page, &e);
    }

    RadioChannelWidget_V2* page = nullptr;
    std::vector<SentFreq> sent;
};

TEST_F(ChannelPageV2, LoggedOutTheTableIsReadOnlyAndSetStaysOff) {
    connect(true, 6);
    openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), "Radio Channel");
    EXPECT_EQ(frame->softKeys(), (QStringList{"Back", "|", "Login", "Set", "SIP"}));
    EXPECT_EQ(harness->calls(),
              (Strings{"Query_Radio_ChannelList_Freq()", "Query_Radio_ChannelList_Type()"}));
    answerFreqs();
    answerTypes(mixedTypes());
    EXPECT_FALSE(page->isQuerying());
    EXPECT_EQ(text(page->frequencyEditor(1)), "455.0125");
    EXPECT_FALSE(page->setAction()->isEnabled());
    EXPECT_TRUE(page->loginAction()->isEnabled());
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_FALSE(page->frequencyEditor(ch)->isEnabled()) << ch;
        EXPECT_FALSE(page->rxBox(ch)->isEnabled()) << ch;
    }
    EXPECT_FALSE(page->allRxBox()->isEnabled());
    page->onSet();
    EXPECT_TRUE(harness->callsStartingWith("Set_").empty());
}

TEST_F(ChannelPageV2, NoPasswordFileNoLogin) {
    connect(false, 6, false);
    openPage();
    EXPECT_EQ(page->loginAction(), nullptr);
    EXPECT_EQ(frame->softKeys(), (QStringList{"Back", "|", "Set", "SIP"}));
}

TEST_F(ChannelPageV2, ACompleteReadShowsStepCountsAndUse) {
    connect(true, 6);
    openPage();
    EXPECT_TRUE(page->holdsWaitCursor());
    EXPECT_FALSE(page->isEnabled());
    answerFreqs();
    EXPECT_TRUE(page->isQuerying());  // the types are still out
    EXPECT_EQ(text(page->frequencyEditor(1)), "");
    answerTypes(mixedTypes());
    EXPECT_FALSE(page->holdsWaitCursor());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(page->propertyLabel()->isVisibleTo(page));
    EXPECT_TRUE(page->txBox(0)->isVisibleTo(page));
    EXPECT_EQ(text(page->frequencyEditor(15)), "455.1875");
    // Channel 0 at 0 MHz lies outside 450-470: shown as read and marked, not clamped.
    EXPECT_EQ(text(page->frequencyEditor(0)), "0.0000");
    EXPECT_TRUE(page->isOutsideRange(0));
    EXPECT_FALSE(page->isOutsideRange(1));
    for (int ch = 0; ch < 16; ++ch) {
        const int code = ch % 4;
        EXPECT_EQ(page->rxBox(ch)->isChecked(), code == 0 || code == 1) << ch;
        EXPECT_EQ(page->txBox(ch)->isChecked(), code == 0 || code == 2) << ch;
    }
    EXPECT_FALSE(page->allRxBox()->isChecked());
    EXPECT_FALSE(page->allTxBox()->isChecked());

    // A second visit reads again from an empty table.
    frame->onCommand(QStringLiteral("Connection"));
    frame->onCommand(QStringLiteral("RadioChannel"));
    EXPECT_EQ(text(page->frequencyEditor(1)), "");
    EXPECT_EQ(page->rxBox(0)->checkState(), Qt::PartiallyChecked);
}

TEST_F(ChannelPageV2, AfterLoginSetSendsFrequencyThenUseOfEveryChannelAsRead) {
    connect(true, 6);
    Varnok::PasswordStore::instance().setLoggedIn(true);
    openPage();
    answerFreqs();
    EXPECT_FALSE(page->setAction()->isEnabled());  // not all read yet
    answerTypes(mixedTypes());
    ASSERT_TRUE(page->setAction()->isEnabled());
    EXPECT_TRUE(page->frequencyEditor(3)->isEnabled());
    harness->clearCalls();
    Varnok::setUiScale(0.0);
    page->setAction()->trigger();
    const Strings calls = harness->calls();
    ASSERT_EQ(calls.size(), 32u);
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(calls[2 * ch].rfind("Set_Radio_Channel_Freq(" + std::to_string(ch) + ",", 0), 0u);
        EXPECT_EQ(calls[2 * ch + 1], "Set_Radio_Channel_Type(" + std::to_string(ch) + ", " +
                                         std::to_string(ch % 4) + ")");
    }
    ASSERT_EQ(sent.size(), 16u);
    EXPECT_EQ(sent[0].mhz, 0.0);
    for (int ch = 1; ch < 16; ++ch) {
        EXPECT_DOUBLE_EQ(sent[ch].mhz, (36400.0 + ch) * 0.0125) << ch;
        EXPECT_EQ(sent[ch].space, 0);
    }
    // Held for the set pause, then back.
    EXPECT_FALSE(page->isEnabled());
    ASSERT_TRUE(ShellHarness::waitFor([&] { return page->isEnabled(); }));
    EXPECT_TRUE(page->setAction()->isEnabled());
    EXPECT_FALSE(page->holdsWaitCursor());
}

TEST_F(ChannelPageV2, AnEditedChannelIsSnappedToTheGridAndSentAlone) {
    connect(true, 6);
    openPage();
    answerFreqs();
    answerTypes(mixedTypes());
    login();
    QDoubleSpinBox* e = page->frequencyEditor(5);
    e->setValue(455.0100);
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(e, &out);
    EXPECT_DOUBLE_EQ(e->value(), 455.0125);
    page->rxBox(4)->setChecked(false);  // receive and transmit becomes transmit only
    page->onSet();
    ASSERT_EQ(sent.size(), 16u);
    EXPECT_DOUBLE_EQ(sent[5].mhz, 455.0125);
    EXPECT_EQ(sent[0].mhz, 0.0);
    EXPECT_DOUBLE_EQ(sent[4].mhz, 36404 * 0.0125);
    EXPECT_EQ(harness->callsStartingWith("Set_Radio_Channel_Type(4,"),
              (Strings{"Set_Radio_Channel_Type(4, 2)"}));
}

TEST_F(ChannelPageV2, SnappingFollowsTheTwentyKilohertzStep) {
    connect(false, 3);
    cache().radioInfo.spacing = 20.0;
    openPage();
    answerFreqs();
    login();
    QDoubleSpinBox* e = page->frequencyEditor(2);
    QFocusEvent out(QEvent::FocusOut);
    const struct {
        double typed, expected;
    } cases[] = {{455.0100, 455.0000}, {455.0300, 455.0200}, {455.0400, 455.0400}};
    for (const auto& c : cases) {
        e->setValue(c.typed);
        QCoreApplication::sendEvent(e, &out);
        EXPECT_DOUBLE_EQ(e->value(), c.expected) << c.typed;
    }
    // A range without a whole step gives no grid: the typed value stays.
    cache().radioRange = Radio_Range{450.0, 450.0, 20.0};
    e->setValue(455.0110);
    QCoreApplication::sendEvent(e, &out);
    EXPECT_DOUBLE_EQ(e->value(), 455.0110);
    // The receiver's counts are of 20 kHz steps now.
    EXPECT_EQ(text(page->frequencyEditor(1)), "728.0200");
}

// Typed key by key, as a user does, and Set with the editor still focused: an on-grid value
// goes out as typed, an off-grid one is put on the grid in the editor before it goes out.
struct TypedFrequency {
    int channel;
    const char* typed;
    double sent;
};

class ChannelPageV2Typing : public ChannelPageV2 {
protected:
    void typeAndSet(double spacing, const std::vector<TypedFrequency>& cases) {
        connect(false, 3);
        cache().radioInfo.spacing = spacing;
        openPage();
        answerFreqs();
        login();
        for (const auto& c : cases) {
            QDoubleSpinBox* e = page->frequencyEditor(c.channel);
            e->findChild<QLineEdit*>()->selectAll();
            QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClicks(e, QString::fromLatin1(c.typed));
        }
        page->onSet();
        ASSERT_EQ(sent.size(), 16u);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " on channel " + std::to_string(c.channel));
            QDoubleSpinBox* e = page->frequencyEditor(c.channel);
            EXPECT_EQ(e->text().toStdString(), QString::number(c.sent, 'f', 4).toStdString());
            EXPECT_DOUBLE_EQ(sent[static_cast<size_t>(c.channel)].mhz, c.sent);
        }
    }
};

// Channel 0 (at 0 MHz) is outside the band and kept as read; at 20 kHz every count read is.
TEST_F(ChannelPageV2Typing, TwentyKilohertz) {
    typeAndSet(20.0, {{0, "463.02", 463.02}, {3, "455.04", 455.04}, {6, "463.025", 463.02}});
}

TEST_F(ChannelPageV2Typing, TwelveAndAHalfKilohertz) {
    typeAndSet(12.5, {{0, "457.0125", 457.0125},
                      {3, "457.0125", 457.0125},
                      {6, "457.03", 457.025},
                      {8, "460", 460.0}});
}

TEST_F(ChannelPageV2, WithoutTypesOnlyFrequenciesAreAskedShownAndSent) {
    connect(false, 3);
    openPage();
    EXPECT_EQ(harness->calls(), (Strings{"Query_Radio_ChannelList_Freq()"}));
    EXPECT_FALSE(page->propertyLabel()->isVisibleTo(page));
    EXPECT_FALSE(page->allRxBox()->isVisibleTo(page));
    EXPECT_FALSE(page->rxBox(0)->isVisibleTo(page));
    EXPECT_FALSE(page->txBox(0)->isVisibleTo(page));
    answerFreqs();
    login();
    harness->clearCalls();
    page->onSet();
    EXPECT_EQ(harness->calls().size(), 16u);
    EXPECT_TRUE(harness->callsStartingWith("Set_Radio_Channel_Type").empty());
}

TEST_F(ChannelPageV2, ARadioThatCannotTransmitHasNoTxColumn) {
    connect(true, 2);
    openPage();
    EXPECT_TRUE(page->rxBox(0)->isVisibleTo(page));
    EXPECT_FALSE(page->txBox(0)->isVisibleTo(page));
    EXPECT_FALSE(page->allTxBox()->isVisibleTo(page));
    answerFreqs();
    // Channels 14 and 15 report no use: not known, never off.
    std::vector<int> read = mixedTypes();
    read.resize(14);
    answerTypes(read);
    EXPECT_EQ(page->rxBox(14)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(page->rxBox(13)->checkState(), Qt::Checked);
    login();
    EXPECT_FALSE(page->allRxBox()->isChecked());
    page->rxBox(4)->setChecked(false);
    page->rxBox(5)->setChecked(false);
    page->rxBox(5)->setChecked(true);
    page->rxBox(6)->setChecked(true);
    page->rxBox(14)->setChecked(true);
    harness->clearCalls();
    page->onSet();
    // The hidden transmit bit goes back as read; the RX box sets the receive bit. A channel
    // with no use read counts as not transmitting.
    const struct {
        int channel;
        int code;
    } changed[] = {{4, 2}, {6, 0}, {14, 1}};
    Strings expected;
    for (int ch = 0; ch < 15; ++ch) {
        int code = ch % 4;
        for (const auto& c : changed) {
            code = c.channel == ch ? c.code : code;
        }
        expected.push_back("Set_Radio_Channel_Type(" + std::to_string(ch) + ", " +
                           std::to_string(code) + ")");
    }
    EXPECT_EQ(harness->callsStartingWith("Set_Radio_Channel_Type"), expected);
}

TEST_F(ChannelPageV2, AllRxChecksSixteenAndOneUncheckedClearsIt) {
    connect(true, 6);
    openPage();
    answerFreqs();
    answerTypes(std::vector<int>(16, 3));
    login();
    page->allRxBox()->setChecked(true);
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_TRUE(page->rxBox(ch)->isChecked()) << ch;
    }
    page->rxBox(7)->setChecked(false);
    EXPECT_FALSE(page->allRxBox()->isChecked());
    int checked = 0;
    for (int ch = 0; ch < 16; ++ch) {
        checked += page->rxBox(ch)->isChecked() ? 1 : 0;
    }
    EXPECT_EQ(checked, 15);
    page->rxBox(7)->setChecked(true);
    EXPECT_TRUE(page->allRxBox()->isChecked());
    page->allTxBox()->setChecked(true);
    page->onSet();
    EXPECT_EQ(harness->callsStartingWith("Set_Radio_Channel_Type(7,"),
              (Strings{"Set_Radio_Channel_Type(7, 0)"}));
}

TEST_F(ChannelPageV2, APartialReadLeavesSetOffAndSilenceWarns) {
    connect(true, 6);
    Varnok::PasswordStore::instance().setLoggedIn(true);
    openPage();
    answerFreqs();  // the types never come
    Varnok::setUiScale(0.0);
    page->onGet();
    answerFreqs();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(page->setAction()->isEnabled());
    EXPECT_EQ(text(page->frequencyEditor(1)), "");
    EXPECT_TRUE(harness->prompts.shown.empty());
    page->onSet();
    EXPECT_TRUE(sent.empty());

    page->onGet();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    ASSERT_EQ(harness->prompts.shown.size(), 1u);
    EXPECT_EQ(harness->prompts.shown[0].text, "Failed to get parameters!");
    EXPECT_FALSE(page->setAction()->isEnabled());
    EXPECT_FALSE(page->holdsWaitCursor());
}

// A radio whose type is not known yet is asked for it first; the table is read once it came.
// A visit whose first question goes unanswered leaves Set off, though an earlier visit read
// the table.
TEST_F(ChannelPageV2, AnUnknownRadioIsAskedForItsTypeBeforeTheTable) {
    connect(true, 0);
    Varnok::PasswordStore::instance().setLoggedIn(true);
    openPage();
    EXPECT_EQ(harness->calls(), (Strings{"Send_Gprs_Version()"}));
    EXPECT_TRUE(page->isQuerying());
    harness->clearCalls();
    cache().radioInfo.radioType = 6;
    dm().announce(16);
    ShellHarness::deliver();
    EXPECT_EQ(harness->calls(),
              (Strings{"Query_Radio_ChannelList_Freq()", "Query_Radio_ChannelList_Type()"}));
    EXPECT_FALSE(page->setAction()->isEnabled());
    answerFreqs();
    answerTypes(mixedTypes());
    EXPECT_FALSE(page->isQuerying());
    EXPECT_EQ(text(page->frequencyEditor(1)), "455.0125");
    EXPECT_TRUE(page->setAction()->isEnabled());

    frame->onCommand(QStringLiteral("Connection"));
    cache().radioInfo.radioType = 0;
    Varnok::setUiScale(0.0);
    harness->clearCalls();
    frame->onCommand(QStringLiteral("RadioChannel"));
    EXPECT_EQ(harness->calls(), (Strings{"Send_Gprs_Version()"}));
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(page->setAction()->isEnabled());
    page->onSet();
    EXPECT_TRUE(sent.empty());
}

// A radio that does not answer for its type still has its table asked for; with no step to
// count it in, the table shows the receiver's counts, no frequency, and cannot be set. The
// page says why and what to do in a line of its own; the unanswered question says nothing.
// Its record's 12.5 kHz is no answer: on a 20 kHz radio count 36401 is 728.02 MHz.
TEST_F(ChannelPageV2, AnUnansweredTypeQueryShowsCountsAndLeavesSetOff) {
    connect(true, 0);
    Varnok::PasswordStore::instance().setLoggedIn(true);
    openPage();
    ASSERT_EQ(harness->calls(), (Strings{"Send_Gprs_Version()"}));
    harness->clearCalls();
    runOutQueryTime();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !harness->calls().empty(); }))
        << "the table was never asked for";
    EXPECT_EQ(harness->calls(),
              (Strings{"Query_Radio_ChannelList_Freq()", "Query_Radio_ChannelList_Type()"}));
    EXPECT_TRUE(page->isQuerying());
    answerFreqs();
    answerTypes(mixedTypes());
    EXPECT_FALSE(page->isQuerying());
    EXPECT_FALSE(page->stepKnown());
    EXPECT_EQ(text(page->frequencyEditor(1)), "Count 36401");
    EXPECT_EQ(text(page->frequencyEditor(0)), "Count 0");
    EXPECT_FALSE(page->isOutsideRange(0));
    EXPECT_FALSE(page->setAction()->isEnabled());
    EXPECT_TRUE(page->isEnabled());
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_FALSE(page->frequencyEditor(ch)->isEnabled()) << ch;
        EXPECT_FALSE(page->rxBox(ch)->isEnabled()) << ch;
    }
    EXPECT_FALSE(page->allRxBox()->isEnabled());
    ASSERT_TRUE(page->noteLabel()->isVisibleTo(page));
    const QString note = page->noteLabel()->text();
    EXPECT_TRUE(note.startsWith("Channel step not known")) << note.toStdString();
    EXPECT_TRUE(note.contains("press Back")) << note.toStdString();
    EXPECT_FALSE(note.contains("Get")) << note.toStdString();
    // Logging in again opens nothing.
    login();
    EXPECT_FALSE(page->setAction()->isEnabled());
    EXPECT_FALSE(page->frequencyEditor(1)->isEnabled());
    page->onSet();
    EXPECT_TRUE(harness->callsStartingWith("Set_").empty());
    EXPECT_TRUE(harness->prompts.shown.empty());

    // Once the radio says its type the table reads in its step and the line goes.
    frame->onCommand(QStringLiteral("Connection"));
    cache().radioInfo.radioType = 6;
    frame->onCommand(QStringLiteral("RadioChannel"));
    answerFreqs();
    answerTypes(mixedTypes());
    EXPECT_TRUE(page->stepKnown());
    EXPECT_FALSE(page->noteLabel()->isVisibleTo(page));
    EXPECT_EQ(text(page->frequencyEditor(1)), "455.0125");
    EXPECT_TRUE(page->setAction()->isEnabled());
}

// A use code no list carries is shown by its code, marked, with both boxes not known; an
// untouched Set sends it back as read. Ticking a box of its row picks a listed use: the other
// box shows off, and the two go out as the boxes show them, both cleared as "neither". The
// code's label then leads back to the code as read.
TEST_F(ChannelPageV2, AnUnlistedUseCodeGoesBackAsReadUntilTickedAndItsLabelLeadsBack) {
    connect(true, 6);
    Varnok::PasswordStore::instance().setLoggedIn(true);
    openPage();
    answerFreqs();
    const std::vector<int> read = {0, 1, 2, 3, 5, 7, 9, 255, 4, 6, 8, 10, 0, 1, 2, 3};
    answerTypes(read);
    for (int ch = 0; ch < 16; ++ch) {
        SCOPED_TRACE("channel " + std::to_string(ch));
        const bool unlisted = read[ch] > 3;
        EXPECT_EQ(page->unlistedUse(ch).has_value(), unlisted);
        EXPECT_EQ(page->useCodeLabel(ch)->isVisibleTo(page), unlisted);
        if (unlisted) {
            EXPECT_EQ(page->useCodeLabel(ch)->text(), "Code " + QString::number(read[ch]));
            EXPECT_TRUE(page->useCodeLabel(ch)->toolTip().contains("goes back as read"));
            EXPECT_EQ(page->rxBox(ch)->checkState(), Qt::PartiallyChecked);
            EXPECT_EQ(page->txBox(ch)->checkState(), Qt::PartiallyChecked);
        }
    }
    EXPECT_FALSE(page->allRxBox()->isChecked());
    Varnok::setUiScale(0.0);
    harness->clearCalls();
    page->onSet();
    Strings expected;
    for (int ch = 0; ch < 16; ++ch) {
        expected.push_back("Set_Radio_Channel_Type(" + std::to_string(ch) + ", " +
                           std::to_string(read[ch]) + ")");
    }
    EXPECT_EQ(harness->callsStartingWith("Set_Radio_Channel_Type"), expected);
    EXPECT_TRUE(harness->prompts.shown.empty());

    ASSERT_TRUE(ShellHarness::waitFor([&] { return page->isEnabled(); }));
    // Ticking a box picks a listed use; clearing both boxes again is "neither", which a row
    // read with a code no list carries reaches like any other.
    const struct {
        int channel;
        const char* clicks;  // R: the RX box, T: the TX box, in order
        int sent;            // the use that goes out
    } picks[] = {{4, "R", 1},    {5, "T", 2},   {6, "RR", 3},
                 {8, "RTRT", 3}, {9, "RTR", 2}, {10, "TRT", 1}};
    for (const auto& p : picks) {
        SCOPED_TRACE("channel " + std::to_string(p.channel) + " " + p.clicks);
        for (const char* c = p.clicks; *c != '\0'; ++c) {
            (*c == 'R' ? page->rxBox(p.channel) : page->txBox(p.channel))->click();
            ShellHarness::deliver();
        }
        EXPECT_EQ(page->unlistedUse(p.channel), std::nullopt);
        EXPECT_EQ(page->rxBox(p.channel)->checkState(),
                  p.sent == 0 || p.sent == 1 ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(page->txBox(p.channel)->checkState(),
                  p.sent == 0 || p.sent == 2 ? Qt::Checked : Qt::Unchecked);
        // The code as read stays beside the boxes, as the way back to it.
        QLabel* label = page->useCodeLabel(p.channel);
        EXPECT_TRUE(label->isVisibleTo(page));
        EXPECT_TRUE(label->text().contains("Code " + QString::number(read[p.channel])));
        EXPECT_TRUE(label->toolTip().contains("back to it"));
    }
    harness->clearCalls();
    page->onSet();
    for (const auto& p : picks) {
        expected[static_cast<size_t>(p.channel)] = "Set_Radio_Channel_Type(" +
                                                   std::to_string(p.channel) + ", " +
                                                   std::to_string(p.sent) + ")";
    }
    EXPECT_EQ(harness->callsStartingWith("Set_Radio_Channel_Type"), expected);

    // The label leads back: the row shows the code as read again, and it goes back so.
    ASSERT_TRUE(ShellHarness::waitFor([&] { return page->isEnabled(); }));
    // A link the user can press: its text is taken as rich text and links take the mouse and
    // the keyboard, or the signal below would never come from a click.
    QLabel* back = page->useCodeLabel(6);
    EXPECT_TRUE(back->text().contains("<a href="));
    EXPECT_EQ(back->textFormat(), Qt::RichText);
    EXPECT_TRUE(back->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
    EXPECT_TRUE(back->textInteractionFlags().testFlag(Qt::LinksAccessibleByKeyboard));
    emit back->linkActivated(QStringLiteral("read"));
    EXPECT_EQ(page->unlistedUse(6), std::optional<int>(9));
    EXPECT_EQ(page->useCodeLabel(6)->text(), "Code 9");
    EXPECT_EQ(page->rxBox(6)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(page->txBox(6)->checkState(), Qt::PartiallyChecked);
    harness->clearCalls();
    page->onSet();
    expected[6] = "Set_Radio_Channel_Type(6, 9)";
    EXPECT_EQ(harness->callsStartingWith("Set_Radio_Channel_Type"), expected);

    // The All box ticks the row's box too: a pick like any other.
    ASSERT_TRUE(ShellHarness::waitFor([&] { return page->isEnabled(); }));
    page->allRxBox()->click();
    EXPECT_EQ(page->rxBox(7)->checkState(), Qt::Checked);
    EXPECT_EQ(page->txBox(7)->checkState(), Qt::Unchecked);
    harness->clearCalls();
    page->onSet();
    EXPECT_EQ(harness->callsStartingWith("Set_Radio_Channel_Type(7,"),
              (Strings{"Set_Radio_Channel_Type(7, 1)"}));
}

// On a radio that cannot transmit, the hidden half of an unlisted use counts as off once RX is
// ticked; untouched, the code goes back as read.
TEST_F(ChannelPageV2, AnUnlistedUseOnARadioThatCannotTransmit) {
    connect(true, 2);
    Varnok::PasswordStore::instance().setLoggedIn(true);
    openPage();
    answerFreqs();
    answerTypes({9, 255, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(page->useCodeLabel(0)->text(), "Code 9");
    page->rxBox(1)->click();
    harness->clearCalls();
    page->onSet();
    const Strings types = harness->callsStartingWith("Set_Radio_Channel_Type");
    ASSERT_EQ(types.size(), 16u);
    EXPECT_EQ(types[0], "Set_Radio_Channel_Type(0, 9)");
    EXPECT_EQ(types[1], "Set_Radio_Channel_Type(1, 1)");
}

TEST_F(ChannelPageV2, ASettableSpacingIsAskedAndDecidesTheStep) {
    connect(false, 8);
    cache().radioInfo.wordC = kSpacingBit;
    openPage();
    EXPECT_EQ(harness->calls(),
              (Strings{"Send_Radio_ChannelSpace()", "Query_Radio_ChannelList_Freq()"}));
    answerFreqs();
    EXPECT_TRUE(page->isQuerying());
    cache().channelSpace = 1;
    dm().announce(20);
    ShellHarness::deliver();
    EXPECT_FALSE(page->isQuerying());
    EXPECT_EQ(text(page->frequencyEditor(1)), "728.0200");
    EXPECT_EQ(RadioChannelWidget_V2::spacingCode(), 1);
}

// A Set is one request: a full queue refuses it whole, so no channel goes out, and the page
// says so once and gives the table back at once.
TEST_F(ChannelPageV2, AFullQueueRefusesTheWholeSetAndSaysSoOnce) {
    connect(true, 6);
    Varnok::PasswordStore::instance().setLoggedIn(true);
    openPage();
    answerFreqs();
    answerTypes(mixedTypes());
    page->frequencyEditor(3)->setValue(460.0);
    harness->clearCalls();
    harness->script().answer<bool()>("Send_Batch", [] { return false; });
    page->setAction()->trigger();
    ShellHarness::deliver();
    EXPECT_TRUE(harness->callsStartingWith("Set_").empty());
    ASSERT_EQ(harness->prompts.shown.size(), 1u);
    EXPECT_EQ(harness->prompts.shown[0].text, "The receiver is busy, try again.");
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(page->holdsWaitCursor());
    EXPECT_TRUE(page->setAction()->isEnabled());

    // With room again the same Set goes whole, the edit still in it.
    harness->script().answer<bool()>("Send_Batch", [] { return true; });
    page->setAction()->trigger();
    ShellHarness::deliver();
    EXPECT_EQ(harness->callsStartingWith("Set_Radio_Channel_").size(), 32u);
    ASSERT_EQ(sent.size(), 16u);
    EXPECT_DOUBLE_EQ(sent[3].mhz, 460.0);
    EXPECT_EQ(harness->prompts.shown.size(), 1u);
}

TEST_F(ChannelPageV2, AnswersAfterLeavingChangeNothing) {
    connect(true, 6);
    openPage();
    frame->onCommand(QStringLiteral("Connection"));
    answerFreqs();
    answerTypes(mixedTypes());
    EXPECT_EQ(text(page->frequencyEditor(1)), "");
    EXPECT_FALSE(page->holdsWaitCursor());
    EXPECT_TRUE(harness->prompts.shown.empty());
}

// A channel's use is one code: a half the user ticks goes out only with the other half read,
// never with it guessed as off. Untouched, the channel's use is left as the receiver has it.
TEST_F(ChannelPageV2, AUseHalfReadHalfTickedIsRefusedNamingTheOtherHalf) {
    connect(true, 6);
    Varnok::PasswordStore::instance().setLoggedIn(true);
    openPage();
    answerFreqs();
    std::vector<int> firstHalf = mixedTypes();
    firstHalf.resize(8);  // the answer carried the first eight channels' use only
    answerTypes(firstHalf);
    ASSERT_TRUE(page->setAction()->isEnabled());
    Varnok::setUiScale(0.0);
    harness->clearCalls();
    page->onSet();
    EXPECT_TRUE(harness->callsStartingWith("Set_Radio_Channel_Type(12,").empty())
        << "an unread use is left as the receiver has it";
    EXPECT_TRUE(harness->prompts.shown.empty());

    ASSERT_TRUE(ShellHarness::waitFor([&] { return page->isEnabled(); }));
    harness->clearCalls();
    sent.clear();
    page->rxBox(12)->click();
    page->onSet();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(harness->callsStartingWith("Set_Radio_Channel").empty());
    ASSERT_EQ(harness->prompts.shown.size(), 1u);
    EXPECT_EQ(harness->prompts.shown[0].text,
              "Channel 12 TX was not read from the receiver: nothing was sent. Tick or clear its "
              "TX box as well to write the channel's use.");

    // Set as the line says, the channel's use goes out.
    page->txBox(12)->click();
    page->txBox(12)->click();
    EXPECT_EQ(page->txBox(12)->checkState(), Qt::Unchecked);
    page->onSet();
    EXPECT_EQ(harness->callsStartingWith("Set_Radio_Channel_Type(12,"),
              (Strings{"Set_Radio_Channel_Type(12, 1)"}));
    EXPECT_EQ(harness->prompts.shown.size(), 1u);
}

// Several rows with a half edited and the other unread: the one refusal names each of them,
// so one round of ticking mends them all.
TEST_F(ChannelPageV2, EveryHalfReadRowIsNamedInTheOneRefusal) {
    connect(true, 6);
    Varnok::PasswordStore::instance().setLoggedIn(true);
    openPage();
    answerFreqs();
    std::vector<int> firstHalf = mixedTypes();
    firstHalf.resize(8);
    answerTypes(firstHalf);
    ASSERT_TRUE(page->setAction()->isEnabled());
    harness->clearCalls();
    page->rxBox(9)->click();
    page->txBox(12)->click();
    page->rxBox(15)->click();
    page->onSet();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(harness->callsStartingWith("Set_Radio_Channel").empty());
    ASSERT_EQ(harness->prompts.shown.size(), 1u);
    EXPECT_EQ(harness->prompts.shown[0].text,
              "Channel 9 TX, Channel 12 RX, Channel 15 TX were not read from the receiver: "
              "nothing was sent. Tick or clear the box named for each channel as well to write "
              "its use.");
}

// Half the uses read, every one of them receive and transmit: the All boxes speak for sixteen
// channels, so they stay clear while a use is not known, also once the user ticks every read
// row again; ticked, they tick every row.
TEST_F(ChannelPageV2, AllBoxesStayClearWhileAUseIsNotKnown) {
    connect(true, 6);
    Varnok::PasswordStore::instance().setLoggedIn(true);
    openPage();
    answerFreqs();
    answerTypes(std::vector<int>(8, 0));
    ASSERT_TRUE(page->setAction()->isEnabled());
    EXPECT_EQ(page->rxBox(7)->checkState(), Qt::Checked);
    EXPECT_EQ(page->txBox(8)->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(page->allRxBox()->isChecked());
    EXPECT_FALSE(page->allTxBox()->isChecked());
    // The page says which uses were not read, and what the surveyor can do.
    auto* line = page->findChild<QLabel*>(QStringLiteral("notReadLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisibleTo(page));
    EXPECT_EQ(line->text(),
              "Not read from the receiver: Use of channels 8 to 15. Press Get to ask "
              "again, or set them here before Set.");
    for (QCheckBox* box : {page->rxBox(0), page->txBox(0)}) {
        box->click();
        box->click();
        EXPECT_EQ(box->checkState(), Qt::Checked);
    }
    EXPECT_FALSE(page->allRxBox()->isChecked());
    EXPECT_FALSE(page->allTxBox()->isChecked());
    page->allRxBox()->click();
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(page->rxBox(ch)->checkState(), Qt::Checked) << ch;
    }
    EXPECT_TRUE(page->allRxBox()->isChecked());
}

}  // namespace
}  // namespace varnok_test
