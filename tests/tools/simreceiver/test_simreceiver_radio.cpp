// The simulated receiver's radio channel tables against a real session: the old protocol's
// sixteen channels, their use and the spacing, read back after a set; the new protocol's lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "SimSession.h"

namespace varnok_test {
namespace {

namespace BV = Brevan2011::BVParse;

// Report bits this file waits on; each is matched together with a category number through
// Reports::waitFor and Reports::count, and tests may OR them to count several at once.
constexpr std::uint32_t kChannelFreqs = 0x400;
constexpr std::uint32_t kChannelTypes = 0x200;
constexpr std::uint32_t kChannelList = 0x40000;
constexpr std::uint32_t kChannelTables = 0x80000;
constexpr std::uint32_t kCallSign = 0x800000;

// A bounded poll until that many reports of the bits have come.
bool waitForCount(int category, std::uint32_t bits, std::size_t count) {
    // The deadline is fixed once, so the total wait stays bounded by kWaitMs however many polls it
    // takes; the count is checked before the clock, so a report already in hand returns true at
    // once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (Reports::instance().count(category, bits) < count) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Only the first three channels and first three uses are scripted; the session still reads sixteen
// entries of each, and the rest come back as zero.
TEST(SimReceiverRadio, OldProtocolChannelTableIsReadAndWrittenBack) {
    SimSession link(
        "protocol=old channel_counts=0,36400,36401 channel_types=1,2,3 channel_spacing=1",
        BV::MAINBD_NOVATEL);
    ASSERT_TRUE(link.openTcp());
    auto& s = link.session();
    s.Query_Radio_ChannelList_Freq();
    s.Query_Radio_ChannelList_Type();
    ASSERT_TRUE(Reports::instance().waitFor(8, kChannelFreqs, kWaitMs));
    ASSERT_TRUE(Reports::instance().waitFor(8, kChannelTypes, kWaitMs));
    std::vector<double> freqs;
    std::vector<int> types;
    s.Get_Radio_ChannelList_Freq(freqs);
    s.Get_Radio_ChannelList_Type(types);
    ASSERT_EQ(freqs.size(), 16u);
    EXPECT_EQ(freqs[0], 0.0);
    EXPECT_EQ(freqs[1], 36400.0);
    EXPECT_EQ(freqs[2], 36401.0);
    EXPECT_EQ(freqs[15], 0.0);  // not scripted
    ASSERT_EQ(types.size(), 16u);
    EXPECT_EQ(types[0], 1);
    EXPECT_EQ(types[2], 3);
    EXPECT_EQ(types[3], 0);

    // Channel 5 to 455.0125 MHz at 12.5 kHz, channel 2 receive only; read back.
    s.Set_Radio_Channel_Freq(5, 455.0125, BV::CHANNEL_SPACE_12_5);
    s.Set_Radio_Channel_Type(2, static_cast<BV::Rdo_Channel_Type>(1));
    // Waits until the simulator has taken the use set, so the queries that follow are not answered
    // from the table as it stood before the sets.
    ASSERT_TRUE(link.sim().waitForRequest("Set_Radio_Channel_Type", kWaitMs));
    s.Query_Radio_ChannelList_Freq();
    s.Query_Radio_ChannelList_Type();
    // A count of two is needed here because the first answer is already counted, so waitFor on the
    // same bits would return at once.
    ASSERT_TRUE(waitForCount(8, kChannelFreqs, 2));
    ASSERT_TRUE(waitForCount(8, kChannelTypes, 2));
    s.Get_Radio_ChannelList_Freq(freqs);
    s.Get_Radio_ChannelList_Type(types);
    // Traced: 455.0125 MHz is 455012.5 kHz, and 455012.5 / 12.5 = 36401 grid steps, the same count
    // channel 2 already held.
    EXPECT_EQ(freqs[5], 36401.0);
    EXPECT_EQ(freqs[1], 36400.0);
    EXPECT_EQ(types[2], 1);
    // rfind at position 0 is a prefix test: the script's own table now holds the new count at
    // index 5.
    EXPECT_EQ(link.sim().value("channel_counts").rfind("0,36400,36401,0,0,36401,0", 0), 0u);
    // The keep-alive (Send_200Data) may reach the line before the first query.
    auto names = link.sim().requestNames();
    // Removes every keep-alive, wherever it fell, so the first remaining request must be the first
    // query the test sent.
    names.erase(std::remove(names.begin(), names.end(), "Send_200Data"), names.end());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "Query_Radio_ChannelList_Freq");
}

// channel_types_answered=8: the use query answers the first eight uses alone; a set still
// reaches a channel beyond them, which a full answer then reads back.
TEST(SimReceiverRadio, OldProtocolShortUseAnswerCarriesTheFirstUses) {
    SimSession link(
        "protocol=old channel_types=1,2,3,255,1,2,3,0,2,2,2,2,2,2,2,2 "
        "channel_types_answered=8",
        BV::MAINBD_NOVATEL);
    ASSERT_TRUE(link.openTcp());
    auto& s = link.session();
    s.Query_Radio_ChannelList_Type();
    ASSERT_TRUE(Reports::instance().waitFor(8, kChannelTypes, kWaitMs))
        << "the short use answer was not reported";
    std::vector<int> types;
    s.Get_Radio_ChannelList_Type(types);
    // With eight uses answered, the getter returns a vector of eight rather than sixteen padded
    // with zeros.
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 255, 1, 2, 3, 0}));

    s.Set_Radio_Channel_Type(12, static_cast<BV::Rdo_Channel_Type>(1));
    ASSERT_TRUE(link.sim().waitForRequest("Set_Radio_Channel_Type", kWaitMs));
    // Changes the script while the link is open, so the next use query answers all sixteen
    // entries.
    ASSERT_TRUE(link.sim().set("channel_types_answered", "16"));
    s.Query_Radio_ChannelList_Type();
    ASSERT_TRUE(waitForCount(8, kChannelTypes, 2)) << "the full use answer was not reported";
    // Only index 12 differs from the starting script (2 became 1), which shows the set reached a
    // channel beyond the short answer.
    EXPECT_EQ(link.sim().value("channel_types"), "1,2,3,255,1,2,3,0,2,2,2,2,1,2,2,2");
    s.Get_Radio_ChannelList_Type(types);
    ASSERT_EQ(types.size(), 16u);
    EXPECT_EQ(types[12], 1);
    EXPECT_EQ(types[15], 2);
}

// Tables are separated by '/', so "410.5,411/430.0125/" gives two entries in the first list, one
// in the second and an empty third.
TEST(SimReceiverRadio, NewProtocolChannelListsOnlyWhenScripted) {
    SimSession link(
        "protocol=new radio_channels=0,456.05,456.55 "
        "radio_channel_tables=410.5,411/430.0125/",
        BV::MAINBD_NEWPROTOCOL);
    ASSERT_TRUE(link.openTcp());
    auto& s = link.session();
    s.Send_Radio_Channel_List_Query();
    s.Send_Radio_Channel_List_All_Query();
    ASSERT_TRUE(Reports::instance().waitFor(6, kChannelList, kWaitMs));
    ASSERT_TRUE(Reports::instance().waitFor(6, kChannelTables, kWaitMs));
    BV::QX_RADIO_CHANNEL_LIST_STRUCT list{};
    s.Get_Radio_Channel_List(list);
    float f = 0;
    // The channel slots carry a float's bits; memcpy reads them without breaking aliasing rules.
    std::memcpy(&f, &list.channel[1], sizeof f);
    EXPECT_FLOAT_EQ(f, 456.05f);
    std::memcpy(&f, &list.channel[9], sizeof f);
    // Slot 9 lies past the three scripted channels and holds zero.
    EXPECT_EQ(f, 0.0f);
    BV::QX_RADIO_CHANNEL_LIST_EX_STRUCT tables;
    s.Get_Radio_Channel_List(tables);
    ASSERT_EQ(tables.list1.size(), 2u);
    ASSERT_EQ(tables.list2.size(), 1u);
    EXPECT_TRUE(tables.list3.empty());
    const std::uint32_t bits = tables.list2[0].value;
    std::memcpy(&f, &bits, sizeof f);
    EXPECT_FLOAT_EQ(f, 430.0125f);
}

TEST(SimReceiverRadio, NewProtocolWithoutListsAnswersNothing) {
    SimSession link("protocol=new", BV::MAINBD_NEWPROTOCOL);
    ASSERT_TRUE(link.openTcp());
    link.session().Send_Radio_Channel_List_Query();
    link.session().Send_Radio_Channel_List_All_Query();
    link.session().Send_Battery();
    // The battery answer is the one report awaited, and only after it arrives does the test check
    // that no list report was counted.
    ASSERT_TRUE(Reports::instance().waitFor(4, 0x1, kWaitMs));
    EXPECT_EQ(Reports::instance().count(6, kChannelList | kChannelTables), 0u);
}

TEST(SimReceiverRadio, NewProtocolRadioSetsAreReadBack) {
    SimSession link("protocol=new radio_frequency=455.05 radio_power=10", BV::MAINBD_NEWPROTOCOL);
    ASSERT_TRUE(link.openTcp());
    auto& s = link.session();
    const float mhz = 456.0125f;
    const unsigned int power = 20;
    const unsigned int stepper = 250;
    const unsigned int airBaud = 19200;
    s.Send_Radio_Frequency(&mhz);
    s.Send_Radio_Power(&power);
    s.Send_Radio_Stepper(&stepper);
    s.Send_Radio_Air_Baud(&airBaud);
    // A frequency that is no number leaves the kept one.
    const float nan = std::nanf("");
    s.Send_Radio_Frequency(&nan);
    s.Send_Radio_Frequency(nullptr);
    s.Send_Radio_Power(nullptr);
    s.Send_Radio_Stepper(nullptr);
    // One wait per reported bit, because the three null-argument queries each raise their own
    // report.
    ASSERT_TRUE(Reports::instance().waitFor(6, 0x1, kWaitMs));
    ASSERT_TRUE(Reports::instance().waitFor(6, 0x2, kWaitMs));
    ASSERT_TRUE(Reports::instance().waitFor(6, 0x4, kWaitMs));
    EXPECT_FLOAT_EQ(s.Get_Radio_Frequency(), mhz);
    EXPECT_EQ(s.Get_Radio_Power_V2(), power);
    EXPECT_EQ(s.Get_Radio_Stepper(), stepper);
    // Air baud is read back from the simulator's script, not from a session getter.
    EXPECT_EQ(link.sim().value("radio_air_baud"), "19200");
}

TEST(SimReceiverRadio, NewProtocolCallSignQueryCanGoUnanswered) {
    SimSession link("protocol=new radio_callsign=010A564B32 radio_callsign_silent=1",
                    BV::MAINBD_NEWPROTOCOL);
    ASSERT_TRUE(link.openTcp());
    link.session().Send_Radio_Callsign(nullptr);
    link.session().Send_Battery();
    ASSERT_TRUE(Reports::instance().waitFor(4, 0x1, kWaitMs));
    // The battery report shows the link answered later requests, yet no call-sign report was
    // counted.
    EXPECT_EQ(Reports::instance().count(6, kCallSign), 0u);
    // Answered again, it is the record as kept.
    ASSERT_TRUE(link.sim().set("radio_callsign_silent", "0"));
    link.session().Send_Radio_Callsign(nullptr);
    ASSERT_TRUE(Reports::instance().waitFor(6, kCallSign, kWaitMs));
    BV::QX_RADIO_CALLSIGN_STRUCT record{};
    link.session().Get_Radio_Callsign(record);
    EXPECT_STREQ(record.text, "VK2");
    EXPECT_EQ(record.b2, 10);
    // Answering the query leaves the scripted record unchanged.
    EXPECT_EQ(link.sim().value("radio_callsign"), "010A564B32");
}

}  // namespace
}  // namespace varnok_test
