/*
 * Checks the pure helpers behind the data-link panels: capability masks turned into radio
 * protocol, power and baud choices and panel flags; channel units and texts; callsign records
 * moved to and from a hash; network protocol lists and field visibility; input checks; and the
 * byte layout of the wireless, service and CORS records that are built or read. Built records are
 * compared byte by byte at fixed offsets. Records are first filled with non-zero bytes, so any
 * byte a builder leaves alone, or any read past a field, shows up. The small helpers below reduce
 * a Choice list to its texts or values for comparison.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <cstring>
#include <memory>

#include <map>
#include <string>

#include "link_fields.h"
#include "radio_settings.h"

using namespace Varnok::LinkFields;

namespace {

QStringList texts(const QList<Choice>& items) {
    QStringList out;
    for (const Choice& c : items) {
        out << c.text;
    }
    return out;
}

QList<int> values(const QList<Choice>& items) {
    QList<int> out;
    for (const Choice& c : items) {
        out << c.value;
    }
    return out;
}

// Views any record as raw bytes, so tests can compare it with memcmp at fixed offsets.
const unsigned char* bytes(const void* p) {
    return static_cast<const unsigned char*>(p);
}

}  // namespace

TEST(LinkFieldsRadio, ProtocolListFollowsTheMaskInPanelOrder) {
    // Four bits of the top byte select four protocols; the list comes in the panel's order, not in
    // order of value or bit.
    const std::uint32_t mask = (1u << 25) | (1u << 28) | (1u << 29) | (1u << 30);
    EXPECT_EQ(texts(radioProtocols(mask)),
              (QStringList{"ZOR", "TT450s", "Transparent", "Trimmark3"}));
    EXPECT_EQ(values(radioProtocols(mask)), (QList<int>{1, 6, 5, 10}));
    EXPECT_EQ(values(radioProtocols(0xFFFFFFFFu)), (QList<int>{1, 6, 5, 8, 9, 10}));
    // With only the low 24 bits set, no protocol is offered.
    EXPECT_TRUE(radioProtocols(0x00FFFFFFu).isEmpty());
    // The table's names whatever the mask: none for a mode it lacks.
    EXPECT_EQ(radioProtocolName(1), "ZOR");
    // Names come from the table whatever the mask; 0 and 99 have no name.
    EXPECT_EQ(radioProtocolName(8), "3AS");
    EXPECT_TRUE(radioProtocolName(0).isEmpty());
    EXPECT_TRUE(radioProtocolName(99).isEmpty());
    // Mask 0xF turns on all four power choices, 2 to 5; mask 0x5, bits 0 and 2, keeps only the
    // first and third of them.
    EXPECT_EQ(values(radioPowers(0xF)), (QList<int>{2, 3, 4, 5}));
    EXPECT_EQ(texts(radioPowers(0x5)), (QStringList{"0.1 w", "1 w"}));
}

TEST(LinkFieldsRadio, BaudListOfEveryCode) {
    struct Row {
        int code;
        QList<int> values;
    };
    // Codes outside 0 to 6 give no choices, except 255, which gives the single value 0.
    const Row rows[] = {{0, {0}}, {1, {1, 0}}, {2, {1, 0, 2}}, {3, {1, 2}}, {4, {0, 2}},
                        {5, {1}}, {6, {2}},    {7, {}},        {255, {0}},  {-1, {}}};
    for (const Row& r : rows) {
        EXPECT_EQ(values(radioBauds(r.code)), r.values) << "code " << r.code;
    }
    EXPECT_EQ(texts(radioBauds(5)), QStringList{"4800"});
}

TEST(LinkFieldsRadio, CapabilityBits) {
    // Bits 24 and 25 alone turn on only the frequency flag; the all-ones mask turns on all eight
    // flags.
    const RadioCaps none = radioCaps((1u << 24) | (1u << 25));
    EXPECT_FALSE(none.spacing || none.baudSettable || none.sensitivity || none.baudReadable ||
                 none.fec || none.callsign || none.power);
    EXPECT_TRUE(none.frequency);
    const RadioCaps all = radioCaps(0xFFFFFFFFu);
    EXPECT_TRUE(all.spacing && all.baudSettable && all.sensitivity && all.baudReadable && all.fec &&
                all.callsign && all.frequency && all.power);
    EXPECT_TRUE(radioCaps(1u << 27).power);
    EXPECT_TRUE(radioCaps(1u << 23).callsign);
}

// The panel shows each Set's row under the bit the device layer sends it by (its row of the
// old radio settings table): a row the panel does not map here fails, as does a row whose bit
// turns on another member or none.
TEST(LinkFieldsRadio, EachSetRowsBitIsThePanelsBitForIt) {
    // Maps the name of each Set row to the RadioCaps flag the panel shows for it.
    const std::map<std::string, bool RadioCaps::*> panel = {
        {"power", &RadioCaps::power},
        {"baud", &RadioCaps::baudSettable},
        {"sensitivity", &RadioCaps::sensitivity},
        {"space", &RadioCaps::spacing},
        {"mhz", &RadioCaps::frequency},
        {"fec", &RadioCaps::fec},
        {"callsign", &RadioCaps::callsign}};
    struct RowBit {
        const char* member;
        int bit;
    };
// The macros expand each Set row and value row of the radio settings table to just its name and
// bit, dropping the other columns.
#define PANEL_SET(Op, Bit, member, M) {#member, Bit},
#define PANEL_VALUE(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal) \
    {#member, Bit},
    const RowBit rows[] = {VARNOK_OLD_RADIO_SETTINGS(PANEL_SET, PANEL_VALUE)};
#undef PANEL_SET
#undef PANEL_VALUE
    // If the counts differ, the table has a row the map lacks or the map has a member with no row.
    EXPECT_EQ(std::size(rows), panel.size()) << "a member here has no row";
    for (const RowBit& r : rows) {
        const auto shown = panel.find(r.member);
        ASSERT_NE(shown, panel.end()) << r.member << " has a Set row and no panel flag here";
        // With only the row's bit set, exactly that row's flag must be on; with every bit but that
        // one set, the flag must be off, so no other bit turns it on.
        const RadioCaps only = radioCaps(1u << r.bit);
        for (const auto& [member, flag] : panel) {
            EXPECT_EQ(only.*flag, member == r.member)
                << "bit " << r.bit << " of the " << r.member << " row and the panel's " << member;
        }
        EXPECT_FALSE(radioCaps(~(1u << r.bit)).*shown->second) << r.member;
    }
}

TEST(LinkFieldsRadio, ChannelUnitOverSpacingFlagCodeAndStep) {
    struct Row {
        bool flag;
        int code;
        double stepKHz;
        double unit;
    };
    // With the spacing flag set, code 1 gives 0.02 MHz and the other codes 0.0125, whatever the
    // step; without the flag the step in kHz decides, so 20.05 kHz gives 0.02005 MHz.
    const Row rows[] = {
        {true, 0, 12.5, 0.0125},
        {true, 1, 12.5, 0.02},
        {true, 2, 12.5, 0.0125},
        {true, 0, 20, 0.0125},
        {true, 1, 25, 0.02},
        {true, 2, 25, 0.0125},
        {false, 0, 12.5, 0.0125},
        {false, 1, 20, 0.02},
        {false, 2, 25, 0.0125},
        {false, 1, 12.5, 0.0125},
        {false, 0, 20.05, 0.02005},
        // No spacing setting and no step: the radio's type was never reported.
        {false, 0, 0, 0},
        {false, 1, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(channelUnit(r.flag, r.code, r.stepKHz), r.unit, 1e-12)
            << r.flag << " " << r.code << " " << r.stepKHz;
    }
    // The receiver's channel numbers 36800 and 36880 at 12.5 kHz.
    EXPECT_NEAR(36800 * channelUnit(true, 0, 0), 460.0, 1e-9);
    EXPECT_NEAR(36880 * channelUnit(true, 0, 0), 461.0, 1e-9);
    EXPECT_DOUBLE_EQ(spacingStep(0), 0.0125);
    EXPECT_DOUBLE_EQ(spacingStep(1), 0.02);
    EXPECT_DOUBLE_EQ(spacingStep(2), 0.025);
    // Codes past 2 have no step and give 0.
    EXPECT_DOUBLE_EQ(spacingStep(3), 0.0);
    // A negative snap target keeps the typed value; otherwise the target is returned.
    EXPECT_DOUBLE_EQ(snappedOrKept(455.013, -1.0), 455.013);
    EXPECT_DOUBLE_EQ(snappedOrKept(455.013, 455.0125), 455.0125);
}

TEST(LinkFieldsRadio, ChannelUseAndRangeTexts) {
    EXPECT_EQ(channelUseText(0, true), "Used for : Receive and Send");
    // With the second argument false, code 0 reads as receive only; use codes past 3 give empty
    // text.
    EXPECT_EQ(channelUseText(0, false), "Used for : Receive");
    EXPECT_EQ(channelUseText(1, true), "Used for : Receive");
    EXPECT_EQ(channelUseText(2, true), "Used for : Send");
    EXPECT_EQ(channelUseText(3, true), "Used for : NONE");
    EXPECT_EQ(channelUseText(4, true), "");
    // Values print without trailing zeros, and a tiny fraction past 410 prints as 410.
    EXPECT_EQ(rangeText(410, 470), "410--470 MHz");
    EXPECT_EQ(rangeText(403.25, 473.5), "403.25--473.5 MHz");
    EXPECT_EQ(rangeText(410.0000001, 470), "410--470 MHz");
}

TEST(LinkFieldsCallsign, HashRoundTripCapsTheMessageAtTheField) {
    Radio_Callsign c{};
    c.on = 1;
    c.interval = 10;
    std::memcpy(c.text, "ABC", 3);
    c.length = 3;
    // callsignToHash puts the on flag, interval, text and length under the four "CS" keys.
    const QVariantHash h = callsignToHash(c);
    EXPECT_EQ(h.value("CSState").toBool(), true);
    EXPECT_EQ(h.value("CSInterval").toInt(), 10);
    EXPECT_EQ(h.value("CSMessage").toString(), "ABC");
    EXPECT_EQ(h.value("CSLength").toInt(), 3);

    // A full field without a terminator reads 14 characters, never past it.
    auto full = std::make_unique<Radio_Callsign>();
    std::memset(full->text, 'Z', sizeof full->text);
    EXPECT_EQ(callsignMessage(*full), QString(14, 'Z'));

    struct Row {
        QString message;
        int length;
        QByteArray kept;
    };
    // The kept bytes are the message cut to the requested length, to the 14-byte field, and before
    // the first character Latin-1 cannot hold; "Müller" goes out with the single byte 0xFC for ü,
    // and a length of 9 on "AB" is cut back to 2.
    const Row rows[] = {
        {"XYZ12", 5, "XYZ12"},
        {"ABCDEF", 3, "ABC"},
        {QString(16, 'Q'), 16, QByteArray(14, 'Q')},  // typed past a 14-byte field
        {QString::fromUtf8("Müller"), 6, QByteArray("M\xfcller")},
        {QString::fromUtf8("ABЖCD"), 5, "AB"},  // no NUL inside the message
        {"AB", 9, "AB"},
    };
    for (const Row& r : rows) {
        QVariantHash in{
            {"CSState", 1}, {"CSInterval", 5}, {"CSMessage", r.message}, {"CSLength", r.length}};
        const Radio_Callsign out = callsignFromHash(in);
        EXPECT_EQ(out.on, 1);
        EXPECT_EQ(out.interval, 5);
        EXPECT_EQ(out.length, r.kept.size()) << r.message.toStdString();
        EXPECT_EQ(QByteArray(out.text, out.length), r.kept);
        // Every byte after the kept text, up to the field's end, must be zero.
        for (int i = r.kept.size(); i < kCallsignMessageBytes; ++i) {
            EXPECT_EQ(out.text[i], 0);
        }
    }
    // An empty hash gives a callsign that is off and has no text.
    const Radio_Callsign empty = callsignFromHash({});
    EXPECT_EQ(empty.on, 0);
    EXPECT_EQ(empty.length, 0);
}

TEST(LinkFieldsNet, ProtocolsByWordAndMode) {
    EXPECT_EQ(protocolsOfWord(0), QList<int>{});
    // Bit 18 alone gives TcpDirect; bits 16 to 18 together give all three protocols in this order.
    EXPECT_EQ(protocolsOfWord(1u << 18), QList<int>{TcpDirect});
    EXPECT_EQ(protocolsOfWord(7u << 16), (QList<int>{Orlo, NtripClient, TcpDirect}));
    const QList<int> all{Orlo, NtripClient, TcpDirect};
    // Base mode drops NtripClient and keeps the rest in order; Rover keeps the list unchanged.
    EXPECT_EQ(protocolsForMode(all, Base), (QList<int>{Orlo, TcpDirect}));
    EXPECT_EQ(protocolsForMode(all, Rover), all);
    EXPECT_EQ(protocolsForMode({TcpDirect}, Base), QList<int>{TcpDirect});
    EXPECT_EQ(protocolsForMode({TcpDirect}, Rover), QList<int>{TcpDirect});
}

TEST(LinkFieldsNet, VisibilityOverModeAndProtocol) {
    struct Row {
        int mode, protocol;
        bool autoSupported;
        bool source, autoLogin, label, baseId;
        const char* text;
    };
    // In Base mode nothing shows and the label reads "Source:"; in Rover, Orlo shows the base id
    // under "BaseID:", NtripClient shows the source and shows auto login only when it is
    // supported, and OrloOneToMulti shows only the label.
    const Row rows[] = {
        {Base, Orlo, true, false, false, false, false, "Source:"},
        {Base, NtripClient, true, false, false, false, false, "Source:"},
        {Base, TcpDirect, true, false, false, false, false, "Source:"},
        {Rover, Orlo, true, false, false, true, true, "BaseID:"},
        {Rover, NtripClient, true, true, true, true, false, "Source:"},
        {Rover, NtripClient, false, true, false, true, false, "Source:"},
        {Rover, TcpDirect, true, false, false, false, false, "Source:"},
        {Rover, OrloOneToMulti, true, false, false, true, false, "Source:"},
    };
    for (const Row& r : rows) {
        const NetFieldVisibility v = netFieldVisibility(r.mode, r.protocol, r.autoSupported);
        EXPECT_EQ(v.source, r.source) << r.mode << r.protocol;
        EXPECT_EQ(v.autoLogin, r.autoLogin) << r.mode << r.protocol;
        EXPECT_EQ(v.sourceLabel, r.label) << r.mode << r.protocol;
        EXPECT_EQ(v.baseId, r.baseId) << r.mode << r.protocol;
        EXPECT_EQ(v.labelText, r.text);
    }
    // Codes 0 and 9 give empty text and -1 gives "Unknown Error".
    EXPECT_EQ(gprsErrorText(0), "");
    EXPECT_EQ(gprsErrorText(-1), "Unknown Error");
    EXPECT_EQ(gprsErrorText(3), "TCP connection Unavailable");
    EXPECT_EQ(gprsErrorText(8), "Server no Respond");
    EXPECT_EQ(gprsErrorText(9), "");
}

TEST(LinkFieldsNet, InputChecks) {
    // An address needs exactly four parts of 0 to 255, with nothing after them, not even a
    // newline.
    EXPECT_TRUE(isIpAddress("192.168.1.20"));
    EXPECT_TRUE(isIpAddress("0.0.0.0"));
    EXPECT_FALSE(isIpAddress("10.1"));
    EXPECT_FALSE(isIpAddress("300.1.1.1"));
    EXPECT_FALSE(isIpAddress("1.2.3.4.5"));
    EXPECT_FALSE(isIpAddress("1.2.3.4\n"));
    // Host names of up to 31 characters pass; empty, spaced or non-ASCII names such as zürich
    // fail.
    EXPECT_TRUE(isHostName("caster.example"));
    EXPECT_TRUE(isHostName(QString(31, 'h')));
    EXPECT_FALSE(isHostName(QString(32, 'h')));
    EXPECT_FALSE(isHostName(""));
    EXPECT_FALSE(isHostName("a b"));
    EXPECT_FALSE(isHostName(QString::fromUtf8("zürich.example")));
    // portValue returns 0 for empty or out-of-range text, the same as for "0".
    EXPECT_EQ(portValue("2101"), 2101u);
    EXPECT_EQ(portValue("65535"), 65535u);
    EXPECT_EQ(portValue("0"), 0u);
    EXPECT_EQ(portValue(""), 0u);
    EXPECT_EQ(portValue("65536"), 0u);
    // A text fits when it is Latin-1 and shorter than the field, leaving room for a terminator: 19
    // characters fit in 20 bytes, 20 do not.
    EXPECT_TRUE(fitsLatin1Field(QString::fromUtf8("Müller"), 50));
    EXPECT_FALSE(fitsLatin1Field(QString::fromUtf8("Жук"), 50));
    EXPECT_TRUE(fitsLatin1Field(QString(19, 'b'), 20));
    EXPECT_FALSE(fitsLatin1Field(QString(20, 'b'), 20));
    // The configured limits exceed the fields; the editors stop one byte short of them.
    EXPECT_EQ(editorLimit(26, kBaseIdBytes), 19);
    EXPECT_EQ(editorLimit(31, kCorsSourceBytes), 19);
    EXPECT_EQ(editorLimit(31, kCorsUserBytes), 31);
    EXPECT_EQ(editorLimit(31, kCorsPasswordBytes), 19);
    EXPECT_EQ(editorLimit(60, kSvcTextBytes), 54);
}

TEST(LinkFieldsRecords, WirelessInfoOfAHostName) {
    NetLink link;
    link.address = "caster.example";
    link.hostName = true;
    link.port = 2101;
    link.protocol = NtripClient;
    link.workMode = Rover;
    link.baseId = "B7";
    auto info = std::make_unique<WirelessInfo>();
    // Filling with 0xEE shows which bytes the builder writes and which it leaves alone.
    std::memset(info.get(), 0xEE, sizeof *info);
    int baseIdLength = -1;
    ASSERT_TRUE(buildWirelessInfo(link, *info, baseIdLength));
    const unsigned char* b = bytes(info.get());
    // The address word is zero, the name length 14 is at offset 4, and "caster.example" with its
    // terminator starts at offset 8; the rest of the 32-byte name field, up to offset 40, must be
    // zero.
    const unsigned char head[] = {0,   0,   0,   0,   14,  0,   0,   0,   'c', 'a', 's', 't',
                                  'e', 'r', '.', 'e', 'x', 'a', 'm', 'p', 'l', 'e', 0};
    EXPECT_EQ(std::memcmp(b, head, sizeof head), 0);
    for (int i = 8 + 14; i < 40; ++i) {
        EXPECT_EQ(b[i], 0) << i;
    }
    // From offset 40: port 2101, which is 0x0835, as little-endian bytes, then two zero bytes, two
    // words equal to 1, and the base id at offset 52.
    const unsigned char tail[] = {0x35, 0x08, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'B', '7', 0};
    EXPECT_EQ(std::memcmp(b + 40, tail, sizeof tail), 0);
    EXPECT_EQ(b[72], 0xEE);  // the login texts are not part of this build
    // The length written out is the base id's character count.
    EXPECT_EQ(baseIdLength, 2);
}

TEST(LinkFieldsRecords, WirelessInfoOfADottedAddressAndRefusals) {
    NetLink link;
    link.address = "192.168.1.20";
    link.port = 2101;
    link.protocol = Orlo;
    link.workMode = Rover;
    link.baseId = QString(19, 'X');
    WirelessInfo info{};
    int length = 0;
    ASSERT_TRUE(buildWirelessInfo(link, info, length));
    const unsigned char* b = bytes(&info);
    const unsigned char head[] = {0xC0, 0xA8, 0x01, 0x14, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b, head, sizeof head), 0);
    EXPECT_EQ(length, 19);
    // A 19-character base id fills the 20-byte field, with its terminator at offset 71.
    EXPECT_EQ(b[52 + 19], 0);

    // Each refusal must leave the record byte for byte as it was.
    const WirelessInfo before = info;
    struct Bad {
        QString address;
        bool host;
        QString baseId;
    };
    // Refused: a short dotted address, an out-of-range one, a 32-character host name, a
    // 20-character base id with no room for its terminator, and a base id Latin-1 cannot hold.
    const Bad bad[] = {{"10.1", false, ""},
                       {"300.1.1.1", false, ""},
                       {QString(32, 'h'), true, ""},
                       {"192.168.1.20", false, QString(20, 'X')},
                       {"192.168.1.20", false, QString::fromUtf8("Жук")}};
    for (const Bad& r : bad) {
        NetLink l = link;
        l.address = r.address;
        l.hostName = r.host;
        l.baseId = r.baseId;
        EXPECT_FALSE(buildWirelessInfo(l, info, length)) << r.address.toStdString();
        EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
    }
}

TEST(LinkFieldsRecords, SvcRecord) {
    SvcInfo s{};
    ASSERT_TRUE(buildSvcInfo("user", "pass", "internet", "*99#", s));
    const unsigned char* v = bytes(&s);
    EXPECT_EQ(std::memcmp(v + 0, "user\0", 5), 0);
    EXPECT_EQ(std::memcmp(v + 55, "pass\0", 5), 0);
    EXPECT_EQ(std::memcmp(v + 110, "internet\0", 9), 0);
    EXPECT_EQ(std::memcmp(v + 165, "*99#\0", 5), 0);
    // Each of the four fields is 55 bytes: 54 characters and a terminator fit, 55 characters do
    // not.
    EXPECT_TRUE(buildSvcInfo(QString(54, 'u'), "", "a", "d", s));
    EXPECT_FALSE(buildSvcInfo(QString(55, 'u'), "", "a", "d", s));
}

TEST(LinkFieldsRecords, ReadersStayWithinUnterminatedFields) {
    // Every text field full, no terminator anywhere: each read stops at its field's end.
    auto info = std::make_unique<WirelessInfo>();
    std::memset(info.get(), 'A', sizeof *info);
    const std::uint32_t cap = kHostNameBit;
    // Offset 292 holds the capability word; the host name bit set there makes the reader treat the
    // address field as a name.
    std::memcpy(reinterpret_cast<char*>(info.get()) + 292, &cap, 4);
    info->server.count = 1000;  // a length word past the field is not believed
    const WirelessFields f = readWirelessInfo(*info);
    // Each reader stops at its field's size: 32 for the address, 20 for the base id and 55 for
    // each service text.
    EXPECT_EQ(f.address.size(), 32);
    EXPECT_EQ(f.baseId.size(), 20);
    EXPECT_EQ(f.user.size(), 55);
    EXPECT_EQ(f.password.size(), 55);
    EXPECT_EQ(f.apn.size(), 55);
    EXPECT_EQ(f.dial.size(), 55);
    // A count within the field is used, so three bytes are read.
    info->server.count = 3;
    EXPECT_EQ(readWirelessInfo(*info).address, "AAA");

    WirelessInfo dotted{};
    const unsigned char addr[] = {192, 168, 1, 20};
    std::memcpy(&dotted.server.address, addr, 4);
    dotted.port = 2101;
    const std::uint32_t word = 7u << 16;
    // Offset 296 holds the protocol word, which is returned unchanged; without the host name bit,
    // the address reads as dotted decimal.
    std::memcpy(reinterpret_cast<char*>(&dotted) + 296, &word, 4);
    const WirelessFields d = readWirelessInfo(dotted);
    EXPECT_EQ(d.address, "192.168.1.20");
    EXPECT_EQ(d.port, 2101u);
    EXPECT_EQ(d.protocols, word);

    auto cors = std::make_unique<cors_info>();
    std::memset(cors.get(), 'c', sizeof *cors);
    const CorsFields cf = readCorsInfo(*cors);
    // The CORS source, user and password fields hold 20, 50 and 20 bytes.
    EXPECT_EQ(cf.source.size(), 20);
    EXPECT_EQ(cf.user.size(), 50);
    EXPECT_EQ(cf.password.size(), 20);
}

TEST(LinkFieldsCallsign, PatternsTakeLatin1WordCharactersAndMinutes) {
    // The pattern is anchored at both ends and run with Unicode properties, so word characters
    // include Latin-1 letters such as ü.
    const QRegularExpression message("\\A(?:" + callsignMessagePattern() + ")\\z",
                                     QRegularExpression::UseUnicodePropertiesOption);
    // One to 14 word characters pass; empty, Cyrillic, hyphenated, spaced or 15-character messages
    // fail.
    for (const char* ok : {"A", "ABC_12", "Müller", "ABCDEFGHIJKLMN"}) {
        EXPECT_TRUE(message.match(QString::fromUtf8(ok)).hasMatch()) << ok;
    }
    for (const char* bad : {"", "Жук", "A-B", "A B", "ABCDEFGHIJKLMNO"}) {
        EXPECT_FALSE(message.match(QString::fromUtf8(bad)).hasMatch()) << bad;
    }
    const QRegularExpression interval("\\A(?:" + callsignIntervalPattern() + ")\\z");
    // Intervals 1 to 30 pass, and a single digit may have one leading zero; 0, 00, 31 and 300
    // fail.
    for (const char* ok : {"1", "05", "10", "29", "30"}) {
        EXPECT_TRUE(interval.match(ok).hasMatch()) << ok;
    }
    for (const char* bad : {"0", "31", "00", "300"}) {
        EXPECT_FALSE(interval.match(bad).hasMatch()) << bad;
    }
}
