// Field rules of the new-protocol data link panels: code conversions, the fields a server
// type shows, the channel list a band gets, the address and texts the records take, and the
// call sign record.
#include <gtest/gtest.h>

#include <QVariantHash>

#include <cstring>
#include <vector>

#include "link_fields.h"
#include "logic_context.h"

namespace LF = Varnok::LinkFields;

namespace {

TEST(NewLinkFields, ServerTypesAndStoredCodesConvert) {
    const std::pair<int, int> stored[] = {{2, 1}, {3, 0}, {4, 0}, {5, 3}, {0, 1}, {99, 1}};
    for (const auto& [type, code] : stored) {
        EXPECT_EQ(LF::toStoredProtocol(type), code) << type;
    }
    const std::pair<int, int> types[] = {{0, 3}, {1, 2}, {3, 5}, {2, 2}, {-1, 2}};
    for (const auto& [code, type] : types) {
        EXPECT_EQ(LF::toServerType(code), type) << code;
    }
}

TEST(NewLinkFields, ServerTypeShowsItsFields) {
    struct Row {
        int type;
        bool valid, sourceLabel;
        const char* label;
        bool sourceList, baseId, account, autoLogin, get;
    };
    const Row rows[] = {
        {2, true, true, "Source:", true, false, true, true, true},
        {3, true, true, "BaseID:", false, true, false, true, false},
        {4, true, false, "Source:", false, false, false, true, false},
        {5, true, false, "Source:", false, false, false, false, false},
        {1, false, false, "", false, false, false, false, false},
        {6, false, false, "", false, false, false, false, false},
    };
    for (const Row& r : rows) {
        const LF::ServerTypeFields f = LF::serverTypeFields(r.type);
        EXPECT_EQ(f.valid, r.valid) << r.type;
        EXPECT_EQ(f.sourceLabel, r.sourceLabel) << r.type;
        if (r.valid) {
            EXPECT_EQ(f.labelText, QString::fromLatin1(r.label)) << r.type;
        }
        EXPECT_EQ(f.sourceList, r.sourceList) << r.type;
        EXPECT_EQ(f.baseId, r.baseId) << r.type;
        EXPECT_EQ(f.account, r.account) << r.type;
        EXPECT_EQ(f.autoLogin, r.autoLogin) << r.type;
        EXPECT_EQ(f.getSource, r.get) << r.type;
    }
}

// Modules 5 and 7 are the ones whose radio type group is 4. For them, the 410–470 MHz range splits
// into three 20 MHz bands, numbered from the top. A shared edge goes to the lower band: 430.0 is
// type 3 but 430.0125 is type 2, and 450.0 is type 2 but 450.0125 is type 1.
TEST(NewLinkFields, FrequencyTypeOfModulesSpanningTheBands) {
    // Modules 5 and 7 span the three bands; the others have one.
    for (int module : {5, 7}) {
        EXPECT_EQ(Varnok::LogicContext::radioTypeGroup(module), 4) << module;
        struct Row {
            double mhz;
            int type;
        };
        const Row rows[] = {{410.0, 3}, {430.0, 3},    {430.0125, 2},
                            {450.0, 2}, {450.0125, 1}, {470.0, 1}};
        for (const Row& r : rows) {
            EXPECT_EQ(Varnok::LogicContext::typeBandOfFrequency(410, 470, r.mhz, module), r.type)
                << module << " " << r.mhz;
        }
    }
    EXPECT_NE(Varnok::LogicContext::radioTypeGroup(1), 4);
    // frequencyTypes lists the bands highest first, and each choice carries the same type number
    // that typeBandOfFrequency returns for that band.
    const QList<LF::Choice> items = LF::frequencyTypes(410, 470);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], (LF::Choice{"450 -- 470 MHz", 1}));
    EXPECT_EQ(items[1], (LF::Choice{"430 -- 450 MHz", 2}));
    EXPECT_EQ(items[2], (LF::Choice{"410 -- 430 MHz", 3}));
}

TEST(NewLinkFields, SnappingOnTheRadioGrid) {
    // The step is 125 * 0.1 * 0.001 = 0.0125 MHz, and the grid counts from 410. For 450.0130, the
    // nearest point is 450.0125 (0.0005 away). For 450.0190, the nearest point is 450.0250 (0.006
    // away, against 0.0065 below). 450.0125 lies on the grid.
    const double step = 125 * 0.1 * 0.001;
    struct Row {
        double typed, expected;
    };
    const Row rows[] = {{450.0130, 450.0125}, {450.0190, 450.0250}, {450.0125, 450.0125}};
    for (const Row& r : rows) {
        double value = r.typed;
        // Only off-grid values go through snapping, so a value already on the grid is kept bit for
        // bit.
        if (Varnok::LogicContext::isOffGrid(value, 410, step)) {
            value =
                LF::snappedOrKept(value, Varnok::LogicContext::snapToGrid(value, 410, 470, step));
        }
        // The grid arithmetic is done in doubles, so the check allows a tiny error instead of
        // demanding exact equality.
        EXPECT_NEAR(value, r.expected, 1e-9) << r.typed;
    }
    // A range without one whole step gives no grid point: the value stays.
    EXPECT_EQ(
        LF::snappedOrKept(450.013, Varnok::LogicContext::snapToGrid(450.013, 450.0, 450.001, step)),
        450.013);
}

// The rows show the order of lookup. The radio's per-band list is used with a 0.0 entry put in
// front, and an empty band gives just {0.0}. A radio single list is returned unchanged. With no
// radio lists, the default list is returned without an added 0.0. With nothing anywhere, the
// result is empty.
TEST(NewLinkFields, ChannelListOfABand) {
    LF::ChannelLists none;
    LF::ChannelLists defaults;
    defaults.high = {460.0, 461.0};
    defaults.middle = {440.0};
    defaults.low = {420.0};
    LF::ChannelLists bands;
    bands.high = {455.05, 456.05};
    bands.middle = {440.5};
    LF::ChannelLists single;
    single.single = {0.0, 463.0, 464.0};
    struct Row {
        const char* name;
        int band;
        const LF::ChannelLists* radio;
        const LF::ChannelLists* defaults;
        std::vector<double> expected;
    };
    LF::ChannelLists singleDefault;
    singleDefault.single = {0.0, 450.0};
    const Row rows[] = {
        {"band lists, high", 1, &bands, &none, {0.0, 455.05, 456.05}},
        {"band lists, middle", 2, &bands, &none, {0.0, 440.5}},
        {"band lists, low empty", 3, &bands, &none, {0.0}},
        {"single only, as it stands", 2, &single, &none, {0.0, 463.0, 464.0}},
        {"none: default band", 3, &none, &defaults, {420.0}},
        {"none: default single wins", 2, &none, &singleDefault, {0.0, 450.0}},
        {"nothing at all", 1, &none, &none, {}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LF::channelsOfBand(r.band, *r.radio, *r.defaults), r.expected) << r.name;
    }
    // 455.05f is rounded to float and then widened to double, so it differs from 455.05 by a few
    // hundred-thousandths. It still matches index 1. 456.0501 matches nothing, and neither does an
    // empty list, so index 0 means no match as well as the 0.0 entry.
    const std::vector<double> channels = {0.0, 455.05f, 456.05};
    EXPECT_EQ(LF::channelOfFrequency(channels, 455.05), 1);  // a rounded float still matches
    EXPECT_EQ(LF::channelOfFrequency(channels, 456.0501), 0);
    EXPECT_EQ(LF::channelOfFrequency({}, 456.05), 0);
}

// A dotted address is the record's number a<<24 | b<<16 | c<<8 | d; anything else has none.
TEST(NewLinkFields, AddressTextAndTheRecordsNumber) {
    // 192<<24 | 168<<16 | 1<<8 | 20 gives 0xC0 A8 01 14.
    EXPECT_EQ(LF::addressValue("192.168.1.20"), 0xC0A80114u);
    LF::QX_IP_ADDRESS_STRUCT a{};
    a.address = 0xC0A80114u;
    EXPECT_EQ(LF::addressText(a), "192.168.1.20");
    // A missing part, an octet over 255, a host name and empty text all give no number.
    for (const char* address : {"foo", "1.2.3", "256.1.1.1", "caster.example.com", ""}) {
        EXPECT_FALSE(LF::addressValue(address).has_value()) << address;
    }
}

// The source, user name and password hold 19 UTF-8 bytes each.
TEST(NewLinkFields, TextsFitTheirFieldsOrAreRefused) {
    // The limit counts UTF-8 bytes: 19 ASCII letters fit and 20 do not.
    EXPECT_TRUE(LF::fitsNetText("MP1"));
    EXPECT_TRUE(LF::fitsNetText(QString(19, 'a')));
    EXPECT_FALSE(LF::fitsNetText(QString(20, 'a')));
    // Ten Cyrillic letters are twenty bytes.
    EXPECT_FALSE(LF::fitsNetText(QString::fromUtf8("абвгдежзий")));

    // Value-initialising with {} zeroes the bytes after "MP1", so they act as its terminator.
    LF::QX_CORS_DATA_SOURCE_STRUCT s{};
    std::memcpy(s.source, "MP1", 3);
    EXPECT_EQ(LF::dataSourceText(s), "MP1");
    LF::QX_ACCOUNT_STRUCT a{};
    std::memcpy(a.user, "user", 4);
    std::memcpy(a.password, "pass", 4);
    EXPECT_EQ(LF::accountUser(a), "user");
    EXPECT_EQ(LF::accountPassword(a), "pass");

    // Fields full to the last byte are read within the field.
    LF::QX_CORS_DATA_SOURCE_STRUCT full;
    // With no terminator anywhere, all 20 bytes of source are read and nothing past them.
    std::memset(full.source, 'x', sizeof full.source);
    EXPECT_EQ(LF::dataSourceText(full), QString(20, 'x'));
    LF::QX_ACCOUNT_STRUCT fullAccount;
    // The whole record is filled, so user comes back as 50 characters and password as 20. Reading
    // stops at each field's end instead of running into the next field.
    std::memset(&fullAccount, 'y', sizeof fullAccount);
    EXPECT_EQ(LF::accountUser(fullAccount), QString(50, 'y'));
    EXPECT_EQ(LF::accountPassword(fullAccount), QString(20, 'y'));
}

// State becomes b1 as 0 or 1. b2 keeps the interval's low byte, so 300 = 256 + 44 gives 44.
// CSLength cuts the message, so length 3 gives "VK2". At most 16 characters are kept. A character
// outside Latin-1 ends the text, so "AB" is kept despite length 4. An empty hash gives all zeros.
TEST(NewLinkFields, CallSignRecordFromThePageValues) {
    struct Row {
        const char* name;
        QVariantHash values;
        int state, interval;
        std::string text;
    };
    const auto hash = [](bool state, int interval, const QString& message, int length) {
        return QVariantHash{{"CSState", state},
                            {"CSInterval", interval},
                            {"CSMessage", message},
                            {"CSLength", length}};
    };
    const Row rows[] = {
        {"plain", hash(true, 15, "VK2XYZ", 6), 1, 15, "VK2XYZ"},
        {"length cuts", hash(false, 5, "VK2XYZ", 3), 0, 5, "VK2"},
        {"interval low byte", hash(true, 300, "A", 1), 1, 44, "A"},
        {"sixteen kept", hash(true, 1, QString(17, 'Q'), 17), 1, 1, std::string(16, 'Q')},
        {"non-Latin-1 ends", hash(true, 1, QString::fromUtf8("AB\u0416C"), 4), 1, 1, "AB"},
        {"nothing", QVariantHash{}, 0, 0, ""},
    };
    for (const Row& r : rows) {
        const LF::QX_RADIO_CALLSIGN_STRUCT c = LF::newCallsignFromHash(r.values);
        EXPECT_EQ(c.b1, r.state) << r.name;
        EXPECT_EQ(c.b2, r.interval) << r.name;
        EXPECT_EQ(std::string(c.text), r.text) << r.name;
        // Whatever the input, byte 16 stays the terminator.
        EXPECT_EQ(c.text[16], 0) << r.name;
    }
    LF::QX_RADIO_CALLSIGN_STRUCT full;
    std::memset(&full, 'Z', sizeof full);
    // With no terminator, newCallsignText reads all 17 bytes of the text field.
    EXPECT_EQ(LF::newCallsignText(full), QString(17, 'Z'));
    const QVariantHash out = LF::newCallsignToHash(1, 10, "ABC");
    // CSLength is taken from the message, so "ABC" gives 3.
    EXPECT_EQ(out.value("CSLength").toInt(), 3);
    EXPECT_EQ(out.value("CSMessage").toString(), "ABC");
}

}  // namespace
