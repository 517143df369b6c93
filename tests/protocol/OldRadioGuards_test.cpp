// Each old radio setting's builder guard against the capability bit its row of the device
// layer's settings table names (VARNOK_OLD_RADIO_SETTINGS): for every radio type of the band
// table, the builder makes the Set exactly when the radio's capability word has that bit. The
// device layer sends a Set only under its bit, and the radio panel shows its row under the
// same bit (link_fields_test.cpp holds the panel's bits against the same rows), so a guard
// that drifts from the bit drops a Set the page offered or builds one no page can send.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "../../app/device/radio_settings.h"
#include "Em_OldProtocol.h"
#include "Em_OldRadio.h"
#include "Em_OldReceiver.h"

using namespace Brevan2011::BVParse;

namespace {

struct RowBit {
    const char* op;
    int bit;
};

#define GUARD_SET(Op, Bit, member, M) {#Op, Bit},
#define GUARD_VALUE(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal) {#Op, Bit},
const RowBit kRowBits[] = {VARNOK_OLD_RADIO_SETTINGS(GUARD_SET, GUARD_VALUE)};
#undef GUARD_SET
#undef GUARD_VALUE

TEST(OldRadioGuards, EachSetIsBuiltExactlyForTheRadiosWhoseWordHasItsRowsBit) {
    using Build = std::function<void(Em_OldProtocol&, Cmd_List&, double mhz)>;
    const std::map<std::string, Build> builders = {
        {"Radio_Power", [](Em_OldProtocol& p, Cmd_List& c,
                           double) { p.Set_Radio_Power(c, static_cast<Radio_Power>(2)); }},
        {"Radio_Baudrate", [](Em_OldProtocol& p, Cmd_List& c,
                              double) { p.Set_Radio_Baudrate(c, static_cast<Radio_Baudrate>(0)); }},
        {"Radio_Sensitivity",
         [](Em_OldProtocol& p, Cmd_List& c, double) {
             p.Set_Radio_Sensitivity(c, static_cast<Rdo_Sensitv>(1));
         }},
        {"Radio_ChannelSpace",
         [](Em_OldProtocol& p, Cmd_List& c, double) {
             p.Set_Radio_ChannelSpace(c, static_cast<Channel_Space>(0));
         }},
        {"Radio_Frq", [](Em_OldProtocol& p, Cmd_List& c, double mhz) { p.Set_Radio_Frq(c, mhz); }},
        {"Radio_FEC", [](Em_OldProtocol& p, Cmd_List& c, double) { p.Set_Radio_FEC(c, true); }},
        {"Radio_Callsign",
         [](Em_OldProtocol& p, Cmd_List& c, double) {
             Radio_Callsign sign{};
             sign.on = 1;
             sign.interval = 10;
             sign.text[0] = 'A';
             sign.length = 1;
             p.Set_Radio_Callsign(c, sign);
         }},
    };
    // Where the library builds a Set for a radio whose word lacks the row's bit: harmless,
    // since the device layer never sends it there, but listed so that no new case comes
    // unseen. The other way (a bit the builder refuses) would drop a Set the page offered.
    const std::set<std::pair<std::string, int>> buildsWithoutTheBit = {
        {"Radio_Baudrate", 6},  // the library's air-baud types are 1 to 10 but 8
        {"Radio_Baudrate", 7},
    };
    std::set<std::string> rows;
    for (const RowBit& row : kRowBits) {
        rows.insert(row.op);
        ASSERT_NE(builders.find(row.op), builders.end())
            << row.op << " has a row and no builder in this test";
    }
    EXPECT_EQ(rows.size(), builders.size()) << "a builder here has no row";
    for (int type = 1; type <= 10; ++type) {
        Em_OldProtocol p;
        p.Receiver().deviceBlockSeen = 1;
        p.Receiver().modemVersionSeen = 1;
        p.Receiver().radio.radioType = type;
        Radio_ApplyBand(p.Receiver().radio);
        Radio_Info info{};
        ASSERT_EQ(p.Get_Radio_Info(info), 2) << "type " << type;
        for (const RowBit& row : kRowBits) {
            Cmd_List cmds;
            builders.at(row.op)(p, cmds, (info.lower + info.upper) / 2);
            const bool bit = (info.wordC >> row.bit & 1u) != 0;
            EXPECT_EQ(!cmds.empty(), bit || buildsWithoutTheBit.count({row.op, type}) != 0)
                << row.op << " on a type-" << type << " radio: bit " << row.bit << " of 0x"
                << std::hex << info.wordC;
        }
    }
}

}  // namespace
