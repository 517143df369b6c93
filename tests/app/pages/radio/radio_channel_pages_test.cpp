// The read-only radio channel pages: the channel file's table of an old-protocol radio, and
// the receiver's (or the file's) tables of a new-protocol radio.
#include <QAction>
#include <QLabel>
#include <QScopeGuard>

#include <cstring>

#include "../datalink/new_datalink_support.h"
#include "config_paths.h"
#include "datalink_widget.h"
#include "jsettings.h"
#include "radio_channel_widget.h"
#include "radio_channel_widget_k45.h"
#include "radio_pages_fixture.h"
#include "radio_widget.h"
#include "ui_radio_widget.h"

namespace varnok_test {
namespace {

using Varnok::RadioChannelWidget;
using Varnok::RadioChannelWidgetK45;
using Strings = std::vector<std::string>;

QTableWidget* tableOf(QWidget* page) {
    return page->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
}

// A channel file of n rows: high 460 + i, middle 440 + i, low 420 + i.
void writeChannelFile(int n) {
    JSettings s(ConfigPaths::filePath("radiochannels"), "radio", JSettings::kOpenFile);
    s.beginWriteArray("channel", n);
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        s.setIntValue("number", i);
        s.setDoubleValue("high", 460.0 + i);
        s.setDoubleValue("middle", 440.0 + i);
        s.setDoubleValue("low", 420.0 + i);
    }
    s.endArray();
}

std::vector<RadioChannel> channels(double first, int n) {
    std::vector<RadioChannel> out;
    for (int i = 0; i < n; ++i) {
        out.push_back({first + 0.5 * i, 0});
    }
    return out;
}

using FileTablePage = RadioPagesTest;

TEST_F(FileTablePage, OneColumnOrThreeByTheRadiosBand) {
    harness->connectAs(2);
    cache().radioInfo.radioType = 8;
    auto* page = open<RadioChannelWidget>();
    ASSERT_NE(page, nullptr);
    QTableWidget* t = tableOf(page);
    EXPECT_EQ(page->windowTitle(), "Radio Channel");
    EXPECT_TRUE(page->showsThreeBands());
    EXPECT_EQ(headers(t),
              (Strings{"High Freq.( MHz )", "Middle Freq.( MHz )", "Low Freq.( MHz )"}));
    EXPECT_EQ(rowLabels(t), (Strings{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(cell(t, 0, 0), "0.00");
    EXPECT_EQ(cell(t, 1, 0), "456.05");
    EXPECT_EQ(cell(t, 9, 1), "450.00");
    EXPECT_EQ(cell(t, 9, 2), "423.05");
    EXPECT_EQ(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(t->selectionBehavior(), QAbstractItemView::SelectRows);

    // Leaving clears the cells and headers; module 5 is the middle band alone.
    frame->onCommand(QStringLiteral("Connection"));
    EXPECT_EQ(itemCount(t), 0);
    EXPECT_EQ(t->horizontalHeaderItem(0), nullptr);
    cache().radioInfo.radioType = 5;
    frame->onCommand(QStringLiteral("RadioChannel"));
    EXPECT_FALSE(page->showsThreeBands());
    EXPECT_EQ(headers(t), (Strings{"Frequency( MHz )"}));
    EXPECT_EQ(cell(t, 1, 0), "430.00");
    EXPECT_EQ(itemCount(t), 10);
}

TEST_F(FileTablePage, TenRowsWhateverTheFileHolds) {
    harness->connectAs(2);
    cache().radioInfo.radioType = 1;
    writeChannelFile(12);
    auto* page = open<RadioChannelWidget>();
    QTableWidget* t = tableOf(page);
    EXPECT_EQ(t->rowCount(), 10);
    EXPECT_EQ(cell(t, 9, 0), "469.00");
    frame->onCommand(QStringLiteral("Connection"));

    writeChannelFile(7);
    frame->onCommand(QStringLiteral("RadioChannel"));
    EXPECT_EQ(t->rowCount(), 10);
    EXPECT_EQ(cell(t, 6, 0), "466.00");
    EXPECT_EQ(cell(t, 7, 0), "<none>");
    EXPECT_EQ(itemCount(t), 7);
}

TEST_F(FileTablePage, ARadioOfNoKnownBandShowsNoValues) {
    harness->connectAs(2);
    cache().radioInfo.radioType = 9;
    QTableWidget* t = tableOf(open<RadioChannelWidget>());
    EXPECT_EQ(headers(t), (Strings{"Frequency( MHz )"}));
    EXPECT_EQ(itemCount(t), 0);
}

using ReceiverTablePage = RadioPagesTest;

TEST_F(ReceiverTablePage, AsksThenShowsTheReceiversBandTablesCountedFromOne) {
    harness->connectAs(1);
    RadioConfig::instance().setChannelTable(channels(456.0, 10), 0);
    RadioConfig::instance().setChannelTable(channels(440.0, 10), 1);
    RadioConfig::instance().setChannelTable(channels(420.0, 8), 2);
    harness->clearCalls();
    auto* page = open<RadioChannelWidgetK45>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(harness->calls(),
              (Strings{"Send_Radio_Module_Type_Query()", "Send_Radio_Channel_List_Query()",
                       "Send_Radio_Channel_List_All_Query()"}));
    EXPECT_TRUE(page->isQuerying());
    EXPECT_FALSE(page->getAction()->isEnabled());
    EXPECT_FALSE(frame->backAction()->isEnabled());
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    QTableWidget* t = tableOf(page);
    EXPECT_EQ(headers(t), (Strings{"High Frequency( MHz )", "Middle Frequency( MHz )",
                                   "Low Frequency( MHz )"}));
    EXPECT_EQ(rowLabels(t), (Strings{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(cell(t, 0, 0), "456.00");
    EXPECT_EQ(cell(t, 9, 1), "444.50");
    EXPECT_EQ(cell(t, 7, 2), "423.50");
    EXPECT_EQ(cell(t, 8, 2), "<none>");
    EXPECT_EQ(cell(t, 9, 2), "<none>");
    EXPECT_TRUE(page->getAction()->isEnabled());
    EXPECT_TRUE(frame->backAction()->isEnabled());
    EXPECT_FALSE(page->holdsWaitCursor());
}

TEST_F(ReceiverTablePage, EachReportedBandTakesTheNextColumnUnderItsOwnTitle) {
    harness->connectAs(1);
    RadioConfig::instance().setChannelTable(channels(440.0, 3), 1);
    RadioConfig::instance().setChannelTable(channels(420.0, 4), 2);
    auto* page = open<RadioChannelWidgetK45>();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    QTableWidget* t = tableOf(page);
    EXPECT_EQ(headers(t), (Strings{"Middle Frequency( MHz )", "Low Frequency( MHz )"}));
    EXPECT_EQ(cell(t, 0, 0), "440.00");
    EXPECT_EQ(cell(t, 3, 1), "421.50");
    EXPECT_EQ(t->rowCount(), 4);
}

TEST_F(ReceiverTablePage, ASingleListCountsFromZero) {
    harness->connectAs(1);
    std::vector<double> list;
    for (int i = 0; i < 16; ++i) {
        list.push_back(i == 0 ? 0.0 : 455.0 + 0.0125 * i);
    }
    RadioConfig::instance().setChannelFrequencies(list.data(), 16);
    auto* page = open<RadioChannelWidgetK45>();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    QTableWidget* t = tableOf(page);
    EXPECT_EQ(headers(t), (Strings{"Frequency( MHz )"}));
    ASSERT_EQ(t->rowCount(), 16);
    EXPECT_EQ(rowLabels(t).front(), "0");
    EXPECT_EQ(rowLabels(t).back(), "15");
    EXPECT_EQ(cell(t, 0, 0), "0.00");
    EXPECT_EQ(cell(t, 1, 0), "455.01");
}

QLabel* noteOf(QWidget* page) {
    return page->findChild<QLabel*>(QStringLiteral("lblNote"));
}

// The receiver sent no tables: the page says so at once, and the channel file's defaults are
// titled as the program's own, never as the receiver's.
TEST_F(ReceiverTablePage, WithoutReceiverListsTheChannelFilesDefaultsTitledAsSuch) {
    harness->connectAs(1);
    RadioConfig::instance().loadForType(7);
    auto* page = open<RadioChannelWidgetK45>();
    QLabel* note = noteOf(page);
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisibleTo(page));
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    QTableWidget* t = tableOf(page);
    EXPECT_EQ(headers(t),
              (Strings{"Default High( MHz )", "Default Middle( MHz )", "Default Low( MHz )"}));
    EXPECT_EQ(rowLabels(t).front(), "0");
    EXPECT_EQ(cell(t, 1, 0), "456.05");
    EXPECT_EQ(cell(t, 1, 2), "415.05");
    EXPECT_TRUE(note->isVisibleTo(page));
    EXPECT_EQ(note->text(),
              "The receiver sent no channel tables. Shown are the program's default channels for "
              "this radio, not the receiver's: press Get to ask again.");

    // Module 3: the middle band alone, by Get; the line goes while the receiver is asked.
    RadioConfig::instance().loadForType(3);
    page->getAction()->trigger();
    EXPECT_EQ(itemCount(t), 0);
    EXPECT_FALSE(note->isVisibleTo(page));
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    EXPECT_EQ(headers(t), (Strings{"Default Frequency( MHz )"}));
    EXPECT_EQ(cell(t, 9, 0), "450.00");
    EXPECT_TRUE(note->isVisibleTo(page));

    // The receiver's tables came: shown under their own titles, no line.
    RadioConfig::instance().setChannelTable(channels(456.0, 10), 0);
    page->getAction()->trigger();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    EXPECT_EQ(headers(t), (Strings{"High Frequency( MHz )"}));
    EXPECT_FALSE(note->isVisibleTo(page));
}

// The first receivers' channels lie above every band of the program's defaults (to 470 MHz), so
// none of them can pass for a default.
// The receiver's answers to the channel list queries: its single-band list (channel 0 at 0 MHz)
// and its three band tables, as the fake session hands them over.
void answerSingleList(ShellHarness& h, float first) {
    h.script().answer<void(QX_RADIO_CHANNEL_LIST_STRUCT&)>(
        "Get_Radio_Channel_List", [first](QX_RADIO_CHANNEL_LIST_STRUCT& l) {
            for (int i = 1; i < 10; ++i) {
                const float f = first + static_cast<float>(i);
                std::memcpy(&l.channel[i], &f, 4);
            }
        });
    h.fireFromThread(6, NEW_LINK_FLAG_RADIO_CHANNELS);
    ShellHarness::deliver();
}
void answerBandTables(ShellHarness& h, float first, int n) {
    h.script().answer<void(QX_RADIO_CHANNEL_LIST_EX_STRUCT&)>(
        "Get_Radio_Channel_List", [first, n](QX_RADIO_CHANNEL_LIST_EX_STRUCT& l) {
            for (auto* list : {&l.list1, &l.list2, &l.list3}) {
                for (int i = 0; i < n; ++i) {
                    QX_RADIO_CHANNEL_ENTRY e{};
                    const float f = first + static_cast<float>(i);
                    std::memcpy(&e.value, &f, 4);
                    e.flag = 1;
                    list->push_back(e);
                }
            }
        });
    h.fireFromThread(6, NEW_LINK_FLAG_RADIO_CHANNELS_ALL);
    ShellHarness::deliver();
}

bool anyCellStartsWith(const QTableWidget* t, const QString& prefix) {
    for (int r = 0; r < t->rowCount(); ++r) {
        for (int c = 0; c < t->columnCount(); ++c) {
            if (t->item(r, c) && t->item(r, c)->text().startsWith(prefix)) {
                return true;
            }
        }
    }
    return false;
}

// Within a connection the earlier answer stands; the next receiver starts from nothing of it:
// one that sends no tables gets the program's defaults titled as such, one that sends only its
// single-band list gets that list, never the last receiver's band tables.
TEST_F(ReceiverTablePage, ANewReceiverIsNeverShownTheLastOnesTables) {
    harness->connectAs(1);
    answerBandTables(*harness, 471.0f, 5);
    auto* page = open<RadioChannelWidgetK45>();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    QTableWidget* t = tableOf(page);
    EXPECT_EQ(headers(t), (Strings{"High Frequency( MHz )", "Middle Frequency( MHz )",
                                   "Low Frequency( MHz )"}));
    EXPECT_EQ(cell(t, 0, 0), "471.00");
    // Get again in the same connection: no answer this time, the earlier one holds.
    page->getAction()->trigger();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    EXPECT_EQ(cell(t, 4, 2), "475.00");

    harness->disconnect();
    harness->connectAs(1);  // answers nothing
    page = open<RadioChannelWidgetK45>();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    t = tableOf(page);
    EXPECT_FALSE(anyCellStartsWith(t, "47")) << "the last receiver's channels from 471 MHz";
    for (const std::string& title : headers(t)) {
        EXPECT_EQ(title.rfind("Default ", 0), 0u) << title;
    }
    EXPECT_TRUE(noteOf(page)->isVisibleTo(page));

    harness->disconnect();
    harness->connectAs(1);
    answerSingleList(*harness, 433.0f);  // its single-band list only
    page = open<RadioChannelWidgetK45>();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !page->isQuerying(); }));
    t = tableOf(page);
    EXPECT_EQ(headers(t), (Strings{"Frequency( MHz )"}));
    EXPECT_EQ(rowLabels(t).front(), "0");
    EXPECT_EQ(cell(t, 1, 0), "434.00");
    EXPECT_FALSE(anyCellStartsWith(t, "47"));
    EXPECT_FALSE(noteOf(page)->isVisibleTo(page));
}

// The new UHF panel's channel box offers the connected radio's channels, or the program's
// defaults for its module: never the last radio's, and picking a channel never fills in the
// last radio's frequency.
TEST_F(ReceiverTablePage, TheUhfPanelsChannelsAreNeverTheLastRadios) {
    Varnok::setUiScale(1.0);  // the panel's wait is run out below, after the answers
    // Back to the harness's scale however the test ends (an ASSERT returns early).
    const auto harnessScale = qScopeGuard([] { Varnok::setUiScale(0.0); });
    const auto openRadio = [this] {
        EXPECT_TRUE(loadRadio(*harness, 5));
        frame->onCommand(QStringLiteral("DataLink"));
        ShellHarness::deliver();
        auto* page = qobject_cast<Varnok::DataLinkWidget*>(frame->page("DataLink"));
        EXPECT_NE(page, nullptr);
        NewReceiver rx(*harness);
        rx.mode(1);
        rx.frequency(455.0f);
        fireOwnTimers(page->radioPanel());
        ShellHarness::deliver();
        return page->radioPanel();
    };
    const auto offersTheFirstRadios = [](const Varnok::RadioWidget* r) {
        for (double f : r->channels()) {
            if (f >= 470.5 && f < 476.0) {
                return true;
            }
        }
        return false;
    };
    harness->connectAs(1);
    answerBandTables(*harness, 471.0f, 5);
    Varnok::RadioWidget* radio = openRadio();
    ASSERT_NE(radio, nullptr);
    EXPECT_TRUE(offersTheFirstRadios(radio)) << "the first radio's own channels";

    harness->disconnect();
    harness->connectAs(1);  // the same module type, no tables
    radio = openRadio();
    ASSERT_NE(radio, nullptr);
    EXPECT_FALSE(offersTheFirstRadios(radio));
    auto* f = radio->form();
    for (int i = 1; i < f->cbChannel->count(); ++i) {
        f->cbChannel->setCurrentIndex(i);
        emit f->cbChannel->activated(i);
        EXPECT_FALSE(f->sbFreq->value() >= 470.5 && f->sbFreq->value() < 476.0)
            << "channel " << i << " gives " << f->sbFreq->value();
    }
    frame->onCommand(QStringLiteral("Connection"));
}

TEST_F(ReceiverTablePage, LeavingMidWaitShowsNoTableAndGivesTheCursorBack) {
    harness->connectAs(1);
    RadioConfig::instance().setChannelTable(channels(456.0, 10), 0);
    auto* page = open<RadioChannelWidgetK45>();
    EXPECT_TRUE(page->holdsWaitCursor());
    frame->onCommand(QStringLiteral("Connection"));
    ShellHarness::deliver();
    EXPECT_FALSE(page->isQuerying());
    EXPECT_FALSE(page->holdsWaitCursor());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(itemCount(tableOf(page)), 0);
    EXPECT_TRUE(page->getAction()->isEnabled());
}

}  // namespace
}  // namespace varnok_test
