// The one description of the old protocol's '@' items (Em_OldAtItems.def) against itself, the
// reply decoder and the command builders: each item once, each code asked and set once, each
// flag one bit of its category and no hand-written flag's bit but for a listed share, and each
// one-byte value read from its place and sent in one byte under its row's codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "Em_OldAtItems.h"
#include "Em_OldProtocol.h"
#include "Em_OldReceiver.h"
#include "Em_OldTestFrames.h"
#include "OldCmdDecode.h"

using namespace Brevan2011::BVParse;

namespace {

// The flag values are the library's interface: a row's bit must keep the value callers know.
static_assert(OLD_VI_NETWORK == 0x20000000u);
static_assert(OLD_VI_MODEM_VERSION == 0x01000000u);
static_assert(OLD_VI_RADIO_FREQ == 0x02000000u);
static_assert(OLD_VI_GPRS_STATUS == 0x08000000u);
static_assert(OLD_VI_SIGNAL == 0x00200000u);
static_assert(OLD_VI_STATUS4 == 0x00800000u);
static_assert(OLD_VI_GPRS_ERROR == 0x00100000u);
static_assert(OLD_VI_CORS_MODE == 0x00400000u);
static_assert(OLD_VI_AUTO_LOGIN == 0x00010000u);
static_assert(OLD_VI_SOURCE_LIST == 0x00001000u);
static_assert(OLD_VI_RADIO_POWER == 0x00004000u);
static_assert(OLD_VI_AIR_BAUD == 0x00008000u);
static_assert(OLD_VI_SENSITIVITY == 0x00000800u);
static_assert(OLD_VI_FEC == 0x00000010u);
static_assert(OLD_VI_CHANNEL_FREQS == 0x00000400u);
static_assert(OLD_VI_SPACING == 0x00000040u);
static_assert(OLD_VI_CALLSIGN == 0x00000020u);
static_assert(OLD_VI_CHANNEL_TYPES == 0x00000200u);

struct Row {
    const char* name;
    std::uint8_t reply;
    std::int32_t category;
    std::uint32_t flag;
    std::string flagName;
    bool sharesFlag;
    std::uint8_t query;
    std::uint8_t set;
    std::int32_t Em_OldRadioRecord::*radio;
    std::int32_t Em_OldWirelessRecord::*wireless;
    // A member the row declares: its value before any reply.
    std::optional<std::int32_t> initial;
    std::int32_t Radio_Codes::*reported;
    std::string read;
};

#define TEST_CATEGORY_Reply MSG_OLD_REPLY
#define TEST_CATEGORY_ReplyEx MSG_OLD_REPLY_EX
#define TEST_CATEGORY_None 0
#define TEST_FLAG_Flag(NAME, bit) NAME, #NAME, false
#define TEST_FLAG_SameFlag(NAME) NAME, #NAME, true
#define TEST_FLAG_NoFlag 0u, "", false
#define TEST_FIELD_Radio(member) &Em_OldRadioRecord::member, nullptr, std::nullopt
#define TEST_FIELD_RadioMember(member, initial) \
    &Em_OldRadioRecord::member, nullptr, std::optional<std::int32_t>(initial)
#define TEST_FIELD_Wireless(member) nullptr, &Em_OldWirelessRecord::member, std::nullopt
#define TEST_FIELD_Many nullptr, nullptr, std::nullopt
#define TEST_CODE_Code(member) &Radio_Codes::member
#define TEST_CODE_NoCode nullptr

const Row kRows[] = {
#define OLD_AT_ITEM(name, reply, category, flag, query, set, field, reported, read, api) \
    {#name, reply, TEST_CATEGORY_##category, TEST_FLAG_##flag,                           \
     query, set,   TEST_FIELD_##field,       TEST_CODE_##reported,                       \
     #read},
#include "BVParse/Em_OldAtItems.def"
#undef OLD_AT_ITEM
};

TEST(OldAtItemTable, EachItemOnceAndEachCodeAskedOrSetOnce) {
    std::set<std::string> names;
    std::set<int> replies;
    std::map<int, std::string> sent;  // every code a builder sends, query or set
    for (const Row& r : kRows) {
        EXPECT_TRUE(names.insert(r.name).second) << r.name << " is described twice";
        EXPECT_TRUE(r.query != 0 || r.set != 0) << r.name << " is neither asked for nor set";
        if (r.reply != 0) {
            EXPECT_TRUE(replies.insert(r.reply).second)
                << r.name << ": reply code " << int(r.reply) << " is described twice";
        } else {
            EXPECT_EQ(r.read, "NotRead") << r.name << " is read from no reply";
        }
        if (r.query != 0) {
            EXPECT_EQ(r.query, r.reply) << r.name << "'s reply comes back under its query's code";
        }
        for (std::uint8_t code : {r.query, r.set}) {
            if (code == 0) {
                continue;
            }
            const auto taken = sent.emplace(code, r.name);
            EXPECT_TRUE(taken.second) << r.name << " sends code " << int(code) << ", which "
                                      << taken.first->second << " sends too";
        }
    }
}

TEST(OldAtItemTable, EachFlagIsOneItemsBitInItsCategoryUnlessTheRowSaysItIsShared) {
    std::map<std::int32_t, std::map<std::uint32_t, std::string>> bits;
    std::map<std::string, std::string> definedBy;
    for (const Row& r : kRows) {
        EXPECT_EQ(r.flag == 0, r.category == 0) << r.name << ": a reported reply raises a flag";
        if (r.flag == 0 || r.sharesFlag) {
            continue;
        }
        EXPECT_TRUE(r.flag != 0 && (r.flag & (r.flag - 1)) == 0) << r.name;
        EXPECT_TRUE(definedBy.emplace(r.flagName, r.name).second)
            << r.name << " defines " << r.flagName << " again";
        const auto taken = bits[r.category].emplace(r.flag, r.name);
        EXPECT_TRUE(taken.second) << r.name << "'s flag " << r.flagName << " is the bit of "
                                  << taken.first->second;
    }
    for (const Row& r : kRows) {
        if (r.sharesFlag) {
            const auto owner = definedBy.find(r.flagName);
            ASSERT_NE(owner, definedBy.end()) << r.name << " shares a flag no row defines";
            EXPECT_NE(owner->second, r.name);
        }
    }
}

// The hand-written flags of the categories the '@' replies report under. The program finds a
// reply's answer by category and bit, so an item on one of these bits is taken for that reply.
struct HandFlag {
    std::int32_t category;
    const char* name;
    std::uint32_t bit;
};

#define HAND_FLAG(category, NAME) \
    { category, #NAME, NAME }
const HandFlag kHandFlags[] = {
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_BUBBLE),
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_STATIC_TIME),
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_FIRMWARE_DB),
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_CLOSE_ACK),
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_FB),
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_GPRS_LIST),
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_GPRS_DIFF),
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_SX),
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_SC),
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_BATTERY_CLASS),
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_BATTERY),
    HAND_FLAG(MSG_OLD_REPLY, OLD_FLAG_DEVICE_INFO),
    HAND_FLAG(MSG_OLD_REPLY_EX, OLD_EX_FLAG_FM_FULL),
    HAND_FLAG(MSG_OLD_REPLY_EX, OLD_EX_FLAG_FM),
    HAND_FLAG(MSG_OLD_REPLY_EX, OLD_EX_FLAG_FW_FULL),
    HAND_FLAG(MSG_OLD_REPLY_EX, OLD_EX_FLAG_FW),
    HAND_FLAG(MSG_OLD_REPLY_EX, OLD_EX_FLAG_FT),
    HAND_FLAG(MSG_OLD_REPLY_EX, OLD_EX_FLAG_FJ_FULL),
    HAND_FLAG(MSG_OLD_REPLY_EX, OLD_EX_FLAG_FJ),
    HAND_FLAG(MSG_OLD_REPLY_EX, OLD_EX_FLAG_FK),
    HAND_FLAG(MSG_OLD_REPLY_EX, OLD_EX_FLAG_RC),
    HAND_FLAG(MSG_OLD_REPLY_EX, OLD_EX_FLAG_FC),
};
#undef HAND_FLAG

// A bit an item shares with a hand-written flag on purpose, and why.
struct Share {
    const char* item;
    const char* flag;
    const char* reason;
};

const Share kShares[] = {
    {"OLD_VI_SOURCE_LIST", "OLD_FLAG_GPRS_LIST",
     "a 't' reply and a VM reply both bring a source-list piece into the one record the same "
     "answer reads"},
};

TEST(OldAtItemTable, NoItemTakesTheBitOfAHandWrittenFlagUnlessTheShareIsListed) {
    std::set<std::pair<std::string, std::string>> seen;
    for (const Row& r : kRows) {
        if (r.flag == 0 || r.sharesFlag) {
            continue;
        }
        for (const HandFlag& f : kHandFlags) {
            if (f.category != r.category || (f.bit & r.flag) == 0) {
                continue;
            }
            const auto listed =
                std::find_if(std::begin(kShares), std::end(kShares), [&](const Share& s) {
                    return r.flagName == s.item && f.name == std::string(s.flag);
                });
            EXPECT_TRUE(listed != std::end(kShares))
                << r.name << "'s " << r.flagName << " is the bit of " << f.name
                << ": its reply would be taken for that reply's answer";
            seen.emplace(r.flagName, f.name);
        }
    }
    // A listed share that no longer holds says nothing true.
    for (const Share& s : kShares) {
        EXPECT_EQ(seen.count({s.item, s.flag}), 1u)
            << s.item << " no longer shares " << s.flag << "'s bit (" << s.reason << ")";
    }
}

// Every '@' code: a row's reply reports under the row's category and flag when it reads,
// any other code reports nothing.
TEST(OldAtItemTable, TheDecoderAnswersEachRowsReplyAndNoOtherCode) {
    std::map<int, const Row*> byReply;
    for (const Row& r : kRows) {
        if (r.reply != 0) {
            byReply[r.reply] = &r;
        }
    }
    for (int c = 0; c < 256; ++c) {
        Em_OldReceiver rx;
        const oldtest::Bytes m = oldtest::AtReply(static_cast<std::uint8_t>(c), {1, 1});
        bool wait = false;
        const Em_OldReport report = rx.Decode_AtFrame(m.data(), m.size(), &wait);
        const auto it = byReply.find(c);
        if (it == byReply.end() || report.flags == 0) {
            EXPECT_EQ(report.flags, 0u) << "code " << c << " is no row's reply";
            EXPECT_EQ(report.category, 0) << "code " << c;
            continue;
        }
        EXPECT_EQ(report.flags, it->second->flag) << it->second->name;
        EXPECT_EQ(report.category, it->second->category) << it->second->name;
    }
}

// A one-byte value is read from its place only, into its row's field, with the code as sent
// beside a folded one; a member the row declares holds its initial value until then.
TEST(OldAtItemTable, EachOneByteValueIsReadFromItsPlaceIntoItsRowsField) {
    for (const Row& r : kRows) {
        if (r.radio == nullptr && r.wireless == nullptr) {
            continue;
        }
        if (r.initial) {
            EXPECT_EQ(Em_OldReceiver().radio.*r.radio, *r.initial) << r.name << " before a reply";
        }
        const bool atEight = r.read == "Byte(8)";
        for (int v = 0; v < 256; ++v) {
            Em_OldReceiver rx;
            const std::uint8_t value = static_cast<std::uint8_t>(v);
            // The other byte beside the value is one the value is not.
            const std::uint8_t other = static_cast<std::uint8_t>(v ^ 0x5A);
            const oldtest::Bytes data =
                atEight ? oldtest::Bytes{other, value} : oldtest::Bytes{value, other};
            const oldtest::Bytes m = oldtest::AtReply(r.reply, data);
            bool wait = false;
            const Em_OldReport report = rx.Decode_AtFrame(m.data(), m.size(), &wait);
            ASSERT_EQ(report.flags, r.flag) << r.name;
            if (r.wireless != nullptr) {
                EXPECT_EQ(rx.wireless.*r.wireless, v) << r.name;
                continue;
            }
            ASSERT_NE(r.reported, nullptr) << r.name << ": a folded value keeps its code";
            EXPECT_EQ(rx.radio.reported.*r.reported, v) << r.name;
            const std::int32_t folded = rx.radio.*r.radio;
            EXPECT_TRUE(folded == v || folded == -1 || folded == 0) << r.name << " " << v;
        }
    }
}

// The radio's one-byte settings: the set sends the value in one byte under the row's set code,
// the query sends nothing under its query code, and the reply to it lands in the row's field.
TEST(OldAtItemTable, EachRadioSettingIsSentAndReadUnderItsRowsCodes) {
    using Build = std::function<void(Em_OldProtocol&, Cmd_List&, std::uint8_t)>;
    struct Builders {
        int radioType;
        Build set;
        Build query;
    };
    const std::map<std::string, Builders> builders = {
        {"RadioPower",
         {8,
          [](Em_OldProtocol& p, Cmd_List& c, std::uint8_t v) {
              p.Set_Radio_Power(c, static_cast<Radio_Power>(v));
          },
          [](Em_OldProtocol& p, Cmd_List& c, std::uint8_t) { p.Get_Radio_Power(c); }}},
        {"AirBaud",
         {6,
          [](Em_OldProtocol& p, Cmd_List& c, std::uint8_t v) {
              p.Set_Radio_Baudrate(c, static_cast<Radio_Baudrate>(v));
          },
          [](Em_OldProtocol& p, Cmd_List& c, std::uint8_t) { p.Get_Cmd_Radio_Baudrate(c); }}},
        {"Sensitivity",
         {8,
          [](Em_OldProtocol& p, Cmd_List& c, std::uint8_t v) {
              p.Set_Radio_Sensitivity(c, static_cast<Rdo_Sensitv>(v));
          },
          [](Em_OldProtocol& p, Cmd_List& c, std::uint8_t) { p.Get_Cmd_Radio_Sensitivity(c); }}},
        {"Fec",
         {8, [](Em_OldProtocol& p, Cmd_List& c, std::uint8_t v) { p.Set_Radio_FEC(c, v != 0); },
          [](Em_OldProtocol& p, Cmd_List& c, std::uint8_t) { p.Get_Cmd_Radio_FEC(c); }}},
        {"Spacing",
         {8,
          [](Em_OldProtocol& p, Cmd_List& c, std::uint8_t v) {
              p.Set_Radio_ChannelSpace(c, static_cast<Channel_Space>(v));
          },
          [](Em_OldProtocol& p, Cmd_List& c, std::uint8_t) { p.Get_Cmd_Radio_ChannelSpace(c); }}},
    };
    size_t checked = 0;
    for (const Row& r : kRows) {
        if (r.radio == nullptr) {
            continue;
        }
        const auto b = builders.find(r.name);
        ASSERT_NE(b, builders.end()) << r.name << " has no builder in this test";
        ++checked;
        Em_OldProtocol p;
        p.Receiver().radio.radioType = b->second.radioType;
        Cmd_List set;
        b->second.set(p, set, 1);
        ASSERT_EQ(set.size(), 1u) << r.name;
        const auto s = oldcmd::DecodeAt(oldcmd::Decode(set[0]));
        EXPECT_EQ(s.command, r.set) << r.name;
        EXPECT_EQ(s.data, oldcmd::Bytes{1}) << r.name << " is not sent in one byte";
        Cmd_List query;
        b->second.query(p, query, 0);
        ASSERT_EQ(query.size(), 1u) << r.name;
        const auto q = oldcmd::DecodeAt(oldcmd::Decode(query[0]));
        EXPECT_EQ(q.command, r.query) << r.name;
        EXPECT_TRUE(q.data.empty()) << r.name << "'s query carries a value";
        const oldtest::Bytes m = oldtest::AtReply(q.command, {1});
        bool wait = false;
        p.Receiver().Decode_AtFrame(m.data(), m.size(), &wait);
        EXPECT_EQ(p.Receiver().radio.*r.radio, 1) << r.name;
    }
    EXPECT_EQ(checked, builders.size());
}

}  // namespace
