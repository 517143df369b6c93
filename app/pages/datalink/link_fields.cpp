/*
 * Turns a receiver's capability words, link records and typed texts into each other: bit tables
 * become combo choices, record fields are read as text, and texts are checked before they go into
 * fixed-size fields. Every function is free and keeps no state beyond function-local static tables
 * and one static regular expression. Readers stop at the first zero byte but never go past the
 * field's size. The build functions fill a local record and assign the output only after every
 * step has passed, so a refused input leaves the caller's record as it was.
 */
#include "link_fields.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <arpa/inet.h>

namespace Varnok {
namespace LinkFields {

namespace {

// Translation under the "LinkFields" context, for texts that are neither in the radio's nor in the
// network's context.
QString tr(const char* text) {
    return QCoreApplication::translate("LinkFields", text);
}

// One mask bit: its bit number, its untranslated text and the code the combo stores for it.
struct BitItem {
    int bit;
    const char* text;
    int value;
};

// Walks the table in its own order, not in bit order, so the combo keeps the table's order. For
// example, a mask with bits 24 and 28 set gives ZOR (1) first and then PCC4FSK (9).
QList<Choice> itemsOfMask(std::uint32_t mask, const BitItem* items, std::size_t count,
                          const char* context) {
    QList<Choice> out;
    for (std::size_t i = 0; i < count; ++i) {
        if ((mask >> items[i].bit & 1u) != 0) {
            out.append({QCoreApplication::translate(context, items[i].text), items[i].value});
        }
    }
    return out;
}

// n must be 0-31, because shifting a 32-bit word by 32 or more is undefined.
bool bit(std::uint32_t word, int n) {
    return (word >> n & 1u) != 0;
}

// memcpy reads the four bytes at any byte offset without needing alignment or an aliased pointer.
// offset + 4 must stay inside the record.
std::uint32_t wordAt(const WirelessInfo& info, std::size_t offset) {
    std::uint32_t w = 0;
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(&info) + offset, sizeof w);
    return w;
}

// Copies the Latin-1 text into the field, zero-filled; false when it does not fit.
bool putLatin1(const QString& text, char* field, int fieldBytes) {
    // The check comes before any write, so a refused text leaves the field untouched.
    if (!fitsLatin1Field(text, fieldBytes)) {
        return false;
    }
    const QByteArray bytes = text.toLatin1();
    // The zero fill supplies the terminator: fitsLatin1Field has already made sure that at least
    // one byte stays free after the text.
    std::memset(field, 0, static_cast<std::size_t>(fieldBytes));
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

}  // namespace

// The codes do not follow bit order, for example bit 29 gives 6 and bit 30 gives 5.
QList<Choice> radioProtocols(std::uint32_t protocolMask) {
    static const BitItem items[] = {{28, "ZOR", 1}, {29, "TT450s", 6},  {30, "Transparent", 5},
                                    {31, "3AS", 8}, {24, "PCC4FSK", 9}, {25, "Trimmark3", 10}};
    return itemsOfMask(protocolMask, items, std::size(items), "DataChain_Radio");
}

QString radioProtocolName(int mode) {
    // With every bit set, every table entry is searched, so the name does not depend on what the
    // radio offers.
    for (const Choice& c : radioProtocols(0xFFFFFFFFu)) {
        if (c.value == mode) {
            return c.text;
        }
    }
    return QString();
}

// Bits 0-3 map to power codes 2-5.
QList<Choice> radioPowers(std::uint32_t powerMask) {
    static const BitItem items[] = {{0, "0.1 w", 2}, {1, "0.5 w", 3}, {2, "1 w", 4}, {3, "2 w", 5}};
    return itemsOfMask(powerMask, items, std::size(items), "DataChain_Radio");
}

// The item values are the codes the radio stores: 1 means 4800, 0 means 9600 and 2 means 19200.
// Codes 0 and 255 both allow 9600 only.
QList<Choice> radioBauds(int baudCode) {
    const Choice b4800{QStringLiteral("4800"), 1};
    const Choice b9600{QStringLiteral("9600"), 0};
    const Choice b19200{QStringLiteral("19200"), 2};
    switch (baudCode) {
        case 0:
        case 255:
            return {b9600};
        case 1:
            return {b4800, b9600};
        case 2:
            return {b4800, b9600, b19200};
        case 3:
            return {b4800, b19200};
        case 4:
            return {b9600, b19200};
        case 5:
            return {b4800};
        case 6:
            return {b19200};
        default:
            return {};
    }
}

QList<Choice> radioSpacings() {
    return {{QStringLiteral("12.5"), 0}, {QStringLiteral("25"), 2}};
}

QList<Choice> radioBands() {
    return {{QCoreApplication::translate("DataChain_Radio", "High Freq."), 0},
            {QCoreApplication::translate("DataChain_Radio", "Middle Freq."), 1},
            {QCoreApplication::translate("DataChain_Radio", "Low Freq."), 2}};
}

QList<Choice> radioSensitivities() {
    return {{QCoreApplication::translate("DataChain_Radio", "High"), 0},
            {QCoreApplication::translate("DataChain_Radio", "Medium"), 1},
            {QCoreApplication::translate("DataChain_Radio", "Low"), 2}};
}

// Only the bits listed here are read from the word.
RadioCaps radioCaps(std::uint32_t w) {
    RadioCaps c;
    c.spacing = bit(w, 16);
    c.baudSettable = bit(w, 17);
    c.sensitivity = bit(w, 20);
    c.baudReadable = bit(w, 21);
    c.fec = bit(w, 22);
    c.callsign = bit(w, 23);
    c.frequency = bit(w, 24);
    c.power = bit(w, 27);
    return c;
}

// With a spacing setting, channelSpace 1 gives 0.02 MHz and any other value gives 0.0125. Without
// one, the step is converted from kHz: a step of 20 gives 0.02, while a step of 25 becomes 0.025,
// lies more than 0.0001 away from 0.02 and so falls back to 0.0125.
double channelUnit(bool spacingFlag, int channelSpace, double infoStepKHz) {
    if (spacingFlag) {
        return channelSpace == 1 ? 0.02 : 0.0125;
    }
    // Because the comparison is negated, a NaN step also gives 0.
    if (!(infoStepKHz > 0)) {
        return 0;  // the radio never said its type: no step to count in
    }
    const double step = infoStepKHz * 0.001;
    // The 0.0001 MHz tolerance absorbs rounding from the kHz-to-MHz conversion.
    return std::fabs(step - 0.02) > 0.0001 ? 0.0125 : step;
}

// Code 0 is 12.5 kHz, 1 is 20 kHz and 2 is 25 kHz, all returned in MHz.
double spacingStep(int spacingCode) {
    switch (spacingCode) {
        case 0:
            return 0.0125;
        case 1:
            return 0.02;
        case 2:
            return 0.025;
        default:
            return 0;
    }
}

// A negative snapped value means the grid had no value to snap to.
double snappedOrKept(double value, double snapped) {
    return snapped < 0 ? value : snapped;
}

// Only type 0 depends on canTransmit. The use text is translated under the same context as its
// prefix. An unknown type returns an empty string without the prefix.
QString channelUseText(int type, bool canTransmit) {
    const char* use = nullptr;
    switch (type) {
        case 0:
            use = canTransmit ? "Receive and Send" : "Receive";
            break;
        case 1:
            use = "Receive";
            break;
        case 2:
            use = "Send";
            break;
        case 3:
            use = "NONE";
            break;
        default:
            return QString();
    }
    return QCoreApplication::translate("DataChain_Radio", "Used for : ") +
           QCoreApplication::translate("DataChain_Radio", use);
}

// The 'g' format with 6 significant digits drops trailing zeros, so (410.0, 470.125) gives
// "410--470.125 MHz".
QString rangeText(double lower, double upper) {
    return QStringLiteral("%1--%2 %3")
        .arg(QString::number(lower, 'g', 6), QString::number(upper, 'g', 6), QStringLiteral("MHz"));
}

QString callsignIntervalPattern() {
    return QStringLiteral("^[1-9]{1}|[1-2]\\d|0[1-9]|30$");
}

// The lookahead limits each \w to code points 1-255, and %1 sets the upper count, so the default
// gives {1,14}.
QString callsignMessagePattern(int maxChars) {
    // \w of any script would let through letters the record cannot hold.
    return QStringLiteral("(?:(?=[\\x{0001}-\\x{00FF}])\\w){1,%1}").arg(maxChars);
}

// The keys here are the ones callsignFromHash reads back. CSMessage stops at the first zero while
// CSLength is the record's length byte, so the two can differ; the reader keeps the smaller.
QVariantHash callsignToHash(const Radio_Callsign& callsign) {
    QVariantHash h;
    h.insert(QStringLiteral("CSState"), callsign.on != 0);
    h.insert(QStringLiteral("CSInterval"), static_cast<int>(callsign.interval));
    h.insert(QStringLiteral("CSMessage"), callsignMessage(callsign));
    h.insert(QStringLiteral("CSLength"), static_cast<int>(callsign.length));
    return h;
}

Radio_Callsign callsignFromHash(const QVariantHash& values) {
    // Value-initialised, so every text byte after the kept ones is zero.
    Radio_Callsign c{};
    c.on = values.value(QStringLiteral("CSState")).toBool() ? 1 : 0;
    c.interval = values.value(QStringLiteral("CSInterval")).toInt();
    const QString message = values.value(QStringLiteral("CSMessage")).toString();
    const int wanted = values.value(QStringLiteral("CSLength")).toInt();
    // A negative CSLength makes count negative, so nothing is copied and the length is 0. A
    // 16-character message with CSLength 16 is cut to 14 characters.
    const int count = std::min({wanted, static_cast<int>(message.size()), kCallsignMessageBytes});
    int kept = 0;
    for (; kept < count; ++kept) {
        const char16_t u = message.at(kept).unicode();
        // The length byte counts only the bytes that were really copied, so a stop here shortens
        // it.
        if (u == 0 || u > 0xFF) {
            break;
        }
        c.text[kept] = static_cast<char>(u);
    }
    c.length = static_cast<std::uint8_t>(kept);
    return c;
}

// The length byte is ignored here; the text ends at the first zero or at the end of the field.
QString callsignMessage(const Radio_Callsign& callsign) {
    return readLatin1(callsign.text, sizeof callsign.text);
}

// The output order is always Orlo, NtripClient, TcpDirect. OrloOneToMulti never comes from the
// word.
QList<int> protocolsOfWord(std::uint32_t protocolWord) {
    QList<int> out;
    if (bit(protocolWord, 16)) {
        out << Orlo;
    }
    if (bit(protocolWord, 17)) {
        out << NtripClient;
    }
    if (bit(protocolWord, 18)) {
        out << TcpDirect;
    }
    return out;
}

// Orlo and TcpDirect pass in either mode, NtripClient only for Rover, and any other code,
// OrloOneToMulti included, is dropped.
QList<int> protocolsForMode(const QList<int>& supported, int workMode) {
    QList<int> out;
    for (int code : supported) {
        const bool allowed =
            code == Orlo || code == TcpDirect || (code == NtripClient && workMode == Rover);
        if (allowed) {
            out << code;
        }
    }
    return out;
}

// In Base mode every flag is false. For Rover with Orlo, the label reads "BaseID:" and the base ID
// shows. For Rover with NtripClient, the source fields and "Source:" show, plus auto login when it
// is supported. For Rover with TcpDirect, nothing shows.
NetFieldVisibility netFieldVisibility(int workMode, int protocol, bool autoLoginSupported) {
    NetFieldVisibility v;
    const bool rover = workMode == Rover;
    v.source = rover && protocol == NtripClient;
    v.autoLogin = v.source && autoLoginSupported;
    v.sourceLabel = rover && protocol != TcpDirect;
    v.baseId = rover && protocol == Orlo;
    v.labelText = v.baseId ? QCoreApplication::translate("DataChain_Net", "BaseID:")
                           : QCoreApplication::translate("DataChain_Net", "Source:");
    return v;
}

// Only -1 and 1-8 are named.
QString gprsErrorText(int code) {
    switch (code) {
        case -1:
            return tr("Unknown Error");
        case 1:
            return tr("Signal Low");
        case 2:
            return tr("No SIM card");
        case 3:
            return tr("TCP connection Unavailable");
        case 4:
            return tr("UserName or password Wrong");
        case 5:
            return tr("Source Table Wrong");
        case 6:
            return tr("GPGGA data Invalid");
        case 7:
            return tr("Dial connection Fail");
        case 8:
            return tr("Server no Respond");
        default:
            return QString();
    }
}

// Both words are read through wordAt. The protocol word is the four bytes directly after the
// capability field.
std::uint32_t capabilityWord(const WirelessInfo& info) {
    return wordAt(info, offsetof(WirelessInfo, capability));
}

std::uint32_t protocolWord(const WirelessInfo& info) {
    return wordAt(info, offsetof(WirelessInfo, capability) + 4);
}

// For a 32-byte field: configured 40 gives 31, a negative value gives 31, and 10 gives 10.
// Configured 0 gives 0.
int editorLimit(int configured, int fieldBytes) {
    const int field = fieldBytes - 1;
    if (configured < 0) {
        return field;
    }
    return std::min(configured, field);
}

// memchr is bounded by size, so a field without a terminator yields all of its size bytes. Each
// byte becomes one character.
QString readLatin1(const char* field, std::size_t size) {
    const void* end = std::memchr(field, 0, size);
    const std::size_t n =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size;
    return QString::fromLatin1(field, static_cast<qsizetype>(n));
}

// Control characters and bytes above 0x7E become '?'.
QString readAscii(const char* field, std::size_t size) {
    QString text = readLatin1(field, size);
    for (QChar& c : text) {
        if (c.unicode() > 0x7E || c.unicode() < 0x20) {
            c = QLatin1Char('?');
        }
    }
    return text;
}

bool isLatin1(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// An embedded zero is refused because readLatin1 would cut the text there. With 20 bytes, 19
// characters fit and 20 do not.
bool fitsLatin1Field(const QString& text, int fieldBytes) {
    return isLatin1(text) && !text.contains(QChar(0)) && text.size() < fieldBytes;
}

// \A and \z anchor the whole text. [01]?\d\d? also accepts leading zeros such as "010".
bool isIpAddress(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        "\\A((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\z"));
    return re.match(text).hasMatch();
}

// Space (0x20) is excluded. Since every accepted character is ASCII, the Latin-1 byte count equals
// the character count.
bool isHostName(const QString& text) {
    if (text.isEmpty() || text.size() >= kAddressTextBytes) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x21 && c.unicode() <= 0x7E; });
}

// A failed toUInt (empty text or not a number) gives 0, and so does any value above 65535. "0"
// also gives 0.
unsigned int portValue(const QString& text) {
    bool ok = false;
    const uint v = text.toUInt(&ok);
    return ok && v <= 65535 ? v : 0;
}

// The block starts zeroed. A host name is copied without a terminator, and count records its
// bytes.
bool buildServerBlock(const QString& address, bool hostName, IP_ADRES& out) {
    IP_ADRES server{};
    if (hostName) {
        if (!isHostName(address)) {
            return false;
        }
        const QByteArray bytes = address.toLatin1();
        std::memcpy(server.name, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        server.count = static_cast<std::int32_t>(bytes.size());
    } else {
        if (!isIpAddress(address)) {
            return false;
        }
        const QStringList parts = address.split(QLatin1Char('.'));
        unsigned char* a = reinterpret_cast<unsigned char*>(&server.address);
        for (int i = 0; i < 4; ++i) {
            // The regex has already limited each part to 0-255, so the cast loses nothing.
            a[i] = static_cast<unsigned char>(parts.at(i).toUInt());
        }
    }
    out = server;
    return true;
}

// Working on a copy keeps every field not set here, such as the capability and login texts, as the
// receiver sent it. Each failure returns before info is assigned.
bool buildWirelessInfo(const NetLink& link, WirelessInfo& info, int& baseIdLength) {
    WirelessInfo out = info;
    if (!buildServerBlock(link.address, link.hostName, out.server)) {
        return false;
    }
    out.port = static_cast<std::int32_t>(link.port);
    out.protocol = link.protocol;
    // The work mode is stored in loginFlag, and readWirelessInfo reads it back from there.
    out.loginFlag = link.workMode;
    if (!putLatin1(link.baseId, out.textC, kBaseIdBytes)) {
        return false;
    }
    // baseIdLength is set only on success. Latin-1 has one byte per character, so the size is also
    // the byte count.
    baseIdLength = static_cast<int>(link.baseId.size());
    info = out;
    return true;
}

bool buildSvcInfo(const QString& user, const QString& password, const QString& apn,
                  const QString& dial, SvcInfo& out) {
    // Unlike buildWirelessInfo, this starts from a zeroed record. out is assigned only when all
    // four texts fit their 55-byte fields.
    SvcInfo s{};
    if (!putLatin1(user, s.text1, kSvcTextBytes) || !putLatin1(password, s.text2, kSvcTextBytes) ||
        !putLatin1(apn, s.text3, kSvcTextBytes) || !putLatin1(dial, s.text4, kSvcTextBytes)) {
        return false;
    }
    out = s;
    return true;
}

WirelessFields readWirelessInfo(const WirelessInfo& info) {
    WirelessFields f;
    f.capability = capabilityWord(info);
    f.protocols = protocolWord(info);
    // Bit 23 of the capability word chooses between host name text and a dotted number.
    if ((f.capability & kHostNameBit) != 0) {
        // A count outside 1-32, for example 0, reads the whole 32 bytes; readAscii still stops at
        // the first zero.
        const int count = info.server.count;
        const std::size_t n = count > 0 && count <= kAddressTextBytes
                                  ? static_cast<std::size_t>(count)
                                  : static_cast<std::size_t>(kAddressTextBytes);
        f.address = readAscii(info.server.name, n);
    } else {
        const auto* a = reinterpret_cast<const unsigned char*>(&info.server.address);
        f.address = QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
    }
    f.port = static_cast<unsigned int>(info.port);
    f.protocol = info.protocol;
    f.workMode = info.loginFlag;
    f.baseId = readLatin1(info.textC, sizeof info.textC);
    // Byte for byte, so an untouched text goes back as the receiver sent it.
    f.user = readLatin1(info.loginText1, sizeof info.loginText1);
    f.password = readLatin1(info.loginText2, sizeof info.loginText2);
    f.apn = readLatin1(info.textB, sizeof info.textB);
    f.dial = readLatin1(info.textA, sizeof info.textA);
    return f;
}

CorsFields readCorsInfo(const cors_info& info) {
    CorsFields f;
    f.source = readLatin1(info.mountPoint, sizeof info.mountPoint);
    f.user = readLatin1(info.userName, sizeof info.userName);
    f.password = readLatin1(info.password, sizeof info.password);
    return f;
}

// ---- New-protocol data link.

QString newRadioProtocolName(int code) {
    // The table is indexed at code - 1, so code 2 is "Transparent", whereas the old protocol's
    // table gives it code 5. The names are not translated.
    static const char* const kNames[] = {"ZOR",     "Transparent", "TT450s", "3AS",
                                         "PCC4FSK", "PCCGMSK",     "GMSK"};
    if (code < 1 || code > 7) {
        return QString();
    }
    return QString::fromLatin1(kNames[code - 1]);
}

// 430 and 450 are fixed band borders. With lower 410 and upper 470, the items are "450 -- 470 MHz"
// 1, "430 -- 450 MHz" 2 and "410 -- 430 MHz" 3.
QList<Choice> frequencyTypes(double lower, double upper) {
    const QString pattern = tr("%1 -- %2 MHz");
    return {{pattern.arg(450).arg(upper), 1},
            {pattern.arg(430).arg(450), 2},
            {pattern.arg(lower).arg(430), 3}};
}

std::vector<double> channelsOfBand(int band, const ChannelLists& radio,
                                   const ChannelLists& defaults) {
    // Band 2 picks middle, band 3 picks low, and every other value picks high.
    const auto pick = [band](const ChannelLists& l) -> const std::vector<double>& {
        return band == 2 ? l.middle : band == 3 ? l.low : l.high;
    };
    if (!radio.high.empty() || !radio.middle.empty() || !radio.low.empty()) {
        // 0.0 is added even when the picked band list is empty, giving {0.0}. The single and
        // default lists are returned without it.
        std::vector<double> out{0.0};
        const std::vector<double>& list = pick(radio);
        out.insert(out.end(), list.begin(), list.end());
        return out;
    }
    if (!radio.single.empty()) {
        return radio.single;
    }
    return !defaults.single.empty() ? defaults.single : pick(defaults);
}

// The first channel within 50 Hz wins. A miss and a match at index 0 both give 0.
int channelOfFrequency(const std::vector<double>& channels, double mhz) {
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (std::fabs(channels[i] - mhz) < 0.00005) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// Types 3 and 4 both map to Orlo, so toServerType turns a 4 back into a 3. Type 2 and any unknown
// type map to NtripClient.
int toStoredProtocol(int serverType) {
    switch (serverType) {
        case 3:
        case 4:
            return Orlo;
        case 5:
            return TcpDirect;
        default:
            return NtripClient;
    }
}

int toServerType(int storedCode) {
    switch (storedCode) {
        case Orlo:
            return 3;
        case TcpDirect:
            return 5;
        default:
            return 2;
    }
}

// Type 2 shows the "Source:" label, source list, account, auto login and Get. Type 3 shows the
// "BaseID:" label, base ID and auto login. Type 4 shows only auto login. Type 5 shows nothing.
ServerTypeFields serverTypeFields(int serverType) {
    ServerTypeFields f;
    if (serverType < 2 || serverType > 5) {
        return f;
    }
    f.valid = true;
    f.sourceLabel = serverType == 2 || serverType == 3;
    f.labelText = serverType == 3 ? tr("BaseID:") : tr("Source:");
    f.sourceList = serverType == 2;
    f.baseId = serverType == 3;
    f.account = serverType == 2;
    f.autoLogin = serverType != 5;
    f.getSource = serverType == 2;
    return f;
}

// The count is in UTF-8 bytes: 19 ASCII characters fit, but 10 two-byte letters (20 bytes) do not.
bool fitsNetText(const QString& text) {
    return text.toUtf8().size() <= kNetTextBytes;
}

QString tooLongText(const QString& field, int limit) {
    return QCoreApplication::translate("LinkFields", "%1 is too long: at most %2 characters.")
        .arg(field)
        .arg(limit);
}

std::optional<std::uint32_t> addressValue(const QString& address) {
    in_addr parsed{};
    // The regex rejects forms that inet_pton alone would not.
    if (!isIpAddress(address) || inet_pton(AF_INET, address.toLatin1().constData(), &parsed) != 1) {
        return std::nullopt;
    }
    return ntohl(parsed.s_addr);
}

QString addressText(const QX_IP_ADDRESS_STRUCT& record) {
    in_addr a{};
    // The record holds the host value, so htonl restores network order for inet_ntop.
    a.s_addr = htonl(record.address);
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &a, text, sizeof text)) {
        return QString();
    }
    return QString::fromLatin1(text);
}

namespace {

// Like readLatin1, but the bytes are decoded as UTF-8, matching the byte count fitsNetText checks.
QString readUtf8(const char* field, std::size_t size) {
    const void* end = std::memchr(field, 0, size);
    const std::size_t n =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size;
    return QString::fromUtf8(field, static_cast<qsizetype>(n));
}

}  // namespace

QString dataSourceText(const QX_CORS_DATA_SOURCE_STRUCT& record) {
    return readUtf8(record.source, sizeof record.source);
}

QString accountUser(const QX_ACCOUNT_STRUCT& record) {
    return readUtf8(record.user, sizeof record.user);
}

QString accountPassword(const QX_ACCOUNT_STRUCT& record) {
    return readUtf8(record.password, sizeof record.password);
}

QVariantHash newCallsignToHash(int state, int interval, const QString& text) {
    QVariantHash h;
    // The state is stored as an int, and newCallsignFromHash reads it as a bool.
    h.insert(QStringLiteral("CSState"), state);
    h.insert(QStringLiteral("CSInterval"), interval);
    h.insert(QStringLiteral("CSMessage"), text);
    h.insert(QStringLiteral("CSLength"), static_cast<int>(text.size()));
    return h;
}

QX_RADIO_CALLSIGN_STRUCT newCallsignFromHash(const QVariantHash& values) {
    QX_RADIO_CALLSIGN_STRUCT c{};
    c.b1 = values.value(QStringLiteral("CSState")).toBool() ? 1 : 0;
    // Only the low byte is kept, so an interval of 300 becomes 44.
    c.b2 = static_cast<std::uint8_t>(values.value(QStringLiteral("CSInterval")).toInt() & 0xFF);
    const QString message = values.value(QStringLiteral("CSMessage")).toString();
    const int wanted = values.value(QStringLiteral("CSLength")).toInt();
    // At most 16 characters are copied; a zero or a non-Latin-1 character ends the text early, and
    // the bytes after it stay zero.
    const int count = std::min({wanted, static_cast<int>(message.size()), kNewCallsignChars});
    for (int i = 0; i < count; ++i) {
        const char16_t u = message.at(i).unicode();
        if (u == 0 || u > 0xFF) {
            break;
        }
        c.text[i] = static_cast<char>(u);
    }
    return c;
}

QString newCallsignText(const QX_RADIO_CALLSIGN_STRUCT& record) {
    return readLatin1(record.text, sizeof record.text);
}

}  // namespace LinkFields
}  // namespace Varnok
