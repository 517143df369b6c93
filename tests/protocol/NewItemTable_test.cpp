// The one description of the new protocol's items (Em_NewItems.def) against itself and
// against the encoder and the decoder that read it: each tag once, each decoded item's flag
// named under its group's category, and every width the description gives read and written
// exactly, never past the value (the values sit in heap blocks of their exact length).
#include <gtest/gtest.h>

#include <cstring>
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
    std::string field;
};

const Described kDescribed[] = {
#define NEW_ITEM(name, tag, wire, n, need, rule, len, flag, field, api) \
    {#name, tag, NewLen::rule, len, flag, #flag, #field},
#include "BVParse/Em_NewItems.def"
#undef NEW_ITEM
};

// The callback category a reply of the item's group arrives under, as its flags' names say.
std::string CategoryPrefix(uint16_t tag) {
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
    static const QX_BLOCK_DATA_STRUCT block{sizeof bytes, bytes};
    static const QX_IP_ADDRESS_STRUCT ip{};
    static const QX_ACCOUNT_STRUCT account{};
    static const QX_MODEM_DIAL_PARA_STRUCT dial{};
    static const QX_MODEM_CSD_PARA_STRUCT csd{};
    switch (wire) {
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
    return nullptr;
}

// The shortest value the item's rule takes: its length in zero bytes, but where a count
// inside decides the length and zero counts are refused.
std::vector<uint8_t> ShortestValue(const Described& d) {
    if (d.tag == New_Tag(NewTag::Satellites)) {
        std::vector<uint8_t> v(8 + 9, 0);
        v[0] = 1;  // one satellite of the first system
        return v;
    }
    return std::vector<uint8_t>(d.rule == NewLen::Any ? 1 : d.len, 0);
}

TEST(NewItemTable, EachItemIsDescribedOnceAndTheTableHoldsItsRow) {
    size_t count = 0;
    const NewTagInfo* table = NewTag_Table(&count);
    ASSERT_EQ(count, std::size(kDescribed));
    std::set<uint16_t> tags;
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        const Described& d = kDescribed[i];
        EXPECT_TRUE(tags.insert(d.tag).second) << d.name << ": its tag is described twice";
        EXPECT_TRUE(names.insert(d.name).second) << d.name << ": its name is used twice";
        EXPECT_EQ(Find_NewTag(d.tag), &table[i]) << d.name << ": the table does not find it";
    }
}

TEST(NewItemTable, EachDecodedItemRaisesAFlagNamedForItsCategory) {
    for (const Described& d : kDescribed) {
        const bool decoded = d.rule != NewLen::NotDecoded;
        EXPECT_EQ(d.field == "Kept::Unread", !decoded)
            << d.name << ": an item is decoded exactly when it has a field";
        if (d.flagName == "NEW_NO_FLAG") {
            // Only an item never decoded, or one whose value is dropped, tells nobody.
            EXPECT_TRUE(!decoded || d.field == "Kept::Nothing") << d.name << " raises no flag";
            continue;
        }
        EXPECT_TRUE(decoded) << d.name << " is never decoded but names " << d.flagName;
        EXPECT_EQ(d.flagName.rfind(CategoryPrefix(d.tag), 0), 0u)
            << d.name << "'s flag " << d.flagName << " is not of its group's category ("
            << CategoryPrefix(d.tag) << ")";
        EXPECT_TRUE(d.flag != 0 && (d.flag & (d.flag - 1)) == 0)
            << d.name << "'s flag is not one bit";
    }
}

TEST(NewItemTable, TheDecoderReadsEachItemInItsDescribedWidth) {
    for (const Described& d : kDescribed) {
        if (d.rule == NewLen::NotDecoded) {
            continue;
        }
        const std::vector<uint8_t> value = ShortestValue(d);
        std::unique_ptr<uint8_t[]> exact(new uint8_t[value.size()]);
        std::memcpy(exact.get(), value.data(), value.size());
        Em_OemNewData data;
        EXPECT_EQ(data.Decode_NewItem(exact.get(), d.tag, static_cast<uint32_t>(value.size())), 1)
            << d.name << " refuses a value of its own width " << value.size();
        EXPECT_EQ(data.Update_Mask, d.flag) << d.name;
        if (d.rule != NewLen::Any && value.size() > 1) {
            EXPECT_EQ(
                data.Decode_NewItem(exact.get(), d.tag, static_cast<uint32_t>(value.size() - 1)), 0)
                << d.name << " takes a value shorter than its width";
        }
    }
}

TEST(NewItemTable, TheEncoderWritesEachValueInItsDescribedWidth) {
    size_t count = 0;
    const NewTagInfo* table = NewTag_Table(&count);
    for (size_t i = 0; i < count; ++i) {
        const NewTagInfo& row = table[i];
        const void* value = SampleOf(row.wire);
        const size_t size = Encode_NewItem(nullptr, row.tag, value);
        if (row.wire == NewWire::BaseList) {
            EXPECT_EQ(size, 4u + 10 + 2 * 20) << kDescribed[i].name;
        } else if (row.wire == NewWire::Block) {
            EXPECT_EQ(size, 4u + 4 + 5) << kDescribed[i].name;
        } else {
            EXPECT_EQ(size, 4u + row.n) << kDescribed[i].name;
        }
        std::unique_ptr<uint8_t[]> item(new uint8_t[size]);
        EXPECT_EQ(Encode_NewItem(item.get(), row.tag, value), size) << kDescribed[i].name;
        EXPECT_EQ(item[0] << 8 | item[1], row.tag) << kDescribed[i].name;
        EXPECT_EQ(static_cast<size_t>(item[2] << 8 | item[3]), size - 4) << kDescribed[i].name;
        if (row.required) {
            EXPECT_EQ(Encode_NewItem(nullptr, row.tag, nullptr), 0u)
                << kDescribed[i].name << " is sent without its required value";
        }
    }
}

}  // namespace
