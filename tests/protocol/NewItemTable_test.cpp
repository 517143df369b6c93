// The one description of the new protocol's items (Em_NewItems.def) against itself and
// against the encoder and the decoder that read it: each tag once, each decoded item's flag
// named under its group's category, and every width the description gives read and written
// exactly, never past the value (the values sit in heap blocks of their exact length).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BVParse/Em_NewPacket.h"
#include "BVParse/Em_NewRecords.h"
#include "Em_NewItemTable.h"
#include "Em_NewItems.h"
#include "Em_OemNewData.h"

using namespace Brevan2011::BVParse;

namespace {

struct Described {
    const char* name;
    uint16_t tag;
    NewLen rule;
    uint32_t len;
    uint32_t flag;
    std::string flagName;
    bool sharesFlag;  // raises the flag another row defines
    std::string field;
};

// TEST_FLAG_NAME pastes a row's flag argument onto TEST_FLAG_NAME_, so Flag(NAME, bit) becomes
// "NAME", false, SameFlag(NAME) becomes "NAME", true, and NoFlag becomes "NEW_NO_FLAG", false;
// each form fills both flagName and sharesFlag at once.
#define TEST_FLAG_NAME(flag) TEST_FLAG_NAME_##flag
#define TEST_FLAG_NAME_Flag(NAME, bit) #NAME, false
#define TEST_FLAG_NAME_SameFlag(NAME) #NAME, true
#define TEST_FLAG_NAME_NoFlag "NEW_NO_FLAG", false

// One element per NEW_ITEM row, in the order of Em_NewItems.def. The tests pair element i with row
// i of NewTag_Table, so both must be expanded from the same file in the same order.
const Described kDescribed[] = {
#define NEW_ITEM(name, tag, wire, n, need, rule, len, flag, field, api) \
    {#name, tag, NewLen::rule, len, NEW_FLAG(flag), TEST_FLAG_NAME(flag), #field},
#include "BVParse/Em_NewItems.def"
#undef NEW_ITEM
};

// The flag values are the library's interface: a row's bit must keep the value callers know.
static_assert(NEW_GNSS_FLAG_DIFF_TYPE == 0x00000001u);
static_assert(NEW_GNSS_FLAG_PDOP_MASK == 0x00000002u);
static_assert(NEW_GNSS_FLAG_ELEV_MASK == 0x00000004u);
static_assert(NEW_GNSS_FLAG_BASE_SET == 0x00000008u);
static_assert(NEW_GNSS_FLAG_DATA_A == 0x00000010u);
static_assert(NEW_GNSS_FLAG_OBS_DATA == 0x00000020u);
static_assert(NEW_GNSS_FLAG_FIX == 0x00000040u);
static_assert(NEW_GNSS_FLAG_TIME == 0x00000080u);
static_assert(NEW_GNSS_FLAG_ERRORS == 0x00000100u);
static_assert(NEW_GNSS_FLAG_POSITION == 0x00000200u);
static_assert(NEW_GNSS_FLAG_DOPS == 0x00000400u);
static_assert(NEW_GNSS_FLAG_SATELLITES == 0x00000800u);
static_assert(NEW_GNSS_FLAG_BASE_POSITION == 0x00001000u);
static_assert(NEW_GNSS_FLAG_EBUBBLE == 0x00002000u);
static_assert(NEW_GNSS_FLAG_MAGNETOMETER == 0x00004000u);
static_assert(NEW_GNSS_FLAG_SAT_ENABLE == 0x00008000u);
static_assert(NEW_GNSS_FLAG_GGA_DATA == 0x00010000u);
static_assert(NEW_GNSS_FLAG_DATA_B == 0x00020000u);
static_assert(NEW_GNSS_FLAG_IO_CONFIGS == 0x00040000u);
static_assert(NEW_GNSS_FLAG_BASE_LIST == 0x00080000u);
static_assert(NEW_GNSS_FLAG_HEADING_CALIBRATION == 0x00100000u);
static_assert(NEW_GNSS_FLAG_TILT_CALIBRATION == 0x00200000u);
static_assert(NEW_GNSS_FLAG_SUBSCRIPTIONS == 0x00400000u);
static_assert(NEW_SYS_FLAG_BATTERY == 0x00000001u);
static_assert(NEW_SYS_FLAG_HARDWARE_INFO == 0x00000002u);
static_assert(NEW_SYS_FLAG_FIRMWARE_INFO == 0x00000004u);
static_assert(NEW_SYS_FLAG_ADMIN == 0x00000008u);
static_assert(NEW_SYS_FLAG_FILE_RECORD_PARAM == 0x00000010u);
static_assert(NEW_SYS_FLAG_FILE_RECORD_AUTO == 0x00000020u);
static_assert(NEW_SYS_FLAG_FILE_RECORD_STATUS == 0x00000040u);
static_assert(NEW_SYS_FLAG_COM_BAUD == 0x00000080u);
static_assert(NEW_SYS_FLAG_COM_PORT == 0x00000100u);
static_assert(NEW_SYS_FLAG_CALIBRATION == 0x00000800u);
static_assert(NEW_SYS_FLAG_GPSBOARD_INFO == 0x00001000u);
static_assert(NEW_SYS_FLAG_BT_MAC == 0x00002000u);
static_assert(NEW_SYS_FLAG_WIFI_MAC == 0x00004000u);
static_assert(NEW_SYS_FLAG_RESPONSE == 0x80000000u);
// Each category numbers its bits from 0x1 on its own, so the same value recurs under GNSS, SYS,
// WLS and LINK. For that reason the bit-uniqueness test below keys bits by category.
static_assert(NEW_WLS_FLAG_WIFI_AUTO_OPEN == 0x00000001u);
static_assert(NEW_WLS_FLAG_WIFI_MODE == 0x00000002u);
static_assert(NEW_WLS_FLAG_WIFI_AP == 0x00000004u);
static_assert(NEW_WLS_FLAG_WIFI_POWER_STATUS == 0x00000008u);
static_assert(NEW_WLS_FLAG_MODEM_DIAL_PARAM == 0x00000010u);
static_assert(NEW_WLS_FLAG_MODEM_DIAL_STATUS == 0x00000020u);
static_assert(NEW_WLS_FLAG_MODEM_AUTO_DIAL == 0x00000040u);
static_assert(NEW_WLS_FLAG_MODEM_AUTO_POWER == 0x00000080u);
static_assert(NEW_WLS_FLAG_MODEM_POWER_STATUS == 0x00000100u);
static_assert(NEW_WLS_FLAG_MODEM_SIGNAL == 0x00000200u);
static_assert(NEW_WLS_FLAG_MODEM_BAND_MODE == 0x00000400u);
static_assert(NEW_WLS_FLAG_WIFI_SHARE == 0x00000800u);
static_assert(NEW_WLS_FLAG_WIFI_SHARE_AUTO == 0x00001000u);
static_assert(NEW_WLS_FLAG_MODEM_WORK_MODE == 0x00002000u);
static_assert(NEW_WLS_FLAG_CSD_PARAM == 0x00004000u);
static_assert(NEW_WLS_FLAG_CSD_STATUS == 0x00008000u);
static_assert(NEW_LINK_FLAG_RADIO_FREQUENCY == 0x00000001u);
static_assert(NEW_LINK_FLAG_RADIO_POWER == 0x00000002u);
static_assert(NEW_LINK_FLAG_RADIO_STEPPER == 0x00000004u);
static_assert(NEW_LINK_FLAG_RADIO_AIR_BAUD == 0x00000008u);
static_assert(NEW_LINK_FLAG_RADIO_PROTOCOL == 0x00000010u);
static_assert(NEW_LINK_FLAG_RADIO_INFO == 0x00000020u);
static_assert(NEW_LINK_FLAG_RADIO_AUTO_POWER == 0x00000040u);
static_assert(NEW_LINK_FLAG_RADIO_MODULE_TYPE == 0x00000080u);
static_assert(NEW_LINK_FLAG_RADIO_POWER_STATUS == 0x00000100u);
static_assert(NEW_LINK_FLAG_NET_VALUE == 0x00000200u);
static_assert(NEW_LINK_FLAG_NET_ADDRESS == 0x00000400u);
static_assert(NEW_LINK_FLAG_NET_SERVER_TYPE == 0x00000800u);
static_assert(NEW_LINK_FLAG_NET_STATUS == 0x00001000u);
static_assert(NEW_LINK_FLAG_NET_SOURCE_LIST == 0x00002000u);
static_assert(NEW_LINK_FLAG_NET_AUTO_OPEN == 0x00004000u);
static_assert(NEW_LINK_FLAG_NET_DATA_SOURCE == 0x00008000u);
static_assert(NEW_LINK_FLAG_NET_ACCOUNT == 0x00010000u);
static_assert(NEW_LINK_FLAG_DATALINK_MODE == 0x00020000u);
static_assert(NEW_LINK_FLAG_RADIO_CHANNELS == 0x00040000u);
static_assert(NEW_LINK_FLAG_RADIO_CHANNELS_ALL == 0x00080000u);
static_assert(NEW_LINK_FLAG_RADIO_PROPERTY == 0x00100000u);
static_assert(NEW_LINK_FLAG_RADIO_SENSITIVITY == 0x00200000u);
static_assert(NEW_LINK_FLAG_RADIO_FEC == 0x00400000u);
static_assert(NEW_LINK_FLAG_RADIO_CALLSIGN == 0x00800000u);

// The callback category a reply of the item's group arrives under, as its flags' names say.
std::string CategoryPrefix(uint16_t tag) {
    // The high byte of the tag picks the group. For example, 0x0451 gives 0x04 and the GNSS
    // prefix, while 0x0703 gives 0x07 and the LINK prefix.
    switch (tag >> 8) {
        case 0x00:  // the response status, answering a setting
        case 0x01:  // serial port
        case 0x03:  // system
        case 0x0B:  // file recording
            return "NEW_SYS_FLAG_";
        case 0x04:
            return "NEW_GNSS_FLAG_";
        case 0x0A:  // Wi-Fi
        case 0x14:  // modem
            return "NEW_WLS_FLAG_";
        case 0x07:  // radio
        case 0x11:  // network link
        case 0x15:  // data link
            return "NEW_LINK_FLAG_";
        default:
            return "";
    }
}

// A value of each wire form, for the encoder.
const void* SampleOf(NewWire wire) {
    // The samples are static so the pointers returned stay valid after the call. The scalar
    // samples all hold 7, and the list and block samples hold the entries whose sizes the encoder
    // test below expects.
    static const uint8_t u8 = 7;
    static const uint16_t u16 = 7;
    static const uint32_t u32 = 7;
    static const QX_GSENSOR_VALID_PERIOD_STRUCT sensor{};
    static const QX_CORS_DATA_SOURCE_STRUCT source{};
    static const QX_GNSS_BASE_SET_STRUCT baseSet{};
    static const QX_GNSS_SATELLITE_ENABLE_STRUCT satEnable{};
    static const BASE_POS_LIST_STRUCT baseList{1.0, 3, {{1.0, 2.0, 3}, {4.0, 5.0, 6}}};
    static const QX_DATA_TRANSFER_STRUCT transfer{};
    static const QX_RADIO_PROPERTY_EX_STRUCT radioProp{};
    static const QX_RADIO_CALLSIGN_STRUCT callsign{};
    static const QX_WIFI_PARA_AP_STRUCT wifiAp{};
    static const QX_FILE_RECORD_CONFIG_STRUCT fileRec{};
    static const unsigned char bytes[5] = {1, 2, 3, 4, 5};
    // The block points at the five bytes above, which is why the encoder test expects 4 + 4 + 5
    // bytes for a Block item.
    static const QX_BLOCK_DATA_STRUCT block{sizeof bytes, bytes};
    static const QX_IP_ADDRESS_STRUCT ip{};
    static const QX_ACCOUNT_STRUCT account{};
    static const QX_MODEM_DIAL_PARA_STRUCT dial{};
    static const QX_MODEM_CSD_PARA_STRUCT csd{};
    switch (wire) {
        // None shares the 16-bit sample, so a row without a wire form still gets a non-null value.
        case NewWire::None:
        case NewWire::U16:
            return &u16;
        case NewWire::U8:
            return &u8;
        case NewWire::U32:
            return &u32;
        case NewWire::Sensor:
            return &sensor;
        case NewWire::Source:
            return &source;
        case NewWire::BaseSet:
            return &baseSet;
        case NewWire::SatEnable:
            return &satEnable;
        case NewWire::BaseList:
            return &baseList;
        case NewWire::Transfer:
            return &transfer;
        case NewWire::RadioProp:
            return &radioProp;
        case NewWire::Callsign:
            return &callsign;
        case NewWire::WifiAp:
            return &wifiAp;
        case NewWire::FileRec:
            return &fileRec;
        case NewWire::Block:
            return &block;
        case NewWire::Ip:
            return &ip;
        case NewWire::Account:
            return &account;
        case NewWire::Dial:
            return &dial;
        case NewWire::Csd:
            return &csd;
    }
    // Reached only for a NewWire value that no case above lists.
    return nullptr;
}

// The shortest value the item's rule takes: its length in zero bytes, but where a count
// inside decides the length and zero counts are refused.
std::vector<uint8_t> ShortestValue(const Described& d) {
    // The satellite item's length follows a count inside its value, and a zero count is refused.
    // The value is therefore 17 zero bytes with the first byte set to 1, as the note below says.
    if (d.tag == New_Tag(NewTag::Satellites)) {
        std::vector<uint8_t> v(8 + 9, 0);
        v[0] = 1;  // one satellite of the first system
        return v;
    }
    // An Any item's shortest value is one zero byte. Every other item gets exactly d.len zero
    // bytes; for example, a len of 4 gives four zeros.
    return std::vector<uint8_t>(d.rule == NewLen::Any ? 1 : d.len, 0);
}

TEST(NewItemTable, EachItemIsDescribedOnceAndTheTableHoldsItsRow) {
    size_t count = 0;
    const NewTagInfo* table = NewTag_Table(&count);
    // Stops the test before kDescribed could be indexed past its end if the table and the
    // description differ in size.
    ASSERT_EQ(count, std::size(kDescribed));
    std::set<uint16_t> tags;
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        const Described& d = kDescribed[i];
        EXPECT_TRUE(tags.insert(d.tag).second) << d.name << ": its tag is described twice";
        EXPECT_TRUE(names.insert(d.name).second) << d.name << ": its name is used twice";
        // Find_NewTag must return the row at the same index, which ties the table's order to the
        // description's order.
        EXPECT_EQ(Find_NewTag(d.tag), &table[i]) << d.name << ": the table does not find it";
    }
}

TEST(NewItemTable, EachDecodedItemRaisesAFlagNamedForItsCategory) {
    for (const Described& d : kDescribed) {
        const bool decoded = d.rule != NewLen::NotDecoded;
        // A field of Kept(Unread) marks a row the decoder skips. The check fails both ways: a
        // decoded row with that field, or an undecoded row with any other field.
        EXPECT_EQ(d.field == "Kept(Unread)", !decoded)
            << d.name << ": an item is decoded exactly when it has a field";
        if (d.flagName == "NEW_NO_FLAG") {
            // Only an item never decoded, or one whose value is dropped, tells nobody.
            EXPECT_TRUE(!decoded || d.field == "Kept(Nothing)") << d.name << " raises no flag";
            continue;
        }
        EXPECT_TRUE(decoded) << d.name << " is never decoded but names " << d.flagName;
        // rfind with position 0 only matches at the start, so a result of 0 means the flag's name
        // begins with its category's prefix.
        EXPECT_EQ(d.flagName.rfind(CategoryPrefix(d.tag), 0), 0u)
            << d.name << "'s flag " << d.flagName << " is not of its group's category ("
            << CategoryPrefix(d.tag) << ")";
        // flag & (flag - 1) clears the lowest set bit, so it is zero only for a single bit. For
        // example, 0x4 & 0x3 is 0, but 0x6 & 0x5 is 0x4.
        EXPECT_TRUE(d.flag != 0 && (d.flag & (d.flag - 1)) == 0)
            << d.name << "'s flag is not one bit";
    }
}

// The first pass records each flag's defining row and each category's bits, skipping no-flag and
// shared rows. The second pass requires every shared row to name a flag that some other row
// defines.
TEST(NewItemTable, EachFlagIsOneItemsBitInItsCategoryUnlessTheRowSaysItIsShared) {
    std::map<std::string, std::map<uint32_t, std::string>> bitsByCategory;
    std::map<std::string, std::string> definedBy;
    for (const Described& d : kDescribed) {
        if (d.flagName == "NEW_NO_FLAG" || d.sharesFlag) {
            continue;
        }
        // emplace returns false when the flag's name is already present; the message then names
        // the row that defined it first.
        EXPECT_TRUE(definedBy.emplace(d.flagName, d.name).second)
            << d.name << " defines " << d.flagName << ", which " << definedBy[d.flagName]
            << " already defines";
        auto& bits = bitsByCategory[CategoryPrefix(d.tag)];
        // Keyed by bit value within one category, so two flags of the same category with the same
        // bit collide here.
        const auto taken = bits.emplace(d.flag, d.name);
        EXPECT_TRUE(taken.second) << d.name << "'s flag " << d.flagName << " is the bit of "
                                  << taken.first->second;
    }
    for (const Described& d : kDescribed) {
        if (d.sharesFlag) {
            const auto owner = definedBy.find(d.flagName);
            ASSERT_NE(owner, definedBy.end()) << d.name << " shares a flag no row defines";
            EXPECT_NE(owner->second, d.name);
        }
    }
}

// Each decoded item must accept its shortest value in full, raise exactly its row's flag, and
// refuse the same bytes cut one short.
TEST(NewItemTable, TheDecoderReadsEachItemInItsDescribedWidth) {
    for (const Described& d : kDescribed) {
        if (d.rule == NewLen::NotDecoded) {
            continue;
        }
        const std::vector<uint8_t> value = ShortestValue(d);
        // Copying into a new[] block of exactly the value's size leaves no slack after it, so any
        // read beyond the described width runs off the allocation.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[value.size()]);
        std::memcpy(exact.get(), value.data(), value.size());
        // A fresh decoder for each row means Update_Mask holds only this item's flag.
        Em_OemNewData data;
        EXPECT_EQ(data.Decode_NewItem(exact.get(), d.tag, static_cast<uint32_t>(value.size())), 1)
            << d.name << " refuses a value of its own width " << value.size();
        EXPECT_EQ(data.Update_Mask, d.flag) << d.name;
        // Skipped for Any rows and for one-byte values, where one byte short would be an empty
        // value.
        if (d.rule != NewLen::Any && value.size() > 1) {
            EXPECT_EQ(
                data.Decode_NewItem(exact.get(), d.tag, static_cast<uint32_t>(value.size() - 1)), 0)
                << d.name << " takes a value shorter than its width";
        }
    }
}

// Sizing with a null buffer, then writing into a block of exactly that size, checks that the size
// query and the write agree.
TEST(NewItemTable, TheEncoderWritesEachValueInItsDescribedWidth) {
    size_t count = 0;
    const NewTagInfo* table = NewTag_Table(&count);
    for (size_t i = 0; i < count; ++i) {
        const NewTagInfo& row = table[i];
        const void* value = SampleOf(row.wire);
        const size_t size = Encode_NewItem(nullptr, row.tag, value);
        if (row.wire == NewWire::BaseList) {
            // The base list sample has two entries, giving 4 + 10 + 2 * 20 = 54 bytes.
            EXPECT_EQ(size, 4u + 10 + 2 * 20) << kDescribed[i].name;
        } else if (row.wire == NewWire::Block) {
            EXPECT_EQ(size, 4u + 4 + 5) << kDescribed[i].name;
        } else {
            // A fixed-width item is the 4-byte head plus its width; for example, a 32-bit value
            // with n of 4 gives 8 bytes.
            EXPECT_EQ(size, 4u + row.n) << kDescribed[i].name;
        }
        std::unique_ptr<uint8_t[]> item(new uint8_t[size]);
        EXPECT_EQ(Encode_NewItem(item.get(), row.tag, value), size) << kDescribed[i].name;
        // The head carries the tag in bytes 0 and 1 and the value's length in bytes 2 and 3, high
        // byte first; the length excludes the head.
        EXPECT_EQ(item[0] << 8 | item[1], row.tag) << kDescribed[i].name;
        EXPECT_EQ(static_cast<size_t>(item[2] << 8 | item[3]), size - 4) << kDescribed[i].name;
        if (row.required) {
            // A required item given a null value must encode to nothing.
            EXPECT_EQ(Encode_NewItem(nullptr, row.tag, nullptr), 0u)
                << kDescribed[i].name << " is sent without its required value";
        }
    }
}

}  // namespace
