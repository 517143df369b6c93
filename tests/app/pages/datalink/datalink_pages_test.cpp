#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QCheckBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "callsign.h"
#include "datachain.h"
#include "datachain_net.h"
#include "datachain_radio.h"
#include "datalink_test_support.h"
#include "device_test_support.h"
#include "new_datalink_support.h"

using namespace varnok_test;
using Varnok::Callsign;
using Varnok::DataChain;
using Varnok::DataChain_Net;
using Varnok::DataChain_Radio;

namespace {

template <class T>
T* child(QObject* parent, const char* name) {
    T* w = parent->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

constexpr std::uint32_t kProtocols = (1u << 25) | (1u << 28) | (1u << 29) | (1u << 30);
constexpr std::uint32_t kSpacingAndCallsign = (1u << 16) | (1u << 23) | (1u << 24);

class DataLinkPage : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            registered = true;
            Varnok::registerPages();
        }
        h.makeFrame();
        h.connectAs(5);
        // Real lengths: the page's time-outs must not end a query the test is answering.
        Varnok::setUiScale(1.0);
        rx.deviceInfo(0);
    }
    void TearDown() override { Varnok::setUiScale(0.0); }

    DataChain* open() {
        h.frame()->onCommand("DataLink");
        h.deliver();
        auto* page = qobject_cast<DataChain*>(h.frame()->page("DataLink"));
        EXPECT_NE(page, nullptr);
        return page;
    }
    QAction* action(Varnok::Widget* page, const QString& text) {
        for (QAction* a : page->actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        return nullptr;
    }
    std::vector<std::string> calls(const std::string& prefix) const {
        return h.callsStartingWith(prefix);
    }

    ShellHarness h;
    OldReceiver rx{h};
};

TEST_F(DataLinkPage, ModeAnswerChoosesThePanelAndProtocol) {
    rx.radioInfo(kProtocols, 0, 0);
    DataChain* page = open();
    struct Row {
        int mode;
        int index;
        bool radio;
        QString protocol;
    };
    const Row rows[] = {{6, 1, true, "TT450s"},
                        {0, 0, false, ""},
                        {0, 0, false, ""},  // GPRS already shown: asked again
                        {99, 1, true, "Code 99"},
                        {1, 1, true, "ZOR"}};
    for (const Row& r : rows) {
        h.clearCalls();
        action(page, "Get")->trigger();
        EXPECT_EQ(child<QComboBox>(page, "cbDataChain")->currentIndex(), -1);
        rx.mode(r.mode, 455.0);
        EXPECT_EQ(child<QComboBox>(page, "cbDataChain")->currentIndex(), r.index) << r.mode;
        if (r.radio) {
            EXPECT_EQ(page->shownPanel(), page->radioPanel());
            EXPECT_EQ(
                child<QComboBox>(page->radioPanel(), "comboBox_protocol_radio")->currentText(),
                r.protocol);
        } else {
            EXPECT_EQ(page->shownPanel(), page->netPanel());
            EXPECT_EQ(calls("Send_Gprs_Info").size(), 1u);
            rx.wireless(WirelessInfo{});
            rx.cors(cors_info{});
            rx.loginMode(0);
        }
    }
    // A capability word with nothing to ask completes at once: no cursor, editors back.
    EXPECT_FALSE(overrideCursorSet());
    EXPECT_TRUE(child<QComboBox>(page, "cbDataChain")->isEnabled());
    // No mode known (-1): nothing is chosen and the wait goes on.
    action(page, "Get")->trigger();
    rx.mode(-1, 455.0);
    EXPECT_EQ(child<QComboBox>(page, "cbDataChain")->currentIndex(), -1);
    EXPECT_TRUE(overrideCursorSet());
    rx.mode(6, 455.0);
    EXPECT_EQ(child<QComboBox>(page, "cbDataChain")->currentIndex(), 1);
    EXPECT_FALSE(overrideCursorSet());
}

// The page listens for the receiver's mode with its choice free: a link the user picked, and
// what was set on its panel, survive a mode answer that comes after.
TEST_F(DataLinkPage, APickMadeWhileTheModeAnswerIsOutSurvivesIt) {
    rx.radioInfo(kProtocols, 0, 0);
    const struct {
        int picked;    // the link item the user picks
        int lateMode;  // the mode the late answer reports
    } cases[] = {{0, 6}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked);
        DataChain* page = open();
        QComboBox* choice = child<QComboBox>(page, "cbDataChain");
        ASSERT_EQ(choice->currentIndex(), -1);
        choice->setCurrentIndex(c.picked);
        emit choice->activated(c.picked);
        if (c.picked == 0) {
            ASSERT_EQ(page->shownPanel(), page->netPanel());
            rx.wireless(WirelessInfo{});
            rx.cors(cors_info{});
            rx.loginMode(0);
            auto* address = child<QLineEdit>(page->netPanel(), "lineEdit_address");
            address->setText("10.0.0.9");
            emit address->textEdited("10.0.0.9");
        } else {
            ASSERT_EQ(page->shownPanel(), page->radioPanel());
            QComboBox* protocol = child<QComboBox>(page->radioPanel(), "comboBox_protocol_radio");
            protocol->setCurrentIndex(protocol->findText("ZOR"));
            emit protocol->activated(protocol->currentIndex());
        }
        rx.mode(c.lateMode, 455.0);
        EXPECT_EQ(choice->currentIndex(), c.picked);
        if (c.picked == 0) {
            EXPECT_EQ(page->shownPanel(), page->netPanel());
            EXPECT_EQ(child<QLineEdit>(page->netPanel(), "lineEdit_address")->text(), "10.0.0.9");
        } else {
            EXPECT_EQ(page->shownPanel(), page->radioPanel());
            EXPECT_EQ(
                child<QComboBox>(page->radioPanel(), "comboBox_protocol_radio")->currentText(),
                "ZOR");
        }
        h.frame()->close();
        h.deliver();
    }
}

TEST_F(DataLinkPage, NoModeAnswerWarnsOnceAndLeavesNoCursor) {
    DataChain* page = open();
    Varnok::setUiScale(0.0);
    action(page, "Get")->trigger();
    EXPECT_TRUE(overrideCursorSet());
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }));
    h.deliver();
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Failed to get data link type!"});
    EXPECT_FALSE(overrideCursorSet());
    EXPECT_TRUE(child<QComboBox>(page, "cbDataChain")->isEnabled());
    EXPECT_EQ(page->shownPanel(), nullptr);
}

TEST_F(DataLinkPage, LeavingMidQueryStopsEverything) {
    rx.radioInfo(kProtocols, (1u << 27) | (1u << 16), 0xF);
    DataChain* page = open();
    action(page, "Get")->trigger();
    rx.mode(1, 455.0);
    EXPECT_TRUE(overrideCursorSet());
    EXPECT_TRUE(page->anyTimerRunning());
    h.frame()->close();  // Back
    h.deliver();
    EXPECT_FALSE(overrideCursorSet());
    EXPECT_FALSE(page->anyTimerRunning());
    h.clearCalls();
    rx.mode(0, 455.0);  // a late answer reaches nothing
    EXPECT_TRUE(calls("Send_Gprs_Info").empty());
}

// The radio's answers are the page's one query: after activate it leaves the editors free,
// after Get it holds them; its time-out says "Failed to get parameters!" only when nothing came.
TEST_F(DataLinkPage, RadioQueryTimeOutWarnsOnlyWhenNothingCame) {
    rx.radioInfo(kProtocols, kSpacingAndCallsign | (1u << 27), 0xF);
    DataChain* page = open();
    QComboBox* choice = child<QComboBox>(page, "cbDataChain");
    const std::vector<QString> failed{"Failed to get parameters!"};
    struct Row {
        bool get;
        bool powerCame;
        std::vector<QString> texts;
    };
    const Row rows[] = {{false, false, failed}, {true, true, {}}, {true, false, failed}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.get ? "Get" : "activate") + (r.powerCame ? ", power" : ""));
        h.prompts.shown.clear();
        if (r.get) {
            action(page, "Get")->trigger();
        }
        rx.mode(1, 455.0);
        ASSERT_EQ(page->shownPanel(), page->radioPanel());
        ASSERT_TRUE(page->isQuerying());
        EXPECT_EQ(overrideCursorSet(), r.get);
        EXPECT_EQ(choice->isEnabled(), !r.get);
        if (r.powerCame) {
            rx.power(4);
            ASSERT_TRUE(page->isQuerying());
        }
        fireOwnTimers(page);
        h.deliver();
        EXPECT_FALSE(page->anyTimerRunning());
        EXPECT_EQ(shownTexts(h.prompts), r.texts);
        EXPECT_FALSE(overrideCursorSet());
        EXPECT_TRUE(choice->isEnabled());
        EXPECT_TRUE(page->radioPanel()->isEnabled());
    }
}

// The radio panel stays usable while its query after opening is out: a power the user picks
// meanwhile survives the radio's late power answer and is what Set writes.
TEST_F(DataLinkPage, APowerPickedWhileTheQueryIsOutSurvivesItsAnswer) {
    rx.radioInfo(kProtocols, 1u << 27, 0xF);
    DataChain* page = open();
    rx.mode(1, 455.0);
    ASSERT_EQ(page->shownPanel(), page->radioPanel());
    ASSERT_TRUE(page->isQuerying());
    auto* power = child<QComboBox>(page->radioPanel(), "comboBox_sendPower");
    ASSERT_TRUE(power->isEnabled());
    int picked = -1;
    for (int i = 0; i < power->count() && picked < 0; ++i) {
        if (power->itemData(i).toInt() != 4) {
            picked = i;
        }
    }
    ASSERT_GE(picked, 0);
    const int chosen = power->itemData(picked).toInt();
    power->setCurrentIndex(picked);
    emit power->activated(picked);
    rx.power(4);
    h.deliver();
    EXPECT_EQ(power->currentData().toInt(), chosen);
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(calls("Set_Radio_Power"),
              std::vector<std::string>{"Set_Radio_Power(" + std::to_string(chosen) + ")"});
}

// The spacing and the frequency too: what the user picks or types while the panel's query after
// opening is out survives the late answers (the spacing, the frequency read after it, the last
// answer that completes the query) and is what Set writes.
TEST_F(DataLinkPage, ASpacingOrFrequencySetWhileTheQueryIsOutSurvivesTheAnswers) {
    constexpr std::uint32_t kPower = (1u << 27) | (1u << 24);  // with the frequency's bit
    constexpr std::uint32_t kSpacing = 1u << 16;
    struct Row {
        const char* what;
        std::uint32_t caps;
        // The user's edit on the panel; gives the call Set must make.
        std::function<std::string(DataChain_Radio*)> edit;
    };
    const auto typeFrequency = [](DataChain_Radio* radio) {
        auto* f = child<QDoubleSpinBox>(radio, "doubleSpinBox_currentFrq_RX");
        EXPECT_TRUE(f->isEnabled());
        f->setValue(460.5);
        return std::string("Set_Radio_Frq(460.5)");
    };
    const Row rows[] = {
        {"spacing picked", kSpacing | kPower,
         [](DataChain_Radio* radio) {
             auto* box = child<QComboBox>(radio, "comboBox_freqstep");
             const int i = box->findData(2);
             EXPECT_GE(i, 0);
             box->setCurrentIndex(i);
             emit box->activated(i);
             return std::string("Set_Radio_ChannelSpace(2)");
         }},
        {"frequency typed, spacing read", kSpacing | kPower, typeFrequency},
        {"frequency typed, no spacing setting", kPower, typeFrequency},
        {"channel picked", kPower,
         [](DataChain_Radio* radio) {
             auto* channel = child<QComboBox>(radio, "comboBox_signalChannel_RX");
             EXPECT_GT(channel->count(), 2);
             channel->setCurrentIndex(2);
             emit channel->activated(2);
             std::ostringstream call;
             call << "Set_Radio_Frq("
                  << child<QDoubleSpinBox>(radio, "doubleSpinBox_currentFrq_RX")->value() << ")";
             EXPECT_NE(call.str(), "Set_Radio_Frq(455)");
             return call.str();
         }},
    };
    bool first = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (!first) {
            h.frame()->close();  // Back, and the page is opened afresh for the next radio
            h.deliver();
        }
        first = false;
        rx.radioInfo(kProtocols, r.caps, 0xF);
        DataChain* page = open();
        rx.mode(1, 455.0);
        ASSERT_EQ(page->shownPanel(), page->radioPanel());
        ASSERT_TRUE(page->isQuerying());
        DataChain_Radio* radio = page->radioPanel();
        const std::string call = r.edit(radio);
        const double shown = child<QDoubleSpinBox>(radio, "doubleSpinBox_currentFrq_RX")->value();
        const QVariant spacing = child<QComboBox>(radio, "comboBox_freqstep")->currentData();
        if (r.caps & kSpacing) {
            rx.spacing(0);
            rx.mode(1, 455.0);  // the frequency read after the spacing
        }
        rx.power(4);
        ASSERT_FALSE(page->isQuerying());
        if (call.rfind("Set_Radio_Frq", 0) == 0) {
            EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(radio, "doubleSpinBox_currentFrq_RX")->value(),
                             shown);
        } else {
            EXPECT_EQ(child<QComboBox>(radio, "comboBox_freqstep")->currentData(), spacing);
        }
        h.clearCalls();
        h.prompts.shown.clear();
        action(page, "Set")->trigger();
        EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{});
        const std::string prefix = call.substr(0, call.find('('));
        EXPECT_EQ(calls(prefix), std::vector<std::string>{call});
    }
}

// The frequency is read again once the spacing is known; a full queue refusing that read is
// said once and ends the wait, and answers after it reach nothing.
// A radio that never said its type has no band and no channel step: its channel list shows
// the receiver's counts, none can be picked into the frequency, Set refuses saying why and
// what to do, and Get asks for the type again. Counted in a guessed 12.5 kHz, count 23150 of
// a 20 kHz radio (463 MHz) would show and be written as 289.375 MHz.
TEST_F(DataLinkPage, ARadioOfUnknownTypeShowsChannelCountsAndSetRefusesUntilGetReadsIt) {
    Varnok::DeviceManager& dm = *Varnok::DeviceManager::instance();
    Varnok::DeviceManagerTestAccess::setRadioChannelV2(dm, true);
    const auto answerChannels = [&dm] {
        Varnok::DeviceManagerTestAccess::cache(dm).channelFreqs = {0.0, 23150.0, 23151.0};
        dm.announce(71);
        ShellHarness::deliver();
    };
    const QString note =
        "Radio type not known: the radio did not say it, so its band and channel step are not "
        "known and nothing can be set. Press Get to ask again.";
    DataChain* page = open();
    rx.mode(1, 463.0);
    DataChain_Radio* radio = page->radioPanel();
    ASSERT_EQ(page->shownPanel(), radio);
    answerChannels();
    ASSERT_FALSE(page->isQuerying());
    auto* channel = child<QComboBox>(radio, "comboBox_signalChannel_RX");
    ASSERT_EQ(channel->count(), 3);
    EXPECT_EQ(channel->itemText(1), "1: count 23150");
    EXPECT_EQ(channel->currentIndex(), -1);
    EXPECT_FALSE(channel->isEnabled());
    auto* line = child<QLabel>(radio, "lblFreqTips");
    EXPECT_TRUE(line->isVisibleTo(radio));
    EXPECT_EQ(line->text(), note);
    // No band is shown, and the frequency is not marked as outside one.
    EXPECT_EQ(child<QLineEdit>(radio, "lineEdit_radioRange")->text(), "");
    EXPECT_NE(child<QDoubleSpinBox>(radio, "doubleSpinBox_currentFrq_RX")
                  ->palette()
                  .color(QPalette::Base),
              QColor(Qt::red));
    h.clearCalls();
    h.prompts.shown.clear();
    action(page, "Set")->trigger();
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Please enter parameters!\n" + note});
    EXPECT_TRUE(calls("Set_Radio").empty());

    // Get asks for the type first; once it came the channels are frequencies in its step.
    h.clearCalls();
    action(page, "Get")->trigger();
    EXPECT_EQ(calls("Send_"),
              (std::vector<std::string>{"Send_Gprs_Version()", "Send_Radio_Frq()"}));
    rx.radioInfo(kProtocols, 0, 0, 403.0, 473.0, 20.0, 8);
    rx.mode(1, 463.0);
    answerChannels();
    ASSERT_FALSE(page->isQuerying());
    ASSERT_EQ(channel->count(), 3);
    EXPECT_EQ(channel->itemText(1), "1");
    EXPECT_TRUE(channel->isEnabled());
    EXPECT_EQ(channel->currentIndex(), 1);
    EXPECT_FALSE(line->isVisibleTo(radio));
    EXPECT_EQ(child<QLineEdit>(radio, "lineEdit_radioRange")->text(), "403--473 MHz");
    h.clearCalls();
    h.prompts.shown.clear();
    action(page, "Set")->trigger();
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{});
}

// The uses answer carried the first eight channels: a channel beyond them says no use,
// never the one of the channel picked before it.
TEST_F(DataLinkPage, AChannelWhoseUseWasNotReadShowsNone) {
    Varnok::DeviceManager& dm = *Varnok::DeviceManager::instance();
    Varnok::DeviceManagerTestAccess::setRadioChannelV2(dm, true);
    Varnok::DeviceManagerTestAccess::setRadioChannelTypes(dm, true);
    rx.radioInfo(kProtocols, 0, 0, 450.0, 470.0, 12.5, 6);
    DataChain* page = open();
    rx.mode(1, 455.0);
    auto& cache = Varnok::DeviceManagerTestAccess::cache(dm);
    cache.channelFreqs.clear();
    for (int i = 0; i < 16; ++i) {
        cache.channelFreqs.push_back(36400.0 + i);
    }
    dm.announce(71);
    cache.channelTypes = {0, 1, 2, 3, 0, 1, 2, 3};
    dm.announce(70);
    ShellHarness::deliver();
    ASSERT_FALSE(page->isQuerying());
    DataChain_Radio* radio = page->radioPanel();
    auto* channel = child<QComboBox>(radio, "comboBox_signalChannel_RX");
    auto* line = child<QLabel>(radio, "lblFreqTips");
    ASSERT_EQ(channel->count(), 16);
    ASSERT_TRUE(channel->isEnabled());
    channel->setCurrentIndex(2);
    EXPECT_EQ(line->text(), "Used for : Send");
    channel->setCurrentIndex(10);
    EXPECT_EQ(line->text(), "");
    channel->setCurrentIndex(7);
    EXPECT_EQ(line->text(), "Used for : NONE");
}

TEST_F(DataLinkPage, FrequencyReadRefusedAfterTheSpacingIsToldOnceAndEndsTheWait) {
    rx.radioInfo(kProtocols, kSpacingAndCallsign, 0);
    DataChain* page = open();
    action(page, "Get")->trigger();
    rx.mode(1, 455.0);
    ASSERT_TRUE(page->isQuerying());
    ASSERT_TRUE(overrideCursorSet());
    h.script().answer<bool()>("Send_Batch", [] { return false; });
    h.clearCalls();
    h.prompts.shown.clear();
    rx.spacing(0);
    EXPECT_TRUE(calls("Send_").empty());
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"The receiver is busy, try again."});
    EXPECT_FALSE(page->anyTimerRunning());
    EXPECT_FALSE(overrideCursorSet());
    EXPECT_TRUE(child<QComboBox>(page, "cbDataChain")->isEnabled());
    h.script().answer<bool()>("Send_Batch", [] { return true; });
    rx.callsign(Radio_Callsign{});
    rx.mode(1, 460.0);
    EXPECT_EQ(h.prompts.shown.size(), 1u);
    EXPECT_FALSE(page->radioPanel()->callsignValid());
    EXPECT_DOUBLE_EQ(
        child<QDoubleSpinBox>(page->radioPanel(), "doubleSpinBox_currentFrq_RX")->value(), 0.0);
}

TEST_F(DataLinkPage, RadioSetKeepsAnUnreadCallSignAndAReported20kHzSpacing) {
    rx.radioInfo(kProtocols, kSpacingAndCallsign, 0);
    DataChain* page = open();
    rx.mode(1, 455.0);
    DataChain_Radio* radio = page->radioPanel();
    ASSERT_EQ(page->shownPanel(), radio);
    rx.spacing(1);  // 20 kHz: no item for it
    EXPECT_EQ(child<QComboBox>(radio, "comboBox_freqstep")->currentIndex(), -1);
    EXPECT_DOUBLE_EQ(radio->currentStep(), 0.02);
    EXPECT_FALSE(child<QComboBox>(radio, "comboBox_signalChannel_RX")->isEnabled());
    EXPECT_EQ(child<QComboBox>(radio, "comboBox_signalChannel_RX")->currentIndex(), 0);
    // Until the frequency is read again with the 20 kHz step none is known: Set refuses.
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(
        shownTexts(h.prompts),
        std::vector<QString>{"Please enter parameters!\n"
                             "Frequency was not read from the receiver: enter it to set it."});
    EXPECT_TRUE(calls("Set_Radio").empty());
    h.prompts.shown.clear();
    rx.mode(1, 455.0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(radio, "doubleSpinBox_currentFrq_RX")->value(), 455.0);
    // The call sign answer has not come: Set writes spacing 1 and no call sign.
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Set_Radio_ChannelSpace"),
              std::vector<std::string>{"Set_Radio_ChannelSpace(1)"});
    EXPECT_TRUE(calls("Set_Radio_Callsign").empty());

    Radio_Callsign c{};
    c.on = 1;
    c.interval = 10;
    std::memcpy(c.text, "ABC", 3);
    c.length = 3;
    rx.callsign(c);
    ASSERT_TRUE(h.waitFor([&] { return child<QComboBox>(page, "cbDataChain")->isEnabled(); }));
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(calls("Set_Radio_Callsign").size(), 1u);
}

TEST_F(DataLinkPage, FecIsWrittenOnlyOnceKnown) {
    rx.radioInfo(kProtocols | (1u << 31), (1u << 22) | (1u << 24), 0);
    DataChain* page = open();
    rx.mode(8, 455.0);  // 3AS shows the FEC box
    EXPECT_TRUE(child<QCheckBox>(page->radioPanel(), "checkBox_fec")->isVisible());
    // Not read yet: neither on nor off.
    EXPECT_EQ(child<QCheckBox>(page->radioPanel(), "checkBox_fec")->checkState(),
              Qt::PartiallyChecked);
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(calls("Set_"), (std::vector<std::string>{"Set_Radio_Mdl(8)", "Set_Radio_Frq(455)"}));
    h.script().answer<void(bool&)>("Get_Radio_FEC", [](bool& on) { on = true; });
    rx.fire(0x10u);
    Varnok::setUiScale(0.0);
    ASSERT_TRUE(h.waitFor([&] { return page->radioPanel()->isEnabled(); }));
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(calls("Set_Radio_FEC"), std::vector<std::string>{"Set_Radio_FEC(true)"});
}

TEST_F(DataLinkPage, LeavingTheFrequencySnapsToTheGridAndChannelZeroLockHolds) {
    struct Row {
        double stepKHz;
        double typed;
        double snapped;
    };
    const Row rows[] = {{12.5, 455.0130, 455.0125}, {25, 455.0125, 455.0}, {25, 455.0, 455.0}};
    DataChain* page = nullptr;
    for (const Row& r : rows) {
        rx.radioInfo(kProtocols, 1u << 24, 0, 410, 470, r.stepKHz);
        if (!page) {
            page = open();
        } else {
            action(page, "Get")->trigger();
        }
        rx.mode(1, 455.0);
        QDoubleSpinBox* f =
            child<QDoubleSpinBox>(page->radioPanel(), "doubleSpinBox_currentFrq_RX");
        f->setEnabled(true);
        f->setValue(r.typed);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(f, &out);
        EXPECT_NEAR(f->value(), r.snapped, 1e-9) << r.stepKHz << " " << r.typed;
    }
    // A range under one step has no grid: the value stays.
    rx.radioInfo(kProtocols, 1u << 24, 0, 455, 455.01, 25);
    action(page, "Get")->trigger();
    rx.mode(1, 455.0);
    QDoubleSpinBox* f = child<QDoubleSpinBox>(page->radioPanel(), "doubleSpinBox_currentFrq_RX");
    f->setEnabled(true);
    f->setValue(455.007);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(f, &out);
    EXPECT_NEAR(f->value(), 455.007, 1e-9);

    // Channel 0 of a receiver whose device record locks it keeps the editor off.
    rx.deviceInfo(0, 170);
    rx.radioInfo(kProtocols, 1u << 24, 0);
    action(page, "Get")->trigger();
    rx.mode(1, 455.0);
    QComboBox* channel = child<QComboBox>(page->radioPanel(), "comboBox_signalChannel_RX");
    ASSERT_GT(channel->count(), 1);
    channel->setCurrentIndex(1);
    EXPECT_FALSE(f->isEnabled());
    channel->setCurrentIndex(0);
    EXPECT_FALSE(f->isEnabled());
    rx.deviceInfo(0, 0);
    channel->setCurrentIndex(1);
    channel->setCurrentIndex(0);
    EXPECT_TRUE(f->isEnabled());

    // A value read off the grid stays as read when the editor is left, and an untouched Set
    // sends it as read; only a value the user changed is put on the grid.
    rx.radioInfo(kProtocols, 1u << 24, 0, 410, 470, 12.5);
    action(page, "Get")->trigger();
    rx.mode(1, 455.0130);
    ASSERT_TRUE(f->isEnabled());
    QApplication::sendEvent(f, &out);
    EXPECT_NEAR(f->value(), 455.0130, 1e-9);
    h.clearCalls();
    h.prompts.shown.clear();
    action(page, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Set_Radio_Frq"), std::vector<std::string>{"Set_Radio_Frq(455.013)"});
}

TEST_F(DataLinkPage, SpacingNeverAnsweredIsMissing) {
    rx.radioInfo(kProtocols, kSpacingAndCallsign, 0);
    DataChain* page = open();
    rx.mode(1, 455.0);
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{
                  "Please enter parameters!\n"
                  "Frequency was not read from the receiver: enter it to set it.\nSpacing was not "
                  "read from the receiver: choose one to write it."});
    EXPECT_TRUE(calls("Set_").empty());
}

TEST_F(DataLinkPage, FrequencyOnlyRadioCompletesAtOnceAndSendsModeAndFrequency) {
    rx.radioInfo(kProtocols, (1u << 24) | (1u << 25), 0);
    DataChain* page = open();
    h.clearCalls();
    rx.mode(6, 455.0);
    DataChain_Radio* radio = page->radioPanel();
    EXPECT_FALSE(child<QComboBox>(radio, "comboBox_sendPower")->isVisible());
    EXPECT_FALSE(child<QComboBox>(radio, "comboBox_sensitivity")->isVisible());
    EXPECT_FALSE(child<QComboBox>(radio, "comboBox_freqstep")->isVisible());
    EXPECT_FALSE(child<QPushButton>(radio, "pushButton_callsign")->isVisible());
    EXPECT_TRUE(calls("Send_Radio").empty());
    EXPECT_TRUE(child<QComboBox>(page, "cbDataChain")->isEnabled());
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(radio, "doubleSpinBox_currentFrq_RX")->value(), 455.0);
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(calls("Set_"), (std::vector<std::string>{"Set_Radio_Mdl(6)", "Set_Radio_Frq(455)"}));
}

// The protocol goes out only as the mode answer reported it or as the user chose it: a radio
// picked by hand with no mode read, or on a receiver in network mode, has none, and Set
// refuses rather than write one.
TEST_F(DataLinkPage, RadioProtocolIsWrittenOnlyAsReadOrChosen) {
    rx.radioInfo(kProtocols, 1u << 24, 0);
    DataChain* page = open();
    QComboBox* choice = child<QComboBox>(page, "cbDataChain");
    choice->setCurrentIndex(1);
    DataChain_Radio* radio = page->radioPanel();
    ASSERT_EQ(page->shownPanel(), radio);
    EXPECT_EQ(child<QComboBox>(radio, "comboBox_protocol_radio")->currentIndex(), -1);
    child<QDoubleSpinBox>(radio, "doubleSpinBox_currentFrq_RX")->setValue(455.0);
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(
        shownTexts(h.prompts),
        std::vector<QString>{"Please enter parameters!\n"
                             "Protocol was not read from the receiver: choose one to write it."});
    EXPECT_TRUE(calls("Set_").empty());

    h.prompts.shown.clear();
    action(page, "Get")->trigger();
    rx.mode(0, 455.0);
    ASSERT_EQ(page->shownPanel(), page->netPanel());
    choice->setCurrentIndex(1);
    QComboBox* protocol = child<QComboBox>(radio, "comboBox_protocol_radio");
    EXPECT_EQ(protocol->currentIndex(), -1);
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(
        shownTexts(h.prompts),
        std::vector<QString>{"Please enter parameters!\n"
                             "Protocol was not read from the receiver: choose one to write it."});
    EXPECT_TRUE(calls("Set_").empty());

    h.prompts.shown.clear();
    protocol->setCurrentIndex(protocol->findText("ZOR"));
    emit protocol->activated(protocol->currentIndex());
    action(page, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Set_"), (std::vector<std::string>{"Set_Radio_Mdl(1)", "Set_Radio_Frq(455)"}));
}

// A radio that takes an air baud but never reports it: no rate is shown as if read (the
// store's rate for the spacing is not the radio's), and the Set names it, with every other
// row that stops it, in one message; a rate the user picks goes out.
TEST_F(DataLinkPage, AirBaudTheRadioDoesNotReportIsNotShownAndIsNamed) {
    rx.radioInfo(kProtocols, (1u << 16) | (1u << 17) | (1u << 24) | (1u << 27), 0xF);
    rx.deviceInfo(2);  // 4800, 9600, 19200
    DataChain* page = open();
    rx.mode(1, 455.0);
    DataChain_Radio* radio = page->radioPanel();
    ASSERT_EQ(page->shownPanel(), radio);
    rx.spacing(0);
    rx.mode(1, 455.0);
    QComboBox* baud = child<QComboBox>(radio, "comboBox_baudrate");
    EXPECT_TRUE(baud->isEnabled());
    EXPECT_EQ(baud->currentIndex(), -1);
    // Said at open, not only when Set refuses.
    auto* line = radio->findChild<QLabel*>(QStringLiteral("notReadLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisibleTo(radio));
    EXPECT_TRUE(line->text().contains(
        "OTA Baud is not reported by the receiver: no Get can read it; choose one to write it."))
        << line->text().toStdString();
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{
                  "Please enter parameters!\n"
                  "Power was not read from the receiver: choose one to write it.\n"
                  "OTA Baud is not reported by the receiver: no Get can read it; choose one to "
                  "write it."});
    EXPECT_TRUE(calls("Set_").empty());

    h.prompts.shown.clear();
    rx.power(3);
    ASSERT_TRUE(h.waitFor([&] { return child<QComboBox>(page, "cbDataChain")->isEnabled(); }));
    baud->setCurrentIndex(baud->findData(0));
    emit baud->activated(baud->currentIndex());
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Set_Radio_Baudrate"), std::vector<std::string>{"Set_Radio_Baudrate(0)"});
    EXPECT_EQ(calls("Set_Radio_Power"), std::vector<std::string>{"Set_Radio_Power(3)"});
}

TEST_F(DataLinkPage, RadioChecks) {
    rx.radioInfo(kProtocols, 1u << 24, 0);
    DataChain* page = open();
    DataChain_Radio* radio = page->radioPanel();
    // Not read yet.
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{"Please enter parameters!\nWork Mode was not read from the "
                                   "receiver: press Get to read it, or choose one to set it."});
    EXPECT_TRUE(calls("Set_").empty());
    h.prompts.shown.clear();
    rx.mode(99, 455.0);  // no item for it: shown as read
    EXPECT_EQ(child<QComboBox>(radio, "comboBox_protocol_radio")->currentText(), "Code 99");
    radio->selectProtocol(1);
    QDoubleSpinBox* f = child<QDoubleSpinBox>(radio, "doubleSpinBox_currentFrq_RX");
    f->setRange(0, 1000);  // as if the range were wider than the radio's
    f->setValue(400);
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Radio frq is out of 410 - 470!"});
    EXPECT_EQ(h.prompts.shown.at(0).title, "Error");
    EXPECT_TRUE(calls("Set_").empty());
}

// A protocol no item carries goes back as read on an untouched Set; one picked goes as its own.
TEST_F(DataLinkPage, AProtocolNoItemCarriesGoesBackAsRead) {
    rx.radioInfo(kProtocols, 1u << 24, 0);
    DataChain* page = open();
    rx.mode(99, 455.0);
    QComboBox* box = child<QComboBox>(page->radioPanel(), "comboBox_protocol_radio");
    EXPECT_EQ(box->currentText(), "Code 99");
    EXPECT_TRUE(Varnok::showsReadItem(box));
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Set_"), (std::vector<std::string>{"Set_Radio_Mdl(99)", "Set_Radio_Frq(455)"}));
    Varnok::setUiScale(0.0);
    ASSERT_TRUE(h.waitFor([&] { return page->radioPanel()->isEnabled(); })) << "the Set's end";
    const int picked = box->findData(1);
    ASSERT_GE(picked, 0);
    box->setCurrentIndex(picked);
    emit box->activated(picked);
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Set_"), (std::vector<std::string>{"Set_Radio_Mdl(1)", "Set_Radio_Frq(455)"}));
}

// A radio that never said its type has no protocol list from its mask: a mode the protocol
// table names is shown by its name, not marked; only a mode the table lacks is a code.
TEST_F(DataLinkPage, AProtocolTheTableNamesIsShownByItsNameWhileTheRadioTypeIsUnknown) {
    DataChain* page = open();
    QComboBox* box = child<QComboBox>(page->radioPanel(), "comboBox_protocol_radio");
    struct Row {
        int mode;
        QString text;
        bool readItem;
    };
    const Row rows[] = {{1, "ZOR", false}, {10, "Trimmark3", false}, {99, "Code 99", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        action(page, "Get")->trigger();
        rx.mode(r.mode, 463.0);
        ASSERT_EQ(page->shownPanel(), page->radioPanel());
        EXPECT_EQ(box->currentText(), r.text);
        EXPECT_EQ(box->currentData().toInt(), r.mode);
        EXPECT_EQ(Varnok::showsReadItem(box), r.readItem);
    }
}

// The time runs out with the air baud unanswered: what came is shown, the channel list
// included, one line names the baud (with the store's usual rate as a hint, none chosen), and
// the untouched Set names only the baud.
TEST_F(DataLinkPage, APartAnsweredQueryShowsWhatCameAndNamesWhatDidNot) {
    Varnok::DeviceManager& dm = *Varnok::DeviceManager::instance();
    Varnok::DeviceManagerTestAccess::setRadioChannelV2(dm, true);
    rx.radioInfo(kProtocols, (1u << 17) | (1u << 21) | (1u << 24) | (1u << 27), 0xF);
    rx.deviceInfo(2);  // 4800, 9600, 19200
    DataChain* page = open();
    rx.mode(5, 463.0);
    DataChain_Radio* radio = page->radioPanel();
    ASSERT_EQ(page->shownPanel(), radio);
    ASSERT_TRUE(page->isQuerying());
    rx.power(4);
    Varnok::DeviceManagerTestAccess::cache(dm).channelFreqs = {0.0, 36800.0, 36880.0};
    dm.announce(71);
    ShellHarness::deliver();
    ASSERT_TRUE(page->isQuerying()) << "the baud was still asked for";
    h.prompts.shown.clear();
    fireOwnTimers(page);
    h.deliver();
    EXPECT_FALSE(page->isQuerying());
    EXPECT_TRUE(h.prompts.shown.empty()) << "answers came: no box, the line says it";
    auto* channel = child<QComboBox>(radio, "comboBox_signalChannel_RX");
    ASSERT_EQ(channel->count(), 3);
    EXPECT_EQ(channel->itemText(1), "1");
    EXPECT_EQ(channel->currentIndex(), 0);
    EXPECT_EQ(child<QDoubleSpinBox>(radio, "doubleSpinBox_currentFrq_RX")->value(), 463.0);
    auto* line = radio->findChild<QLabel*>(QStringLiteral("notReadLine"));
    ASSERT_NE(line, nullptr) << "no line names what did not come";
    EXPECT_TRUE(line->isVisibleTo(radio));
    EXPECT_EQ(
        line->text(),
        "Not read from the receiver: OTA Baud. Press Get to ask again, or set them here before "
        "Set. The usual OTA Baud for this "
        "spacing and protocol is 4800.");
    EXPECT_EQ(child<QComboBox>(radio, "comboBox_baudrate")->currentIndex(), -1);
    EXPECT_TRUE(radio->isEnabled());
    h.clearCalls();
    action(page, "Set")->trigger();
    EXPECT_EQ(
        shownTexts(h.prompts),
        std::vector<QString>{"Please enter parameters!\n"
                             "OTA Baud was not read from the receiver: choose one to write it."});
    EXPECT_TRUE(calls("Set_").empty());

    // Read again with every answer in: the line goes.
    action(page, "Get")->trigger();
    rx.mode(5, 463.0);
    rx.power(4);
    dm.announce(71);
    h.script().answer<Radio_Baudrate()>("Get_Radio_Baudrate",
                                        [] { return static_cast<Radio_Baudrate>(1); });
    rx.fire(0x8000u);
    ASSERT_TRUE(h.waitFor([&] { return !page->isQuerying(); }));
    EXPECT_FALSE(line->isVisibleTo(radio));
    EXPECT_EQ(child<QComboBox>(radio, "comboBox_baudrate")->currentText(), "4800");
}

// The panel takes the values the hub sends on its value signals, not what the store holds:
// here the store holds other values than the ones sent.
TEST_F(DataLinkPage, RadioPanelShowsTheValuesTheHubSends) {
    rx.radioInfo(kProtocols, (1u << 16) | (1u << 22) | (1u << 24), 0, 403.0, 473.0, 12.5, 8);
    Varnok::DeviceObserver* hub = Varnok::DeviceObserver::instance();
    Varnok::DeviceCache& cache =
        Varnok::DeviceManagerTestAccess::cache(*Varnok::DeviceManager::instance());
    DataChain* page = open();
    cache.transmitMode = -1;
    cache.radioFrequency = 0;
    emit hub->radioFreq();
    emit hub->radioFreqValue(463.0);
    emit hub->radioProtocol();
    emit hub->radioProtocolValue(1);
    h.deliver();
    DataChain_Radio* radio = page->radioPanel();
    ASSERT_EQ(page->shownPanel(), radio);
    EXPECT_EQ(child<QComboBox>(radio, "comboBox_protocol_radio")->currentText(), "ZOR");
    ASSERT_TRUE(page->isQuerying());
    // 20 kHz sent, 12.5 kHz held: the channel stays on 0, its step 0.02 MHz.
    cache.channelSpace = 0;
    emit hub->radioFreqStep();
    emit hub->radioFreqStepValue(1);
    h.deliver();
    emit hub->radioFreq();
    emit hub->radioFreqValue(463.02);
    emit hub->radioFEC();
    emit hub->radioFECValue(true);
    h.deliver();
    ASSERT_TRUE(h.waitFor([&] { return !page->isQuerying(); }));
    auto* f = child<QDoubleSpinBox>(radio, "doubleSpinBox_currentFrq_RX");
    EXPECT_EQ(f->value(), 463.02);
    EXPECT_DOUBLE_EQ(f->singleStep(), 0.02);
    EXPECT_FALSE(child<QComboBox>(radio, "comboBox_signalChannel_RX")->isEnabled());
    EXPECT_EQ(child<QCheckBox>(radio, "checkBox_fec")->checkState(), Qt::Checked);
}

TEST_F(DataLinkPage, CallSignThroughTheFrame) {
    rx.radioInfo(kProtocols, (1u << 23) | (1u << 24), 0);
    DataChain* page = open();
    rx.mode(1, 455.0);
    Radio_Callsign c{};
    c.on = 1;
    c.interval = 10;
    std::memcpy(c.text, "ABC", 3);
    c.length = 3;
    rx.callsign(c);
    page->radioPanel()->callsignButton()->click();
    h.deliver();
    auto* cs = qobject_cast<Callsign*>(h.frame()->currentPage());
    ASSERT_NE(cs, nullptr);
    QLineEdit* message = cs->findChild<QLineEdit*>("lineEdit_callsign_message");
    EXPECT_EQ(message->text(), "ABC");
    EXPECT_EQ(cs->findChild<QLineEdit*>("lineEdit_callsign_interval")->text(), "10");
    EXPECT_EQ(cs->findChild<QComboBox*>("comboBox_callsign_state")->currentText(), "On");
    message->setText("XYZ12");
    h.clearCalls();
    action(cs, "Ok")->trigger();
    h.deliver();
    ASSERT_EQ(h.frame()->currentPage(), page);
    EXPECT_TRUE(calls("Send_Radio_Frq").empty());  // no query on the way back
    EXPECT_EQ(page->radioPanel()->callsign().length, 5);
    Varnok::setUiScale(0.0);  // the set's pause ends at once
    action(page, "Set")->trigger();
    ASSERT_EQ(calls("Set_Radio_Callsign").size(), 1u);
    ASSERT_TRUE(h.waitFor([&] { return page->radioPanel()->isEnabled(); }));
    EXPECT_FALSE(overrideCursorSet());
    Varnok::setUiScale(1.0);

    // Into the call sign page again, then Back: the old Ok is not handed on.
    page->radioPanel()->callsignButton()->click();
    h.deliver();
    h.clearCalls();
    h.frame()->close();
    h.deliver();
    ASSERT_EQ(h.frame()->currentPage(), page);
    EXPECT_EQ(calls("Send_Radio_Frq").size(), 1u);
    EXPECT_FALSE(page->radioPanel()->callsignValid());
}

TEST_F(DataLinkPage, SixteenCharacterMessageStopsAtTheField) {
    rx.radioInfo(kProtocols, (1u << 23) | (1u << 24), 0);
    DataChain* page = open();
    rx.mode(1, 455.0);
    Varnok::ValueHash hash{{"CSState", true},
                           {"CSInterval", 5},
                           {"CSMessage", QString(16, 'Q')},
                           {"CSLength", 16},
                           {"InSetting", true}};
    page->setParams(hash, nullptr);
    EXPECT_EQ(page->radioPanel()->callsign().length, 14);
    EXPECT_EQ(page->radioPanel()->callsign().interval, 5);
}

TEST(CallsignPage, FillsFromTheHashAndHandsBackOnOk) {
    ShellHarness h;
    Callsign page;
    page.setParams({{"CSState", 1}, {"CSInterval", 0}, {"CSMessage", "ABCDEF"}, {"CSLength", 3}},
                   nullptr);
    auto* message = page.findChild<QLineEdit*>("lineEdit_callsign_message");
    EXPECT_EQ(message->text(), "ABC");
    EXPECT_EQ(page.findChild<QComboBox*>("comboBox_callsign_state")->currentText(), "On");
    EXPECT_EQ(page.findChild<QLineEdit*>("lineEdit_callsign_interval")->text(), "0");
    // Typing: the validator refuses what the record cannot hold.
    const QValidator* v = message->validator();
    int pos = 0;
    QString text = QString::fromUtf8("Жук");
    EXPECT_NE(v->validate(text, pos), QValidator::Acceptable);
    text = QString::fromUtf8("Müller");
    EXPECT_EQ(v->validate(text, pos), QValidator::Acceptable);
    page.findChild<QLineEdit*>("lineEdit_callsign_interval")->setText("05");
    bool finished = false;
    QObject::connect(&page, &Callsign::finished, [&] { finished = true; });
    page.onBack();
    EXPECT_TRUE(finished);
    EXPECT_EQ(page.values().value("CSInterval").toInt(), 5);
    EXPECT_EQ(page.values().value("CSMessage").toString(), "ABC");
    EXPECT_EQ(page.values().value("CSLength").toInt(), 3);
    EXPECT_TRUE(page.values().value("InSetting").toBool());
    page.setParams({}, nullptr);
    EXPECT_TRUE(page.values().isEmpty());
}

// A call sign the receiver sent longer than its field comes in cut: shown as read and marked
// with a note, and Ok hands back only a message the user typed over it.
TEST(CallsignPage, CutCallSignIsMarkedAndOnlyATypedOneGoesBack) {
    ShellHarness h;
    Callsign page;
    auto* message = page.findChild<QLineEdit*>("lineEdit_callsign_message");
    auto* note = page.findChild<QLabel*>("label_callsign_cut");
    ASSERT_NE(note, nullptr);
    auto isRed = [](QWidget* w) { return w->palette().color(QPalette::Base) == Qt::red; };
    bool finished = false;
    QObject::connect(&page, &Callsign::finished, [&] { finished = true; });
    struct Case {
        bool cut;
        QString typed;  // empty: Ok on the text as shown
        bool handedBack;
    };
    const Case cases[] = {
        {true, "", false},
        {true, "BX7ABC", true},
        {false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.cut ? " cut" : " whole"));
        finished = false;
        h.prompts.shown.clear();
        page.setParams({{"CSState", 1},
                        {"CSInterval", 5},
                        {"CSMessage", "ABCDEFGHIJKLMN"},
                        {"CSLength", 14},
                        {"CSCut", c.cut}},
                       nullptr);
        EXPECT_EQ(message->text(), "ABCDEFGHIJKLMN");
        EXPECT_EQ(isRed(message), c.cut);
        EXPECT_EQ(!note->isHidden(), c.cut);
        if (c.cut) {
            EXPECT_EQ(note->text(), "The receiver's call sign is longer than 14 characters.");
        }
        if (!c.typed.isEmpty()) {
            // As the user types it: a text set by the program is no edit.
            message->setText(c.typed);
            emit message->textEdited(c.typed);
        }
        page.onBack();
        EXPECT_EQ(finished, c.handedBack);
        if (c.handedBack) {
            EXPECT_TRUE(h.prompts.shown.empty());
            EXPECT_EQ(page.values().value("CSMessage").toString(),
                      c.typed.isEmpty() ? "ABCDEFGHIJKLMN" : c.typed);
        } else {
            EXPECT_EQ(shownTexts(h.prompts),
                      std::vector<QString>{"Call sign message holds at most 14 characters!"});
            EXPECT_TRUE(page.values().isEmpty());
            EXPECT_TRUE(isRed(message));
        }
    }
}

}  // namespace
