// The new-protocol data link page with its UHF radio and network panels, offscreen on the
// harness; the receiver's answers come through the fake session from another thread.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "datalink_test_support.h"
#include "datalink_widget.h"
#include "net_server_config.h"
#include "new_datalink_support.h"
#include "radio_widget.h"
#include "ui_datalink_widget.h"
#include "ui_radio_widget.h"
#include "ui_wireless_widget.h"
#include "wireless_widget.h"

using namespace varnok_test;
using Varnok::DataLinkWidget;
using Varnok::RadioWidget;
using Varnok::WirelessWidget;

namespace {

class NewDataLink : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            Varnok::registerPages();
            return true;
        }();
        (void)registered;
        emptyServerStore();
        h.makeFrame();
        h.connectAs(1);
        // Real lengths: the tests fire the panels' timers themselves.
        Varnok::setUiScale(1.0);
    }
    void TearDown() override {
        Varnok::setUiScale(0.0);
        resetRadio();
        while (QApplication::overrideCursor()) {
            QApplication::restoreOverrideCursor();
        }
    }

    DataLinkWidget* open() {
        h.frame()->onCommand("DataLink");
        h.deliver();
        auto* page = qobject_cast<DataLinkWidget*>(h.frame()->page("DataLink"));
        EXPECT_NE(page, nullptr);
        return page;
    }
    QAction* action(Varnok::Widget* page, const char* text) { return actionNamed(page, text); }
    std::vector<std::string> calls(const std::string& prefix) const {
        return h.callsStartingWith(prefix);
    }
    // Ends whatever query a panel runs, as its time-out would.
    void settle(DataLinkWidget* page) {
        fireOwnTimers(page->radioPanel());
        if (page->netPanel()->isQuerying()) {
            fireTimer(page->netPanel(), queryTimerOf(page->netPanel()));
        }
        h.deliver();
    }
    // Mode 1 with the radio's main answers, the query ended.
    RadioWidget* openRadio(int module, float mhz = 455.0f) {
        EXPECT_TRUE(loadRadio(h, module));
        page_ = open();
        rx.mode(1);
        EXPECT_EQ(page_->shownPanel(), page_->radioPanel());
        rx.powerStatus(2);
        rx.protocol(1);
        rx.frequency(mhz);
        rx.power(10);
        rx.stepper(125);
        settle(page_);
        return page_->radioPanel();
    }
    // The user picks the first item of every choosable list the radio left without one.
    static void pickAll(RadioWidget* r) {
        for (QComboBox* box : {r->form()->cbProtocol, r->form()->cbSpacing, r->form()->cbBaud,
                               r->form()->cbPower, r->form()->cbSen}) {
            if (box->currentIndex() < 0 && box->count() > 0 && box->isEnabled()) {
                choose(box, 0);
            }
        }
    }
    static void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static std::vector<std::string> items(const QComboBox* box) {
        std::vector<std::string> out;
        for (int i = 0; i < box->count(); ++i) {
            out.push_back(box->itemText(i).toStdString());
        }
        return out;
    }

    ShellHarness h;
    NewReceiver rx{h};
    DataLinkWidget* page_ = nullptr;
};

// First: in a fresh process no radio type has been loaded yet.
TEST_F(NewDataLink, RadioWithoutAKnownTypeWarnsAndAsksNothing) {
    ASSERT_FALSE(RadioConfig::instance().loaded());
    DataLinkWidget* page = open();
    h.clearCalls();
    rx.mode(1);
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Failed to get radio type!"});
    EXPECT_TRUE(calls("Send_Radio_").empty());
    EXPECT_FALSE(page->radioPanel()->anyTimerRunning());
}

TEST_F(NewDataLink, ModeAnswersChooseThePanelOrWarn) {
    ASSERT_TRUE(loadRadio(h, 5));
    DataLinkWidget* page = open();
    EXPECT_EQ(calls("Send_DataLink_Mode"), std::vector<std::string>{"Send_DataLink_Mode(null)"});
    rx.mode(7);  // neither panel
    EXPECT_EQ(page->shownPanel(), nullptr);
    struct Row {
        int mode;
        Varnok::Widget* panel;
        const char* warning;
    };
    const Row rows[] = {
        {1, page->radioPanel(), nullptr},
        {3, page->netPanel(), nullptr},
        {3, page->netPanel(), nullptr},  // the same answer again re-activates the panel
        // A link the page does not edit hides the panel of the earlier answer.
        {2, nullptr, "Current datalink type is GSM."},
        {3, page->netPanel(), nullptr},
        {4, nullptr, "Current datalink type is External Radio or PDA Network."},
        {3, page->netPanel(), nullptr},
        {7, nullptr, nullptr},
        {1, page->radioPanel(), nullptr},
    };
    for (const Row& r : rows) {
        h.prompts.shown.clear();
        h.clearCalls();
        ASSERT_TRUE(action(page, "Get")->isEnabled()) << r.mode;
        action(page, "Get")->trigger();
        EXPECT_EQ(page->form()->cbWorkMode->currentIndex(), -1);
        rx.mode(r.mode);
        EXPECT_EQ(page->shownPanel(), r.panel) << r.mode;
        if (r.warning) {
            EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{r.warning}) << r.mode;
            EXPECT_EQ(page->form()->cbWorkMode->currentIndex(), -1);
        } else if (r.mode == 3) {
            EXPECT_EQ(page->form()->cbWorkMode->currentData().toInt(), 3);
            EXPECT_EQ(calls("Send_NetLink_Server_Type").size(), 1u);
            EXPECT_FALSE(page->radioPanel()->anyTimerRunning());
        } else if (r.mode == 1) {
            EXPECT_EQ(page->form()->cbWorkMode->currentData().toInt(), 1);
            EXPECT_EQ(calls("Send_Radio_Protocol").size(), 1u);
            EXPECT_FALSE(page->netPanel()->anyTimerRunning());
        }
        settle(page);
        EXPECT_FALSE(overrideCursorSet()) << r.mode;
    }
}

TEST_F(NewDataLink, NoModeAnswerWarnsThenSetWithoutAModeIsRefused) {
    DataLinkWidget* page = open();
    EXPECT_FALSE(action(page, "Set")->isEnabled());
    Varnok::setUiScale(0.0);
    action(page, "Get")->trigger();
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }));
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Failed to get data link type!"});
    EXPECT_FALSE(overrideCursorSet());
    EXPECT_EQ(page->shownPanel(), nullptr);
    EXPECT_TRUE(action(page, "Get")->isEnabled());
    h.prompts.shown.clear();
    h.clearCalls();
    ASSERT_TRUE(action(page, "Set")->isEnabled());
    action(page, "Set")->trigger();
    // Never read: not "nothing is chosen", and the Get that reads it is named.
    ASSERT_EQ(shownTexts(h.prompts),
              std::vector<QString>{"Please enter parameters.\nWork Mode was not read from the "
                                   "receiver: press Get to read it, or choose one to set it."});
    EXPECT_EQ(h.prompts.shown[0].title, "Error");
    EXPECT_TRUE(calls("Send_").empty());
}

TEST_F(NewDataLink, LeavingDuringTheModeQueryLeavesNoWarning) {
    DataLinkWidget* page = open();
    EXPECT_TRUE(page->querying());
    h.frame()->close();
    h.deliver();
    EXPECT_FALSE(page->querying());
    EXPECT_FALSE(overrideCursorSet());
    rx.mode(3);  // a late answer reaches nothing
    EXPECT_EQ(page->shownPanel(), nullptr);
    EXPECT_TRUE(h.prompts.shown.empty());
}

TEST_F(NewDataLink, RadioValuesFollowTheSupportLevels) {
    struct Row {
        int module;
        bool type, spacing, baud, power, sensitivity, callSign;
        std::vector<std::string> protocols, spacings, powers;
        bool spacingEnabled, protocolEnabled;
    };
    const Row rows[] = {
        {5,
         true,
         true,
         true,
         true,
         true,
         true,
         {"ZOR", "TT450s", "3AS"},
         {"12.5 KHz", "25 KHz"},
         {"1 w", "2 w"},
         true,
         true},
        // Lists the file lacks leave their rows shown but empty and disabled.
        {1, false, true, true, true, false, false, {}, {}, {}, false, false},
        {3,
         false,
         true,
         true,
         true,
         false,
         false,
         {"ZOR", "Transparent"},
         {"12.5 KHz"},
         {},
         false,
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.module);
        h.prompts.shown.clear();
        RadioWidget* radio = openRadio(r.module);
        auto* f = radio->form();
        EXPECT_TRUE(h.prompts.shown.empty());
        EXPECT_EQ(!f->cbType->isHidden(), r.type);
        EXPECT_EQ(!f->cbSpacing->isHidden(), r.spacing);
        EXPECT_EQ(!f->lblKHz->isHidden(), r.spacing);
        EXPECT_EQ(!f->cbBaud->isHidden(), r.baud);
        EXPECT_EQ(!f->cbPower->isHidden(), r.power);
        EXPECT_EQ(!f->cbSen->isHidden(), r.sensitivity);
        EXPECT_EQ(!f->pbCallSign->isHidden(), r.callSign);
        EXPECT_TRUE(f->cbFEC->isHidden());  // protocol ZOR: no FEC
        EXPECT_EQ(items(f->cbProtocol), r.protocols);
        if (r.spacing) {
            EXPECT_EQ(items(f->cbSpacing), r.spacings);
            EXPECT_EQ(f->cbSpacing->isEnabled(), r.spacingEnabled);
        }
        if (r.power) {
            EXPECT_EQ(items(f->cbPower), r.powers);
            EXPECT_EQ(f->cbPower->currentText(), r.powers.empty() ? "" : "1 w");
            EXPECT_EQ(f->cbPower->isEnabled(), !r.powers.empty());
        }
        EXPECT_EQ(f->cbProtocol->isEnabled(), r.protocolEnabled);
        if (!r.protocols.empty()) {
            EXPECT_EQ(f->cbProtocol->currentText(), "ZOR");
        }
        EXPECT_EQ(f->leRange->text(), r.module == 5 ? "410--470 MHz" : "450--470 MHz");
        EXPECT_NEAR(f->sbFreq->value(), 455.0, 1e-4);
        EXPECT_FALSE(f->lblStatus->isHidden());
        EXPECT_EQ(f->lblStatus->text(), "Power Status: ON");
        EXPECT_TRUE(f->cbPowerOn->isChecked());
        EXPECT_TRUE(f->groupBox->isEnabled());
        EXPECT_TRUE(action(page_, "Set")->isEnabled());
        if (r.type) {
            EXPECT_EQ(items(f->cbType), (std::vector<std::string>{
                                            "450 -- 470 MHz", "430 -- 450 MHz", "410 -- 430 MHz"}));
            EXPECT_EQ(f->cbType->currentData().toInt(), 1);
        }
        // 3AS shows and checks FEC where the radio has it.
        if (r.module == 5) {
            f->cbProtocol->setCurrentIndex(2);
            EXPECT_FALSE(f->cbFEC->isHidden());
            EXPECT_TRUE(f->cbFEC->isChecked());
            f->cbProtocol->setCurrentIndex(0);
            EXPECT_TRUE(f->cbFEC->isHidden());
            EXPECT_FALSE(f->cbFEC->isChecked());
        }
        h.frame()->close();
        h.deliver();
    }
}

TEST_F(NewDataLink, ApplyOnABareRadioSendsModePowerOnAndFrequencyOnly) {
    EXPECT_TRUE(loadRadio(h, 1));
    page_ = open();
    rx.mode(1);
    rx.powerStatus(2);
    rx.protocol(1);
    rx.frequency(455.0f);
    rx.autoPower(1);
    settle(page_);
    RadioWidget* radio = page_->radioPanel();
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(h.calls(),
              (std::vector<std::string>{"Send_DataLink_Mode(&1)", "Send_Radio_Auto_Power_On(&1)",
                                        "Send_Radio_Frequency(&455)"}));
    // Busy until the set's time ends.
    EXPECT_FALSE(action(page_, "Set")->isEnabled());
    ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));
    EXPECT_TRUE(action(page_, "Set")->isEnabled());
    EXPECT_FALSE(overrideCursorSet());
}

// A full queue refuses a request whole: the Set (up to ten commands) and the power switch
// (two) put nothing on the wire, the page says so once and is free again at once.
TEST_F(NewDataLink, AFullQueueTakesNothingOfASetAndSaysSoOnce) {
    RadioWidget* radio = openRadio(5);
    pickAll(radio);
    auto* box = radio->form()->cbPowerOn;
    ASSERT_TRUE(box->isChecked());
    h.script().answer<bool()>("Send_Batch", [] { return false; });
    h.clearCalls();
    h.prompts.shown.clear();
    const std::vector<QString> busyOnce{"The receiver is busy, try again."};

    action(page_, "Set")->trigger();
    h.deliver();
    EXPECT_TRUE(calls("Send_").empty());
    EXPECT_EQ(shownTexts(h.prompts), busyOnce);
    EXPECT_FALSE(radio->setting());
    EXPECT_EQ(radio->runningOperations(), 0);
    EXPECT_TRUE(action(page_, "Set")->isEnabled());
    EXPECT_FALSE(overrideCursorSet());

    h.prompts.shown.clear();
    box->click();
    h.deliver();
    EXPECT_TRUE(calls("Send_").empty());
    EXPECT_EQ(shownTexts(h.prompts), busyOnce);
    EXPECT_TRUE(box->isChecked());  // nothing was sent: the box shows the radio's state
    EXPECT_FALSE(radio->anyTimerRunning());
    EXPECT_EQ(radio->runningOperations(), 0);
    EXPECT_TRUE(action(page_, "Set")->isEnabled());

    // Room again: the same Set goes out whole.
    h.script().answer<bool()>("Send_Batch", [] { return true; });
    h.prompts.shown.clear();
    action(page_, "Set")->trigger();
    h.deliver();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Send_Radio_Frequency").size(), 1u);
    EXPECT_EQ(calls("Send_DataLink_Mode").size(), 1u);
    EXPECT_TRUE(radio->setting());
}

TEST_F(NewDataLink, ApplyRefusesMissingChoicesAndAZeroFrequency) {
    RadioWidget* radio = openRadio(5);
    auto* f = radio->form();
    // The sensitivity never answered: named, and nothing goes out until the user picks one.
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{"Please enter parameters.\nSensitivity was not read from the "
                                   "receiver: choose one to write it."});
    EXPECT_EQ(h.prompts.shown[0].title, "Error");
    EXPECT_EQ(f->cbSen->palette().color(QPalette::Base), Qt::red);
    EXPECT_TRUE(calls("Send_").empty());
    EXPECT_FALSE(radio->setting());

    // Module 5 locks the air baud: without a reported rate none is chosen, and none is sent
    // (never a rate of 0).
    h.prompts.shown.clear();
    choose(f->cbPower, 1);
    choose(f->cbSen, 0);
    EXPECT_FALSE(f->cbBaud->isEnabled());
    EXPECT_EQ(f->cbBaud->currentIndex(), -1);
    action(page_, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_TRUE(calls("Send_Radio_Air_Baud").empty());
    EXPECT_EQ(calls("Send_Radio_Power"), std::vector<std::string>{"Send_Radio_Power(&20)"});
    EXPECT_EQ(calls("Send_Radio_Stepper"), std::vector<std::string>{"Send_Radio_Stepper(&125)"});
    ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));

    // No frequency on channel 0 (none answered this read): the Part's own refusal.
    h.prompts.shown.clear();
    action(page_, "Get")->trigger();
    rx.mode(1);
    rx.powerStatus(2);
    rx.protocol(1);
    rx.stepper(125);
    settle(page_);
    choose(f->cbSen, 0);
    choose(f->cbPower, 0);
    EXPECT_EQ(f->sbFreq->value(), 0.0);
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{"Please enter parameters.\nFrequency was not read from the "
                                   "receiver: enter it to set it."});
    EXPECT_TRUE(calls("Send_Radio_").empty());
}

// The sensitivity goes back as the receiver's own code: one of the three items, or a code no
// item names, shown by its code and written back unchanged, never as "High".
TEST_F(NewDataLink, SensitivityGoesBackAsTheReceiversCode) {
    RadioWidget* radio = openRadio(5);
    auto* f = radio->form();
    const struct {
        unsigned char code;
        const char* shown;
    } cases[] = {{1, "Low"}, {2, "Medium"}, {3, "High"}, {0, "Code 0"}, {5, "Code 5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        action(page_, "Get")->trigger();
        rx.mode(1);
        rx.powerStatus(2);
        rx.protocol(1);
        rx.frequency(455.0f);
        rx.power(10);
        rx.stepper(125);
        rx.sensitivity(c.code);
        settle(page_);
        EXPECT_EQ(f->cbSen->currentText().toStdString(), c.shown);
        EXPECT_EQ(f->cbSen->count(), std::string(c.shown).rfind("Code", 0) == 0 ? 4 : 3);
        h.prompts.shown.clear();
        h.clearCalls();
        action(page_, "Set")->trigger();
        EXPECT_TRUE(h.prompts.shown.empty());
        EXPECT_EQ(
            calls("Send_Radio_Sensitivity"),
            std::vector<std::string>{"Send_Radio_Sensitivity(&" + std::to_string(c.code) + ")"});
        ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));
    }
    // The user's choice goes out as its code.
    choose(f->cbSen, f->cbSen->findText("High"));
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_EQ(calls("Send_Radio_Sensitivity"),
              std::vector<std::string>{"Send_Radio_Sensitivity(&3)"});
}

// While the radio's query is out its answers land before the module's lists are built: no
// editor is red for a value the query is still filling (a protocol, spacing or power the empty
// box cannot show yet). At the end the values show, none red.
TEST_F(NewDataLink, NoEditorIsRedWhileTheRadioQueryIsOut) {
    ASSERT_TRUE(loadRadio(h, 5));
    page_ = open();
    rx.mode(1);
    rx.powerStatus(2);
    rx.protocol(1);
    rx.frequency(455.0f);
    rx.power(10);
    rx.stepper(125);
    rx.sensitivity(1);
    h.deliver();
    RadioWidget* radio = page_->radioPanel();
    ASSERT_TRUE(radio->isQuerying());
    const auto red = [radio] {
        std::vector<std::string> names;
        for (QWidget* w : radio->findChildren<QWidget*>()) {
            if (w->palette().color(QPalette::Base) == QColor(Qt::red) ||
                Varnok::markOf(w) == Varnok::Mark::Refused) {
                names.push_back(w->objectName().toStdString());
            }
        }
        return names;
    };
    EXPECT_EQ(red(), std::vector<std::string>{});
    settle(page_);
    ASSERT_FALSE(radio->isQuerying());
    EXPECT_EQ(radio->form()->cbProtocol->currentText(), "ZOR");
    EXPECT_EQ(red(), std::vector<std::string>{});
}

// A protocol or channel spacing the module's list lacks is shown by its code among the items
// and goes back as read: an untouched Set and one that changes only the frequency write both
// back, until the user picks another. A module whose list names no protocol the panel knows
// shows the one read the same way, never an empty box.
TEST_F(NewDataLink, AProtocolOrSpacingNoItemCarriesGoesBackAsRead) {
    const struct {
        int module, protocol;
        unsigned stepper;
        std::vector<std::string> protocols, spacings;
        bool settable;  // a list of one item is the radio's own: shown, never written
    } cases[] = {
        {6, 0, 125, {"Code 0"}, {"12.5 KHz"}, false},
        {5, 9, 77, {"ZOR", "TT450s", "3AS", "Code 9"}, {"12.5 KHz", "25 KHz", "7.7 KHz"}, true},
    };
    RadioWidget* radio = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        if (page_ != nullptr) {
            h.frame()->close();
            h.deliver();
        }
        ASSERT_TRUE(loadRadio(h, c.module));
        page_ = open();
        rx.mode(1);
        rx.powerStatus(2);
        rx.protocol(c.protocol);
        rx.frequency(455.0f);
        rx.power(10);
        rx.stepper(c.stepper);
        rx.sensitivity(1);
        settle(page_);
        radio = page_->radioPanel();
        auto* f = radio->form();
        EXPECT_EQ(items(f->cbProtocol), c.protocols);
        EXPECT_EQ(f->cbProtocol->currentText().toStdString(), "Code " + std::to_string(c.protocol));
        EXPECT_EQ(f->cbProtocol->isEnabled(), c.settable);
        EXPECT_EQ(f->cbProtocol->itemData(f->cbProtocol->currentIndex(), Qt::ToolTipRole)
                      .toString()
                      .toStdString(),
                  "The receiver reports protocol code " + std::to_string(c.protocol) +
                      ", which no item carries: it goes back as read unless another is chosen.");
        EXPECT_EQ(items(f->cbSpacing), c.spacings);
        if (c.stepper == 77) {
            // The module counts spacings in 0.1 kHz: the value with its unit, not "Code 77".
            EXPECT_EQ(f->cbSpacing->itemData(f->cbSpacing->currentIndex(), Qt::ToolTipRole)
                          .toString()
                          .toStdString(),
                      "The receiver reports channel spacing 7.7 KHz, which no item carries: it "
                      "goes back as read unless another is chosen.");
        }

        h.prompts.shown.clear();
        h.clearCalls();
        action(page_, "Set")->trigger();
        EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{});
        EXPECT_EQ(calls("Send_Radio_Frequency"),
                  std::vector<std::string>{"Send_Radio_Frequency(&455)"});
        const auto sent = [&c](const std::string& op, unsigned code) {
            return c.settable ? std::vector<std::string>{op + "(&" + std::to_string(code) + ")"}
                              : std::vector<std::string>{};
        };
        EXPECT_EQ(calls("Send_Radio_Protocol"), sent("Send_Radio_Protocol", c.protocol));
        EXPECT_EQ(calls("Send_Radio_Stepper"), sent("Send_Radio_Stepper", c.stepper));
        ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));
    }
    auto* f = radio->form();

    // Only the frequency changed: the two go back as read beside it.
    f->sbFreq->setValue(456.0);
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Send_Radio_Frequency"),
              std::vector<std::string>{"Send_Radio_Frequency(&456)"});
    EXPECT_EQ(calls("Send_Radio_Protocol"), std::vector<std::string>{"Send_Radio_Protocol(&9)"});
    EXPECT_EQ(calls("Send_Radio_Stepper"), std::vector<std::string>{"Send_Radio_Stepper(&77)"});
    ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));

    // Another picked: that one goes out.
    choose(f->cbProtocol, f->cbProtocol->findText("TT450s"));
    choose(f->cbSpacing, f->cbSpacing->findText("25 KHz"));
    pickAll(radio);
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_EQ(calls("Send_Radio_Protocol"), std::vector<std::string>{"Send_Radio_Protocol(&3)"});
    EXPECT_EQ(calls("Send_Radio_Stepper"), std::vector<std::string>{"Send_Radio_Stepper(&250)"});
}

// A settable air baud the rates of the protocol and spacing read lack is shown by its code and
// goes back as read until the user picks another; one that cannot be set gets one line saying
// it is left as the radio has it.
TEST_F(NewDataLink, AnAirBaudTheBoxCannotShowIsSaidOrKeptAsRead) {
    const struct {
        int module, protocol;
        unsigned stepper, baud;
        const char* shown;  // the box's text
        const char* line;   // the line under it; empty when none
        const char* sent;   // the Set's air baud command; empty when it refuses or leaves it
        const char* refusal;
    } cases[] = {
        // 9600 on 12.5 kHz, a settable rate the list there lacks (4800 alone, or 2400 and
        // 4800): kept under its code beside the list and written back as read.
        {2, 1, 125, 9600, "Code 9600", "", "Send_Radio_Air_Baud(&9600)", ""},
        {2, 2, 125, 9600, "Code 9600", "", "Send_Radio_Air_Baud(&9600)", ""},
        // A rate none of the module's lists carries: the same.
        {2, 1, 250, 7777, "Code 7777", "", "Send_Radio_Air_Baud(&7777)", ""},
        {2, 1, 250, 19200, "19200 b/s", "", "Send_Radio_Air_Baud(&19200)", ""},
        // A radio whose rate cannot be set: said, and left as the radio has it.
        {5, 1, 125, 4321, "",
         "OTA Baud: the receiver reports 4321 b/s, which this radio's list does not carry. It is "
         "left as the radio has it.",
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.module) + " " + std::to_string(c.protocol) + " " +
                     std::to_string(c.stepper) + " " + std::to_string(c.baud));
        ASSERT_TRUE(loadRadio(h, c.module));
        page_ = open();
        rx.mode(1);
        rx.powerStatus(2);
        rx.protocol(c.protocol);
        rx.frequency(420.0f);
        rx.power(10);
        rx.stepper(c.stepper);
        rx.airBaud(c.baud);
        rx.sensitivity(1);
        settle(page_);
        RadioWidget* radio = page_->radioPanel();
        auto* f = radio->form();
        EXPECT_EQ(f->cbBaud->currentText().toStdString(), c.shown);
        EXPECT_EQ(f->lblBaudWhy->isVisibleTo(radio), *c.line != '\0');
        EXPECT_EQ(f->lblBaudWhy->text().toStdString(), c.line);
        h.prompts.shown.clear();
        h.clearCalls();
        action(page_, "Set")->trigger();
        if (*c.refusal != '\0') {
            EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{c.refusal});
            EXPECT_TRUE(calls("Send_Radio_").empty());
        } else {
            EXPECT_TRUE(h.prompts.shown.empty());
            EXPECT_EQ(calls("Send_Radio_Air_Baud"),
                      *c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
            ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));
        }
        // A rate of the list picked goes out; the code picked again goes back as read.
        if (std::string(c.shown) == "Code 9600") {
            EXPECT_TRUE(f->cbBaud->isEnabled());
            for (const char* pick : {"4800 b/s", "Code 9600"}) {
                SCOPED_TRACE(pick);
                choose(f->cbBaud, f->cbBaud->findText(pick));
                h.clearCalls();
                action(page_, "Set")->trigger();
                EXPECT_TRUE(h.prompts.shown.empty());
                EXPECT_EQ(
                    calls("Send_Radio_Air_Baud"),
                    std::vector<std::string>{"Send_Radio_Air_Baud(&" +
                                             std::string(*pick == '4' ? "4800" : "9600") + ")"});
                ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));
            }
        }
        // Another protocol or spacing whose list holds the rate read: shown by its rate.
        if (c.module == 2 && c.baud == 9600) {
            choose(f->cbSpacing, f->cbSpacing->findText("25 KHz"));
            choose(f->cbProtocol, f->cbProtocol->findText("ZOR"));
            EXPECT_EQ(f->cbBaud->currentText(), "9600 b/s");
            EXPECT_FALSE(f->lblBaudWhy->isVisibleTo(radio));
        }
        h.frame()->close();
        h.deliver();
    }
}

// Each item goes out as this visit read it or the user set it. An item that did not answer
// shows none and is not written: never the capability file's value (module 5's FEC is on by
// default) nor one an earlier visit read.
TEST_F(NewDataLink, ItemsThatDidNotAnswerShowNoneAndStayUnwritten) {
    RadioWidget* radio = openRadio(5);
    auto* f = radio->form();
    choose(f->cbSen, 1);
    // Not known, never off.
    EXPECT_EQ(f->cbFEC->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(f->cbAutoPower->checkState(), Qt::PartiallyChecked);
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_TRUE(calls("Send_Radio_FEC").empty());
    EXPECT_TRUE(calls("Send_Radio_Auto_Power_On").empty());
    EXPECT_EQ(calls("Send_Radio_Protocol"), std::vector<std::string>{"Send_Radio_Protocol(&1)"});
    ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));

    // Read this time: each goes back as read, the FEC off over the file's on.
    action(page_, "Get")->trigger();
    rx.mode(1);
    rx.powerStatus(2);
    rx.protocol(4);
    rx.frequency(455.0f);
    rx.power(10);
    rx.stepper(125);
    rx.fec(0);
    rx.autoPower(1);
    settle(page_);
    EXPECT_EQ(f->cbProtocol->currentText(), "3AS");
    EXPECT_FALSE(f->cbFEC->isHidden());
    EXPECT_FALSE(f->cbFEC->isChecked());
    EXPECT_TRUE(f->cbAutoPower->isChecked());
    choose(f->cbSen, 1);
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Send_Radio_FEC"), std::vector<std::string>{"Send_Radio_FEC(&0)"});
    EXPECT_EQ(calls("Send_Radio_Auto_Power_On"),
              std::vector<std::string>{"Send_Radio_Auto_Power_On(&1)"});
    ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));

    // A partial answer: the protocol and the power of the visit before are not shown for
    // the items that did not answer now, and the Set names the first of them.
    action(page_, "Get")->trigger();
    rx.mode(1);
    rx.powerStatus(2);
    rx.frequency(455.0f);
    rx.stepper(125);
    settle(page_);
    EXPECT_EQ(f->cbProtocol->currentIndex(), -1);
    EXPECT_EQ(f->cbPower->currentIndex(), -1);
    EXPECT_EQ(f->cbAutoPower->checkState(), Qt::PartiallyChecked);
    h.prompts.shown.clear();
    h.clearCalls();
    action(page_, "Set")->trigger();
    // Every row that stops the Set, in one message.
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{
                  "Please enter parameters.\nProtocol was not read from the receiver: choose one "
                  "to write it.\nPower was not read from the receiver: choose one to write it.\n"
                  "Sensitivity was not read from the receiver: choose one to write it."});
    EXPECT_TRUE(calls("Send_Radio_").empty());
}

// An unread check box reads as not known; the user's click gives it a state, which goes out.
TEST_F(NewDataLink, UnreadCheckBoxesShowNotKnownUntilClicked) {
    RadioWidget* radio = openRadio(5);
    auto* f = radio->form();
    choose(f->cbSen, 1);
    ASSERT_EQ(f->cbAutoPower->checkState(), Qt::PartiallyChecked);
    f->cbAutoPower->click();
    EXPECT_EQ(f->cbAutoPower->checkState(), Qt::Checked);
    f->cbAutoPower->click();
    EXPECT_EQ(f->cbAutoPower->checkState(), Qt::Unchecked);
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Send_Radio_Auto_Power_On"),
              std::vector<std::string>{"Send_Radio_Auto_Power_On(&0)"});
    EXPECT_TRUE(calls("Send_Radio_FEC").empty());
    ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));
}

// A power status that did not come, or says neither on nor off, leaves the power box not
// known (never off): the settings stay off with a line that says why and what to do, and a
// click switches the radio on.
TEST_F(NewDataLink, UnknownRadioPowerIsNotShownAsOff) {
    for (const int status : {-1, 0, 1}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(loadRadio(h, 5));
        page_ = open();
        rx.mode(1);
        ASSERT_EQ(page_->shownPanel(), page_->radioPanel());
        RadioWidget* radio = page_->radioPanel();
        if (status >= 0) {
            rx.powerStatus(status);
        }
        rx.protocol(1);
        rx.frequency(455.0f);
        rx.power(10);
        rx.stepper(125);
        settle(page_);
        auto* f = radio->form();
        EXPECT_EQ(f->cbPowerOn->checkState(), Qt::PartiallyChecked);
        EXPECT_TRUE(f->cbPowerOn->isEnabled());
        EXPECT_FALSE(f->groupBox->isEnabled());
        EXPECT_FALSE(action(page_, "Set")->isEnabled());
        EXPECT_TRUE(f->lblPowerWhy->isVisibleTo(radio));
        EXPECT_EQ(f->lblPowerWhy->text(),
                  "The radio's power is not known, so its settings cannot be set: press Get to "
                  "read it, or check Power on to switch the radio on.");
        h.clearCalls();
        f->cbPowerOn->click();
        EXPECT_EQ(f->cbPowerOn->checkState(), Qt::Checked);
        EXPECT_EQ(calls("Send_Radio_Power_On"),
                  std::vector<std::string>{"Send_Radio_Power_On(true)"});
        rx.powerStatus(2);
        ASSERT_TRUE(fireTick(radio, RadioWidget::kSwitchMs));
        EXPECT_TRUE(f->groupBox->isEnabled());
        EXPECT_FALSE(f->lblPowerWhy->isVisibleTo(radio));
        h.frame()->close();
        h.deliver();
    }
}

// A power status that comes after the query's time fills the box still not known, and the
// settings follow it.
TEST_F(NewDataLink, ALatePowerStatusFillsTheUnknownBox) {
    for (const int status : {2, 3}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(loadRadio(h, 5));
        page_ = open();
        rx.mode(1);
        RadioWidget* radio = page_->radioPanel();
        rx.protocol(1);
        rx.frequency(455.0f);
        settle(page_);
        auto* f = radio->form();
        ASSERT_FALSE(radio->isQuerying());
        ASSERT_EQ(f->cbPowerOn->checkState(), Qt::PartiallyChecked);
        rx.powerStatus(status);
        h.deliver();
        EXPECT_EQ(f->cbPowerOn->checkState(), status == 2 ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(f->groupBox->isEnabled(), status == 2);
        EXPECT_EQ(f->lblPowerWhy->isVisibleTo(radio), status != 2);
        h.frame()->close();
        h.deliver();
    }
}

TEST_F(NewDataLink, CallSignGoesOutOnlyWhenReadOrEdited) {
    const std::string full16(16, 'Q');
    std::vector<std::string> sent;
    h.script().answer<void(const QX_RADIO_CALLSIGN_STRUCT*)>(
        "Send_Radio_Callsign", [&sent](const QX_RADIO_CALLSIGN_STRUCT* c) {
            if (c) {  // null is the query
                sent.emplace_back(reinterpret_cast<const char*>(c), sizeof *c);
            }
        });
    RadioWidget* radio = openRadio(5);
    pickAll(radio);
    // No call sign answer this visit: none is sent.
    action(page_, "Set")->trigger();
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));

    // Read from the radio, then the page's Ok with seventeen characters: sixteen go out.
    QX_RADIO_CALLSIGN_STRUCT c{};
    c.b1 = 1;
    c.b2 = 10;
    std::memcpy(c.text, "OLD", 3);
    action(page_, "Get")->trigger();
    rx.mode(1);
    rx.powerStatus(2);
    rx.protocol(1);
    rx.frequency(455.0f);
    rx.callsign(c);
    settle(page_);
    pickAll(radio);
    radio->form()->pbCallSign->click();
    h.deliver();
    ASSERT_NE(h.frame()->currentPage(), page_);
    EXPECT_EQ(page_->values().value("CSMessage").toString(), "OLD");
    EXPECT_EQ(page_->values().value("CSInterval").toInt(), 10);
    h.frame()->close();  // Back: the call sign page hands over nothing
    h.deliver();
    ASSERT_EQ(h.frame()->currentPage(), page_);
    EXPECT_TRUE(calls("Send_DataLink_Mode(null)").size() <= 2u);
    action(page_, "Set")->trigger();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(2, 4), std::string("OLD\0", 4));
    EXPECT_EQ(sent[0][1], 10);
    ASSERT_TRUE(fireTick(radio, RadioWidget::kSetMs));

    radio->form()->pbCallSign->click();
    h.deliver();
    page_->setParams({{"CSState", true},
                      {"CSInterval", 300},
                      {"CSMessage", QString(17, 'Q')},
                      {"CSLength", 17},
                      {"InSetting", true}},
                     nullptr);
    h.frame()->close();
    h.deliver();
    action(page_, "Set")->trigger();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1][0], 1);
    EXPECT_EQ(static_cast<unsigned char>(sent[1][1]), 44);
    EXPECT_EQ(sent[1].substr(2, 16), full16);
    EXPECT_EQ(sent[1][18], 0);
}

// The page's own timers and its running ticks.
int timersOf(QObject* o) {
    int n = static_cast<int>(QAbstractEventDispatcher::instance()->registeredTimers(o).size());
    for (QTimer* t :
         o->findChildren<QTimer*>(QStringLiteral("pageTick"), Qt::FindDirectChildrenOnly)) {
        n += t->isActive() ? 1 : 0;
    }
    return n;
}

TEST_F(NewDataLink, PowerSwitchPollsOnceAndReportsAFailedSwitch) {
    RadioWidget* radio = openRadio(5);
    EXPECT_EQ(timersOf(radio), 0);
    auto* box = radio->form()->cbPowerOn;
    EXPECT_TRUE(box->isChecked());
    // Off, and the radio reports off: the switch ends quietly.
    box->click();
    EXPECT_EQ(radio->form()->lblStatus->text(), "Power Status: Powering off...");
    EXPECT_FALSE(action(page_, "Set")->isEnabled());
    EXPECT_FALSE(box->isEnabled());  // busy: no second click meanwhile
    rx.powerStatus(3);
    ASSERT_TRUE(fireTick(radio, RadioWidget::kSwitchMs));
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_FALSE(action(page_, "Set")->isEnabled());  // a radio that is off cannot be set
    EXPECT_TRUE(action(page_, "Get")->isEnabled());
    EXPECT_EQ(timersOf(radio), 1);  // the poll runs on

    // On, but the radio stays off: warned, and the box goes back.
    box->click();
    EXPECT_EQ(radio->form()->lblStatus->text(), "Power Status: Powering on...");
    EXPECT_EQ(timersOf(radio), 2);  // one poll and the check, not a second poll
    h.clearCalls();
    ASSERT_TRUE(fireTick(radio, RadioWidget::kPollMs));
    EXPECT_EQ(calls("Send_Radio_Power_Status_Query").size(), 1u);
    rx.powerStatus(3);
    EXPECT_EQ(radio->form()->lblStatus->text(), "Power Status: Powering on...");
    ASSERT_TRUE(fireTick(radio, RadioWidget::kSwitchMs));
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Failed to power on radio"});
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(radio->form()->groupBox->isEnabled());
    EXPECT_FALSE(action(page_, "Set")->isEnabled());
    EXPECT_FALSE(overrideCursorSet());

    // On for good: the box stays checked and Set comes back.
    box->click();
    rx.powerStatus(2);
    ASSERT_TRUE(fireTick(radio, RadioWidget::kSwitchMs));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(radio->form()->groupBox->isEnabled());
    EXPECT_TRUE(action(page_, "Set")->isEnabled());
    EXPECT_EQ(timersOf(radio), 1);

    // Switching to the network panel stops the poll; so does leaving.
    action(page_, "Get")->trigger();
    rx.mode(3);
    EXPECT_EQ(page_->shownPanel(), page_->netPanel());
    EXPECT_EQ(timersOf(radio), 0);
    h.frame()->close();
    h.deliver();
    EXPECT_EQ(timersOf(page_->netPanel()), 0);
    EXPECT_FALSE(overrideCursorSet());
}

// The status poll's requests go through the page base: a full queue is said once however
// many ticks it refuses, and again only after a poll was taken.
TEST_F(NewDataLink, RefusedStatusPollsAreToldOnceUntilOneIsTaken) {
    RadioWidget* radio = openRadio(5);
    radio->form()->cbPowerOn->click();
    ASSERT_TRUE(radio->polling());
    const std::vector<QString> busyOnce{"The receiver is busy, try again."};
    h.prompts.shown.clear();
    h.clearCalls();
    h.script().queueFull = true;
    ASSERT_TRUE(fireTick(radio, RadioWidget::kPollMs));
    ASSERT_TRUE(fireTick(radio, RadioWidget::kPollMs));
    h.deliver();
    EXPECT_TRUE(calls("Send_").empty());
    EXPECT_EQ(shownTexts(h.prompts), busyOnce);
    EXPECT_TRUE(radio->polling());
    h.script().queueFull = false;
    ASSERT_TRUE(fireTick(radio, RadioWidget::kPollMs));
    EXPECT_EQ(calls("Send_Radio_Power_Status_Query").size(), 1u);
    EXPECT_EQ(shownTexts(h.prompts), busyOnce);
    h.script().queueFull = true;
    ASSERT_TRUE(fireTick(radio, RadioWidget::kPollMs));
    h.deliver();
    EXPECT_EQ(h.prompts.shown.size(), 2u);
    h.script().queueFull = false;
}

TEST_F(NewDataLink, ChannelsFrequencyTypeAndTheGrid) {
    RadioConfig& rc = RadioConfig::instance();
    rc.setChannelTable({{455.05, 1}, {456.05, 1}}, 0);
    rc.setChannelTable({{440.5, 1}}, 1);
    RadioWidget* radio = openRadio(5, 456.05f);
    auto* f = radio->form();
    EXPECT_EQ(items(f->cbChannel), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(f->cbChannel->currentIndex(), 2);  // the float frequency matches channel 2
    EXPECT_FALSE(f->sbFreq->isEnabled());
    f->cbChannel->setCurrentIndex(0);
    EXPECT_TRUE(f->sbFreq->isEnabled());
    f->sbFreq->setValue(455.05);
    EXPECT_EQ(f->cbChannel->currentIndex(), 1);
    f->cbChannel->setCurrentIndex(0);
    // Off the grid: leaving the editor snaps to the nearer channel of 12.5 kHz from 410.
    const std::pair<double, double> snaps[] = {{450.0130, 450.0125}, {450.0190, 450.0250}};
    for (const auto& [typed, snapped] : snaps) {
        f->sbFreq->setValue(typed);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(f->sbFreq, &leave);
        EXPECT_NEAR(f->sbFreq->value(), snapped, 1e-6) << typed;
    }
    // The middle type refills the channels with that band only.
    f->cbType->setCurrentIndex(f->cbType->findData(2));
    EXPECT_EQ(items(f->cbChannel), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(radio->channels(), (std::vector<double>{0.0, 440.5}));
    // The low band is empty: channel 0 only, and no list index is read past the end.
    f->cbType->setCurrentIndex(f->cbType->findData(3));
    EXPECT_EQ(items(f->cbChannel), (std::vector<std::string>{"0"}));
}

// ---- Network panel.

class NewNetLink : public NewDataLink {
protected:
    WirelessWidget* openNet() {
        page_ = open();
        rx.mode(3);
        EXPECT_EQ(page_->shownPanel(), page_->netPanel());
        return page_->netPanel();
    }
    static QX_IP_ADDRESS_STRUCT address(std::uint32_t a, std::uint16_t port) {
        QX_IP_ADDRESS_STRUCT r{};
        r.address = a;
        r.port = port;
        return r;
    }
};

TEST_F(NewNetLink, StoredServersAppearOnceUnderTheirTypes) {
    NetServerConfig& store = NetServerConfig::instance();
    for (const auto& [name, code] : std::vector<std::pair<QString, int>>{
             {"orlo", 0}, {"ntrip", 1}, {"tcp", 3}, {"multi", 2}}) {
        NetServer s;
        s.name = name;
        s.protocol = code;
        s.address = "10.0.0.1";
        s.port = 2101;
        store.addServer(s);
    }
    WirelessWidget* net = openNet();
    auto* f = net->form();
    EXPECT_EQ(items(f->cbServer), (std::vector<std::string>{"<New>", "ntrip", "orlo", "tcp"}));
    EXPECT_EQ(items(f->cbProtocol),
              (std::vector<std::string>{"Ntrip Client", "ORLO Base", "ORLO Rover", "TCP Direct"}));
    // A stored ORLO server loads as ORLO Rover, with the base ID row.
    f->cbServer->setCurrentIndex(2);
    EXPECT_EQ(f->cbProtocol->currentText(), "ORLO Rover");
    EXPECT_EQ(f->lblSource->text(), "BaseID:");
    EXPECT_FALSE(f->leBaseID->isHidden());
    EXPECT_TRUE(f->cbSource->isHidden());
    EXPECT_TRUE(f->leUserName->isHidden());
    f->cbProtocol->setCurrentIndex(f->cbProtocol->findData(5));
    EXPECT_TRUE(f->lblSource->isHidden());
    EXPECT_TRUE(f->cbAutoLogin->isHidden());
    f->cbProtocol->setCurrentIndex(f->cbProtocol->findData(2));
    EXPECT_FALSE(f->tbGetSource->isHidden());
}

TEST_F(NewNetLink, AnswersFillTheEditorsAndMissingLoginModeEndsSilently) {
    WirelessWidget* net = openNet();
    auto* f = net->form();
    QX_CORS_DATA_SOURCE_STRUCT source;
    std::memset(source.source, 'M', sizeof source.source);  // no terminator
    QX_ACCOUNT_STRUCT account;
    std::memset(account.user, 'u', sizeof account.user);
    std::memset(account.password, 'p', sizeof account.password);
    rx.serverType(2);
    rx.address(address(0xC0A80114u, 2101));
    rx.source(source);
    rx.account(account);
    EXPECT_TRUE(overrideCursorSet());
    fireTimer(net, queryTimerOf(net));
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_FALSE(overrideCursorSet());
    EXPECT_EQ(f->cbProtocol->currentText(), "Ntrip Client");
    EXPECT_EQ(f->leAddress->text(), "192.168.1.20");
    EXPECT_EQ(f->lePort->text(), "2101");
    // Shown whole as the fields hold them; untouched, Set sends them back as read (the login
    // mode, not read, is left out).
    EXPECT_EQ(f->cbSource->currentText(), QString(20, 'M'));
    EXPECT_EQ(f->leUserName->text(), QString(50, 'u'));
    EXPECT_EQ(f->lePsw->text(), QString(20, 'p'));
    EXPECT_TRUE(action(page_, "Set")->isEnabled());
    h.clearCalls();
    action(page_, "Set")->trigger();
    h.deliver();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Send_"), (std::vector<std::string>{
                                  "Send_DataLink_Mode(&3)", "Send_NetLink_Server_Type(&2)",
                                  "Send_NetLink_Address(&{})", "Send_NetLink_Data_Source(&{})",
                                  "Send_NetLink_Account(&{})"}));
    firePageTicks(net);

    // All five answers end the wait at once.
    action(page_, "Get")->trigger();
    rx.mode(3);
    rx.serverType(3);
    rx.address(address(0x0A000001u, 9000));
    std::memcpy(source.source, "BASE7\0", 6);
    rx.source(source);
    rx.account(QX_ACCOUNT_STRUCT{});
    rx.autoOpen(1);
    EXPECT_FALSE(net->anyTimerRunning());
    EXPECT_FALSE(overrideCursorSet());
    EXPECT_EQ(f->leBaseID->text(), "BASE7");
    EXPECT_TRUE(f->cbAutoLogin->isChecked());
}

// Items the query never answered (here the account and the login mode) are left out of an
// untouched Set, so what the editors show empty is not written over the receiver's; once
// edited they go out.
TEST_F(NewNetLink, UnansweredItemsAreLeftOutUntilEdited) {
    WirelessWidget* net = openNet();
    auto* f = net->form();
    QX_CORS_DATA_SOURCE_STRUCT source{};
    std::memcpy(source.source, "MP1", 3);
    rx.serverType(2);
    rx.address(address(0xC0A80114u, 2101));
    rx.source(source);
    fireTimer(net, queryTimerOf(net));
    EXPECT_TRUE(h.prompts.shown.empty());
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls("Send_"), (std::vector<std::string>{
                                  "Send_DataLink_Mode(&3)", "Send_NetLink_Server_Type(&2)",
                                  "Send_NetLink_Address(&{})", "Send_NetLink_Data_Source(&{})"}));
    firePageTicks(net);
    f->leUserName->setText("rover");
    emit f->leUserName->textEdited("rover");  // as typed
    f->cbAutoLogin->click();
    // The account is one record: its password was neither read nor typed, so nothing goes.
    h.clearCalls();
    action(page_, "Set")->trigger();
    h.deliver();
    EXPECT_TRUE(calls("Send_").empty());
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{"Password was not read from the receiver: nothing was sent. "
                                   "Press Get, or enter it to set it."});
    f->lePsw->setText("secret");
    emit f->lePsw->textEdited("secret");
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_EQ(calls("Send_"), (std::vector<std::string>{
                                  "Send_DataLink_Mode(&3)", "Send_NetLink_Server_Type(&2)",
                                  "Send_NetLink_Address(&{})", "Send_NetLink_Data_Source(&{})",
                                  "Send_NetLink_Account(&{})", "Send_NetLink_Auto_Open(&1)"}));
}

// A record the query did not bring is named at open, on the page's not-read line, with the Get
// it means; a later read that brings everything takes the line away.
TEST_F(NewNetLink, ARecordNotAnsweredIsNamedAtOpen) {
    WirelessWidget* net = openNet();
    auto* line = net->findChild<QLabel*>(QStringLiteral("notReadLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isHidden()) << "said while the query is out";
    QX_CORS_DATA_SOURCE_STRUCT source{};
    std::memcpy(source.source, "MP1", 3);
    rx.serverType(2);
    rx.address(address(0xC0A80114u, 2101));
    rx.source(source);
    rx.autoOpen(1);
    fireTimer(net, queryTimerOf(net));
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text(),
              "Not read from the receiver: User Name and Password. Press Get at the foot of the "
              "page to ask again, or set them here before Set.");

    action(page_, "Get")->trigger();
    rx.mode(3);
    rx.serverType(2);
    rx.address(address(0xC0A80114u, 2101));
    rx.source(source);
    rx.account(QX_ACCOUNT_STRUCT{});
    rx.autoOpen(1);
    EXPECT_FALSE(net->anyTimerRunning());
    EXPECT_TRUE(line->isHidden()) << line->text().toStdString();
}

// Whatever the server type, an untouched Set sends each record byte for byte as read: the
// address with its flag and name, the data source of the types that show none (ORLO Base, TCP
// Direct), the account of the types that hide it.
TEST_F(NewNetLink, UntouchedSetSendsEveryRecordAsReadWhateverTheType) {
    QX_IP_ADDRESS_STRUCT sentAddress{};
    QX_CORS_DATA_SOURCE_STRUCT sentSource{};
    QX_ACCOUNT_STRUCT sentAccount{};
    h.script().answer<void(const QX_IP_ADDRESS_STRUCT*)>(
        "Send_NetLink_Address",
        [&](const QX_IP_ADDRESS_STRUCT* a) { sentAddress = a ? *a : sentAddress; });
    h.script().answer<void(const QX_CORS_DATA_SOURCE_STRUCT*)>(
        "Send_NetLink_Data_Source",
        [&](const QX_CORS_DATA_SOURCE_STRUCT* d) { sentSource = d ? *d : sentSource; });
    h.script().answer<void(const QX_ACCOUNT_STRUCT*)>(
        "Send_NetLink_Account",
        [&](const QX_ACCOUNT_STRUCT* a) { sentAccount = a ? *a : sentAccount; });
    QX_IP_ADDRESS_STRUCT read = address(0xC0A8010Au, 2101);
    read.flag = 1;
    std::memcpy(read.name, "caster.example.net", 18);
    QX_CORS_DATA_SOURCE_STRUCT source{};
    std::memcpy(source.source, "MP1", 3);
    QX_ACCOUNT_STRUCT account{};
    std::memcpy(account.user, "rover1", 6);
    std::memcpy(account.password, "secret1", 7);
    WirelessWidget* net = openNet();
    for (int type : {2, 3, 4, 5}) {
        if (type != 2) {
            action(page_, "Get")->trigger();
            rx.mode(3);
        }
        rx.serverType(type);
        rx.address(read);
        rx.source(source);
        rx.account(account);
        rx.autoOpen(1);
        ASSERT_FALSE(net->anyTimerRunning()) << type;
        h.prompts.shown.clear();
        h.clearCalls();
        action(page_, "Set")->trigger();
        h.deliver();
        EXPECT_TRUE(h.prompts.shown.empty()) << type;
        EXPECT_EQ(calls("Send_"), (std::vector<std::string>{
                                      "Send_DataLink_Mode(&3)",
                                      "Send_NetLink_Server_Type(&" + std::to_string(type) + ")",
                                      "Send_NetLink_Address(&{})", "Send_NetLink_Data_Source(&{})",
                                      "Send_NetLink_Account(&{})", "Send_NetLink_Auto_Open(&1)"}))
            << type;
        EXPECT_EQ(std::memcmp(&sentAddress, &read, sizeof read), 0) << type;
        EXPECT_EQ(std::memcmp(&sentSource, &source, sizeof source), 0) << type;
        EXPECT_EQ(std::memcmp(&sentAccount, &account, sizeof account), 0) << type;
        firePageTicks(net);
    }
}

// An edit lays only its own member over the record read: the user name keeps its bytes as the
// receiver sent them (past the terminator too) when only the password is typed, and a new
// port drops the flag and the name of the old address.
TEST_F(NewNetLink, AnEditLaysOnlyItsMemberOverTheRecordRead) {
    QX_IP_ADDRESS_STRUCT sentAddress{};
    QX_ACCOUNT_STRUCT sentAccount{};
    h.script().answer<void(const QX_IP_ADDRESS_STRUCT*)>(
        "Send_NetLink_Address",
        [&](const QX_IP_ADDRESS_STRUCT* a) { sentAddress = a ? *a : sentAddress; });
    h.script().answer<void(const QX_ACCOUNT_STRUCT*)>(
        "Send_NetLink_Account",
        [&](const QX_ACCOUNT_STRUCT* a) { sentAccount = a ? *a : sentAccount; });
    QX_IP_ADDRESS_STRUCT read = address(0xC0A8010Au, 2101);
    read.flag = 1;
    std::memcpy(read.name, "caster.example.net", 18);
    QX_CORS_DATA_SOURCE_STRUCT source{};
    std::memcpy(source.source, "MP1", 3);
    QX_ACCOUNT_STRUCT account{};
    std::memcpy(account.user, "rover1\0\x07", 8);
    std::memcpy(account.password, "secret1", 7);
    WirelessWidget* net = openNet();
    auto* f = net->form();
    rx.serverType(2);
    rx.address(read);
    rx.source(source);
    rx.account(account);
    rx.autoOpen(1);
    f->lePsw->setText("secret2");
    emit f->lePsw->textEdited("secret2");
    action(page_, "Set")->trigger();
    EXPECT_EQ(std::memcmp(sentAccount.user, account.user, sizeof account.user), 0);
    EXPECT_EQ(std::string(sentAccount.password), "secret2");
    EXPECT_EQ(std::memcmp(&sentAddress, &read, sizeof read), 0);
    firePageTicks(net);
    f->lePort->setText("2102");
    action(page_, "Set")->trigger();
    EXPECT_EQ(sentAddress.address, 0xC0A8010Au);
    EXPECT_EQ(sentAddress.port, 2102);
    EXPECT_EQ(sentAddress.flag, 0);
    EXPECT_EQ(std::string(sentAddress.name), "");
}

TEST_F(NewNetLink, NoAnswerWarns) {
    WirelessWidget* net = openNet();
    fireTimer(net, queryTimerOf(net));
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Failed to get parameters!"});
}

TEST_F(NewNetLink, SetSendsExactRecordsAndSavesTheServer) {
    QX_IP_ADDRESS_STRUCT sentAddress{};
    QX_CORS_DATA_SOURCE_STRUCT sentSource{};
    QX_ACCOUNT_STRUCT sentAccount{};
    h.script().answer<void(const QX_IP_ADDRESS_STRUCT*)>("Send_NetLink_Address",
                                                         [&](const QX_IP_ADDRESS_STRUCT* a) {
                                                             if (a)
                                                                 sentAddress = *a;
                                                         });
    h.script().answer<void(const QX_CORS_DATA_SOURCE_STRUCT*)>(
        "Send_NetLink_Data_Source", [&](const QX_CORS_DATA_SOURCE_STRUCT* s) {
            if (s)
                sentSource = *s;
        });
    h.script().answer<void(const QX_ACCOUNT_STRUCT*)>("Send_NetLink_Account",
                                                      [&](const QX_ACCOUNT_STRUCT* a) {
                                                          if (a)
                                                              sentAccount = *a;
                                                      });
    WirelessWidget* net = openNet();
    fireTimer(net, queryTimerOf(net));
    h.prompts.shown.clear();
    auto* f = net->form();
    f->cbServer->setEditText("caster");
    EXPECT_TRUE(f->cbSave->isChecked());
    f->cbProtocol->setCurrentIndex(f->cbProtocol->findData(2));
    f->leAddress->setText("192.168.1.20");
    f->lePort->setText("2101");
    // Typed, as the editors report a user's typing.
    f->cbSource->setEditText("MP1");
    emit f->cbSource->lineEdit()->textEdited("MP1");
    f->cbSource->lineEdit()->editingFinished();
    f->leUserName->setText("u-secret");
    emit f->leUserName->textEdited("u-secret");
    f->lePsw->setText("p-secret");
    emit f->lePsw->textEdited("p-secret");
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    // The auto-open flag was never read nor changed: left out.
    EXPECT_EQ(calls("Send_"), (std::vector<std::string>{
                                  "Send_DataLink_Mode(&3)", "Send_NetLink_Server_Type(&2)",
                                  "Send_NetLink_Address(&{})", "Send_NetLink_Data_Source(&{})",
                                  "Send_NetLink_Account(&{})"}));
    EXPECT_EQ(sentAddress.address, 0xC0A80114u);
    EXPECT_EQ(sentAddress.port, 2101);
    EXPECT_EQ(sentAddress.flag, 0);
    EXPECT_EQ(std::string(sentSource.source), "MP1");
    EXPECT_EQ(std::string(sentAccount.user), "u-secret");
    EXPECT_EQ(std::string(sentAccount.password), "p-secret");
    EXPECT_EQ(sentAccount.user[8], 0);
    EXPECT_EQ(net->operationState(), 1);
    EXPECT_FALSE(action(page_, "Set")->isEnabled());
    firePageTicks(net);
    EXPECT_TRUE(action(page_, "Set")->isEnabled());
    // Saved once, with its source.
    QStringList names;
    QList<int> keys;
    NetServerConfig::instance().readServerList(names, keys, 1);
    EXPECT_EQ(names, QStringList{"caster"});
    NetServer stored;
    ASSERT_TRUE(NetServerConfig::instance().serverByKey(stored, keys.value(0, -1)));
    EXPECT_EQ(stored.sources, QStringList{"MP1"});
    EXPECT_EQ(stored.password, "p-secret");
}

TEST_F(NewNetLink, BadInputIsMarkedAndNothingIsSent) {
    WirelessWidget* net = openNet();
    fireTimer(net, queryTimerOf(net));
    auto* f = net->form();
    struct Row {
        const char* name;
        QString address, port, user;
        QString message;
    };
    const Row rows[] = {
        {"host name", "foo", "2101", "u", "Please enter parameters.\nAddress: not an IP address."},
        {"three numbers", "1.2.3", "2101", "u",
         "Please enter parameters.\nAddress: not an IP address."},
        {"port over 65535", "192.168.1.20", "70000", "u",
         "Please enter parameters.\nPort: 1 to 65535."},
        {"port 0", "192.168.1.20", "0", "u", "Please enter parameters.\nPort: 1 to 65535."},
        {"ten Cyrillic letters", "192.168.1.20", "2101", QString::fromUtf8("абвгдежзий"),
         "User Name is too long: at most 19 characters."},
    };
    for (const Row& r : rows) {
        h.prompts.shown.clear();
        f->cbProtocol->setCurrentIndex(f->cbProtocol->findData(2));
        f->leAddress->setText(r.address);
        f->lePort->setText(r.port);
        f->cbSource->setEditText("MP1");
        f->leUserName->setText(r.user);
        emit f->leUserName->textEdited(r.user);  // as typed
        h.clearCalls();
        action(page_, "Set")->trigger();
        EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{r.message}) << r.name;
        EXPECT_TRUE(calls("Send_").empty()) << r.name;
        EXPECT_EQ(net->operationState(), 0) << r.name;
    }
    // The port editor takes no more than a port.
    f->lePort->clear();
    f->lePort->insert("70000");
    EXPECT_NE(f->lePort->text(), "70000");
}

// A stored or typed text over its 19-character receiver field is refused with a message
// naming the field: never sent cut, never saved back cut. One at the limit goes out whole.
TEST_F(NewNetLink, TextsOverTheirFieldAreRefusedNeverCutIntoTheStore) {
    NetServerConfig& store = NetServerConfig::instance();
    NetServer s;
    s.name = "caster";
    s.protocol = 1;
    s.address = "10.0.0.1";
    s.port = 2101;
    s.user = QString(19, 'u');
    s.password = QString(25, 'p');
    s.sources = QStringList{QString(19, 'M')};
    const int key = store.addServer(s);
    QX_ACCOUNT_STRUCT sentAccount{};
    QX_CORS_DATA_SOURCE_STRUCT sentSource{};
    h.script().answer<void(const QX_ACCOUNT_STRUCT*)>("Send_NetLink_Account",
                                                      [&](const QX_ACCOUNT_STRUCT* a) {
                                                          if (a)
                                                              sentAccount = *a;
                                                      });
    h.script().answer<void(const QX_CORS_DATA_SOURCE_STRUCT*)>(
        "Send_NetLink_Data_Source", [&](const QX_CORS_DATA_SOURCE_STRUCT* d) {
            if (d)
                sentSource = *d;
        });
    WirelessWidget* net = openNet();
    fireTimer(net, queryTimerOf(net));
    h.prompts.shown.clear();
    auto* f = net->form();
    f->cbServer->setCurrentIndex(f->cbServer->findText("caster"));
    f->cbSource->setCurrentIndex(0);
    ASSERT_TRUE(f->cbSave->isChecked());
    EXPECT_EQ(f->lePsw->text(), QString(25, 'p'));  // shown whole
    h.clearCalls();
    action(page_, "Set")->trigger();
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{"Password is too long: at most 19 characters."});
    EXPECT_TRUE(calls("Send_").empty());
    NetServer kept;
    ASSERT_TRUE(store.serverByKey(kept, key));
    EXPECT_EQ(kept.password, QString(25, 'p'));

    // A typed base ID one over its field is refused the same way.
    h.prompts.shown.clear();
    f->cbProtocol->setCurrentIndex(f->cbProtocol->findData(3));
    f->leBaseID->setText(QString(20, 'B'));
    emit f->leBaseID->textEdited(QString(20, 'B'));
    action(page_, "Set")->trigger();
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{"BaseID is too long: at most 19 characters."});
    EXPECT_TRUE(calls("Send_").empty());

    // At the limit everything goes out and is stored as typed.
    h.prompts.shown.clear();
    f->cbProtocol->setCurrentIndex(f->cbProtocol->findData(2));
    f->cbSource->setCurrentIndex(0);
    f->lePsw->setText(QString(19, 'p'));
    emit f->lePsw->textEdited(QString(19, 'p'));
    action(page_, "Set")->trigger();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(std::string(sentSource.source), std::string(19, 'M'));
    EXPECT_EQ(std::string(sentAccount.user), std::string(19, 'u'));
    EXPECT_EQ(std::string(sentAccount.password), std::string(19, 'p'));
    ASSERT_TRUE(store.serverByKey(kept, key));
    EXPECT_EQ(kept.password, QString(19, 'p'));
}

TEST_F(NewNetLink, RenamingOntoAnotherServerIsRefused) {
    NetServerConfig& store = NetServerConfig::instance();
    for (const char* name : {"alpha", "beta"}) {
        NetServer s;
        s.name = name;
        s.protocol = 1;
        s.address = "10.0.0.1";
        s.port = 2101;
        s.sources = QStringList{"MP"};
        store.addServer(s);
    }
    WirelessWidget* net = openNet();
    fireTimer(net, queryTimerOf(net));
    auto* f = net->form();
    f->cbServer->setCurrentIndex(f->cbServer->findText("alpha"));
    EXPECT_EQ(f->leAddress->text(), "10.0.0.1");
    f->cbSource->setCurrentIndex(0);
    f->cbServer->setEditText("beta");
    h.clearCalls();
    h.prompts.shown.clear();
    action(page_, "Set")->trigger();
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Server with the name exits."});
    EXPECT_TRUE(calls("Send_").empty());
    QStringList names;
    QList<int> keys;
    store.readServerList(names, keys, 1);
    EXPECT_EQ(names, (QStringList{"alpha", "beta"}));
}

}  // namespace
