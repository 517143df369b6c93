// Radio and modem replies: '@' frames carried in VI frames.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Em_OldRadio.h"
#include "Em_OldReceiver.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

constexpr std::size_t kAtHeader = 7;  // '@', command, complement, 32-bit data length

// Maps the protocol letter of a network reply to its code: 'S' gives 3, 'T' 1, 'U' 0 and 'V' 2;
// any other byte gives -1, which Decode_Network stores as it is.
std::int32_t ProtocolCode(std::uint8_t c) {
    switch (c) {
        case 'S':
            return 3;
        case 'T':
            return 1;
        case 'U':
            return 0;
        case 'V':
            return 2;
        default:
            return -1;
    }
}

// Bytes of an assembled message, every read bounded by its length.
struct Message {
    // First byte of the assembled message, which begins with the '@'.
    const std::uint8_t* m;
    // Count of valid bytes at m; At, Text and ZeroText read nothing at or beyond it.
    std::size_t b;

    // Reads past the end as 0, so a short reply decodes its missing fields as zero and never
    // overruns.
    std::uint8_t At(std::size_t i) const { return i < b ? m[i] : 0; }
    // A text whose length byte lies at lengthAt and whose bytes start at from.
    std::string Text(std::size_t lengthAt, std::size_t from) const {
        // A start at or past the end yields an empty text, whatever the length byte says.
        if (from >= b) {
            return std::string();
        }
        // The stated length is capped by what the message holds: with b = 30, from = 24 and a
        // length byte of 20, only 6 bytes are taken.
        const std::size_t n = std::min<std::size_t>(At(lengthAt), b - from);
        return std::string(reinterpret_cast<const char*>(m + from), n);
    }
    // The zero-terminated text at from; false when no zero lies within the message.
    bool ZeroText(std::size_t from, std::size_t* end) const {
        if (from >= b) {
            return false;
        }
        // The end index is absolute within the message, not relative to from; callers subtract the
        // start themselves.
        const void* z = std::memchr(m + from, 0, b - from);
        if (z == nullptr) {
            return false;
        }
        *end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - m);
        return true;
    }
};

// Keeps at most fieldSize - 1 bytes and zeroes the rest, so the field stays zero-terminated;
// fieldSize must be at least 1.
void CopyCut(char* field, std::size_t fieldSize, const std::uint8_t* from, std::size_t n) {
    const std::size_t kept = std::min(n, fieldSize - 1);
    std::memset(field, 0, fieldSize);
    std::memcpy(field, from, kept);
}

// Which layout applies comes from wireless.layoutFlag, which Decode_Modem_Version sets, so the
// modem version reply has to be decoded before this one reads correctly.
void Decode_Network(Em_OldReceiver& rx, const Message& msg) {
    Em_OldWirelessRecord& wireless = rx.wireless;
    // Layout 2 sits 28 bytes further on, behind the server name.
    std::size_t shift = 0;
    if (wireless.layoutFlag == 0) {
        // Layout 0 carries the server address as a little-endian 32-bit value in bytes 7 to 10.
        wireless.serverAddress = static_cast<std::uint32_t>(msg.At(7)) |
                                 (static_cast<std::uint32_t>(msg.At(8)) << 8) |
                                 (static_cast<std::uint32_t>(msg.At(9)) << 16) |
                                 (static_cast<std::uint32_t>(msg.At(10)) << 24);
    } else {
        shift = 28;
        // Layout 1 carries a name instead: its length byte at 7 and its text from byte 8.
        const std::string name = msg.Text(7, 8);
        const std::size_t kept = std::min(name.size(), sizeof wireless.serverName);
        std::memset(wireless.serverName, 0, sizeof wireless.serverName);
        std::memcpy(wireless.serverName, name.data(), kept);
        wireless.serverNameLength = static_cast<std::int32_t>(kept);
    }
    // The port is big-endian, unlike the address: bytes 0x08 and 0x34 give 2100.
    wireless.serverPort = (msg.At(11 + shift) << 8) | msg.At(12 + shift);
    wireless.protocol = ProtocolCode(msg.At(13 + shift));
    wireless.textA = msg.Text(23 + shift, 24 + shift);
    wireless.textB = msg.Text(39 + shift, 40 + shift);
    const std::uint8_t login = msg.At(71 + shift);
    // Any login byte other than 0 or 1 leaves the previous flag in place.
    if (login == 0 || login == 1) {
        wireless.loginFlag = login;
    }
    wireless.textC = msg.Text(72 + shift, 73 + shift);
    wireless.reported.baseId = static_cast<std::int32_t>(wireless.textC.size());
    // A single field that holds two texts, each ended by a zero; without a zero, all of it is the
    // first text and the second is emptied.
    const std::string both = msg.Text(104 + shift, 105 + shift);
    const std::size_t zero = both.find('\0');
    if (zero == std::string::npos) {
        wireless.loginText1 = both;
        wireless.loginText2.clear();
    } else {
        wireless.loginText1 = both.substr(0, zero);
        const std::string rest = both.substr(zero + 1);
        wireless.loginText2 = rest.substr(0, rest.find('\0'));
    }
}

// Bytes 7 to 10 are four characters such as "3.60": strtod gives 3.6, strtol stops at the point
// and gives major 3, and characters 2 and 3 give minor 60.
void Decode_Modem_Version(Em_OldReceiver& rx, const Message& msg) {
    Em_OldWirelessRecord& wireless = rx.wireless;
    Em_OldRadioRecord& radio = rx.radio;
    char text[5] = {static_cast<char>(msg.At(7)), static_cast<char>(msg.At(8)),
                    static_cast<char>(msg.At(9)), static_cast<char>(msg.At(10)), 0};
    char minorText[3] = {text[2], text[3], 0};
    const double version = std::strtod(text, nullptr);
    const int major = static_cast<int>(std::strtol(text, nullptr, 10));
    const int minor = static_cast<int>(std::strtol(minorText, nullptr, 10));
    wireless.modemVersion = version;
    wireless.modemMajor = major;
    wireless.modemMinor = minor;
    // With "3.60" (major 3, minor 60), radio type 1 becomes 3 and type 2 becomes 4, and the band
    // is applied again; types already 3 or 4 stay as they are.
    if (major > 2 && minor > 54) {
        if (radio.radioType == 1 || radio.radioType == 3) {
            radio.radioType = 3;
        } else if (radio.radioType == 2 || radio.radioType == 4) {
            radio.radioType = 4;
        }
        Radio_ApplyBand(radio);
    }
    // "2.90" and "3.60" both select layout 1 of the network reply; "3.40" selects layout 0.
    const bool layout2 = (major == 2 && minor >= 88 && minor <= 97) ||
                         (major >= 3 && major <= 5 && minor >= 59 && minor <= 68) ||
                         (major == 4 && minor >= 69);
    wireless.layoutFlag = layout2 ? 1 : 0;
    rx.modemVersionSeen = 1;
}

void Decode_Auto_Login(Em_OldWirelessRecord& wireless, const Message& msg) {
    const std::uint8_t* m = msg.m;
    const std::size_t b = msg.b;
    cors_info& info = wireless.autoLogin;
    // Everything is reset first, so a reply cut short leaves empty texts and zero lengths behind,
    // never stale ones.
    info = cors_info{};
    Text_Lengths& reported = wireless.reported;
    reported.mountPoint = reported.userName = reported.password = 0;
    std::size_t end = 0;
    if (!msg.ZeroText(7, &end)) {
        return;
    }
    CopyCut(info.mountPoint, sizeof info.mountPoint, m + 7, end - 7);
    // The reported lengths are the lengths as sent, which can be larger than what CopyCut kept.
    reported.mountPoint = static_cast<std::int32_t>(end - 7);
    if (end + 1 >= b) {
        return;
    }
    // The mode byte sits just after the mount point's zero: below 64 gives 0, 64 to 95 gives 1,
    // and 96 and above gives 2.
    const std::uint8_t mode = m[end + 1];
    wireless.loginMode = mode < 64 ? 0 : mode < 96 ? 1 : 2;
    const std::size_t second = end + 2;
    if (!msg.ZeroText(second, &end)) {
        return;
    }
    CopyCut(info.userName, sizeof info.userName, m + second, end - second);
    reported.userName = static_cast<std::int32_t>(end - second);
    const std::size_t third = end + 1;
    if (!msg.ZeroText(third, &end)) {
        return;
    }
    CopyCut(info.password, sizeof info.password, m + third, end - third);
    reported.password = static_cast<std::int32_t>(end - third);
}

using Reader = bool (*)(Em_OldReceiver& rx, const Message& msg, bool* wait);

// One '@' item's reply, from its row in BVParse/Em_OldAtItems.def: what it fills and the bit
// it reports. A reader that returns false reports nothing; one that sets *wait waits for more
// VI frames. Without a reader, the byte at `at` goes into the radio field (folded into lo..hi,
// with the code as sent kept in `reported`) or into the wireless field.
struct At_Reply {
    // The reply's command code; a row with 0 here never matches.
    std::uint8_t c;
    std::int32_t category;
    std::uint32_t bit;
    Reader read;
    // Byte index read when the row has no reader.
    std::size_t at;
    // lo, hi and other fold the byte: a value within lo..hi is stored as it is, and any other
    // value is replaced by other.
    std::int32_t lo;
    std::int32_t hi;
    std::int32_t other;
    // Runs after the fold with the raw code, for fields that depend on that code.
    void (*then)(Em_OldRadioRecord& radio, std::uint8_t code);
    std::int32_t Em_OldRadioRecord::*radio;
    std::int32_t Em_OldWirelessRecord::*wireless;
    std::int32_t Radio_Codes::*reported;
};

bool Network(Em_OldReceiver& rx, const Message& msg, bool* wait) {
    const std::uint8_t* m = msg.m;
    // The seven header bytes must all have arrived before the length can be read.
    if (msg.b < kAtHeader) {
        *wait = true;
        return false;
    }
    // Byte 2 must be the complement of the command byte (255 - m[1]).
    if (m[2] != static_cast<std::uint8_t>(255 - m[1])) {
        return false;
    }
    const std::uint64_t dataLength =
        static_cast<std::uint64_t>(m[3]) | (static_cast<std::uint64_t>(m[4]) << 8) |
        (static_cast<std::uint64_t>(m[5]) << 16) | (static_cast<std::uint64_t>(m[6]) << 24);
    // Ten bytes beyond the data: the seven header bytes plus the check byte and the closing bytes.
    const std::uint64_t total = dataLength + 10;
    // A length the assembly buffer cannot hold would wait forever.
    if (total > Em_OldAssembly::kSize) {
        // Returns without setting wait, so Decode_VI drops the buffer.
        return false;
    }
    if (msg.b < total) {
        *wait = true;
        return false;
    }
    std::uint8_t x = 0;
    // XOR of the bytes from the '@' through index dataLength + 7: with 100 data bytes that is 108
    // bytes, and the result must come to 0 or 0x40.
    for (std::size_t i = 0; i <= dataLength + 7; ++i) {
        x ^= m[i];
    }
    if (x != 0 && x != 0x40) {
        return false;
    }
    Decode_Network(rx, msg);
    return true;
}

bool Radio_Frequency(Em_OldReceiver& rx, const Message& msg, bool*) {
    rx.radio.transmitMode = msg.At(7);
    // A 12-byte reply carries one frequency code and a 13-byte reply carries two; at any other
    // length only the transmit mode changes, yet the reply is still reported.
    if (msg.b == 12) {
        Radio_FromCode1(rx.radio, msg.At(8));
    } else if (msg.b == 13) {
        Radio_FromCode2(rx.radio, msg.At(8), msg.At(9));
    }
    return true;
}

bool Signal(Em_OldReceiver& rx, const Message& msg, bool*) {
    // The tag may lie anywhere in the message.
    static const char kTag[] = "+CSQ:";
    const std::uint8_t* end = msg.m + msg.b;
    const std::uint8_t* at = std::search(msg.m, end, kTag, kTag + 5);
    if (at == end) {
        return false;
    }
    const std::size_t s = static_cast<std::size_t>(at - msg.m);
    // Reads the two characters at 6 and 7 past the tag's start; atoi yields 0 if they are not
    // digits.
    char digits[3] = {static_cast<char>(msg.At(s + 6)), static_cast<char>(msg.At(s + 7)), 0};
    const int value = std::atoi(digits);
    rx.wireless.signalValue = value;
    // For example, 18 gives level 3; values below 10, and 32 or more, give level 0.
    rx.wireless.signalLevel = value < 10   ? 0
                              : value < 14 ? 1
                              : value < 17 ? 2
                              : value < 21 ? 3
                              : value < 25 ? 4
                              : value < 29 ? 5
                              : value < 32 ? 6
                                           : 0;
    return true;
}

bool Source_List(Em_OldReceiver& rx, const Message& msg, bool*) {
    // The data only: the check byte and the closing bytes after it are no part of the text.
    Em_OldWirelessRecord& w = rx.wireless;
    const std::uint64_t dataLength = static_cast<std::uint64_t>(msg.At(3)) |
                                     (static_cast<std::uint64_t>(msg.At(4)) << 8) |
                                     (static_cast<std::uint64_t>(msg.At(5)) << 16) |
                                     (static_cast<std::uint64_t>(msg.At(6)) << 24);
    std::size_t n = 0;
    if (msg.b > 10) {
        // Capped by the stated length, by the bytes present less the ten of header and trailer,
        // and by the buffer: with b = 60, a stated length of 80 copies 50 bytes.
        n = static_cast<std::size_t>(std::min<std::uint64_t>(dataLength, msg.b - 10));
        n = std::min(n, sizeof w.sourceList);
        std::memcpy(w.sourceList, msg.m + 7, n);
    }
    w.sourceListLength = static_cast<std::int32_t>(n);
    return true;
}

bool Callsign(Em_OldReceiver& rx, const Message& msg, bool*) {
    Em_OldRadioRecord& r = rx.radio;
    // Byte 3 less the flag byte and the interval byte, computed modulo 256.
    const std::uint8_t length = static_cast<std::uint8_t>(msg.At(3) - 2);
    // A longer text keeps what fits; the length sent tells the reader it was cut.
    r.callsignOn = msg.At(7) == 1 ? 1 : 0;
    r.callsignInterval = msg.At(8);
    std::memset(r.callsign, 0, sizeof r.callsign);
    // The text starts at byte 9, after the flag at byte 7 and the interval at byte 8.
    const std::size_t n =
        msg.b > 9 ? std::min({std::size_t{length}, msg.b - 9, sizeof r.callsign}) : 0;
    std::memcpy(r.callsign, msg.m + 9, n);
    r.callsignLength = length;
    return true;
}

// Channel lists: a reply of the wrong length changes nothing and reports nothing.
bool Channel_Freqs(Em_OldReceiver& rx, const Message& msg, bool*) {
    // 42 bytes are 7 of header, 16 little-endian 16-bit values and 3 of trailer.
    if (msg.b != 42) {
        return false;
    }
    rx.radio.channelFreqs.clear();
    for (std::size_t i = 0; i < 16; ++i) {
        rx.radio.channelFreqs.push_back(
            static_cast<double>(msg.m[7 + 2 * i] | (msg.m[8 + 2 * i] << 8)));
    }
    return true;
}

// A short use list whose stated length matches its bytes holds the first channels' uses only:
// the list keeps just those, so the others stay not known rather than the whole answer lost.
bool Channel_Types(Em_OldReceiver& rx, const Message& msg, bool*) {
    std::size_t n = 16;
    // 26 bytes are the full list of 16; otherwise a stated length of 5 needs exactly 15 bytes and
    // yields 5 entries.
    if (msg.b != 26) {
        const std::size_t stated = static_cast<std::size_t>(msg.At(3)) | (msg.At(4) << 8) |
                                   (msg.At(5) << 16) | (static_cast<std::size_t>(msg.At(6)) << 24);
        if (stated >= 16 || msg.b != stated + 10) {
            return false;
        }
        n = stated;
    }
    rx.radio.channelTypes.clear();
    for (std::size_t i = 0; i < n; ++i) {
        rx.radio.channelTypes.push_back(msg.m[7 + i]);
    }
    return true;
}

bool Modem_Version(Em_OldReceiver& rx, const Message& msg, bool*) {
    Decode_Modem_Version(rx, msg);
    return true;
}

bool Auto_Login(Em_OldReceiver& rx, const Message& msg, bool*) {
    Decode_Auto_Login(rx.wireless, msg);
    return true;
}

// A reader that always reports nothing; rows marked Drop use it.
bool Drop(Em_OldReceiver&, const Message&, bool*) {
    return false;
}

// A type-8 radio's frequency converter steps by the spacing's alternate step.
void Spacing_Step(Em_OldRadioRecord& radio, std::uint8_t code) {
    // Code 1 gives 20.0 and any other code gives 12.5.
    radio.altStep = (code == 1) ? 20.0 : 12.5;
}

bool Read_Value(const At_Reply& reply, Em_OldReceiver& rx, const Message& msg) {
    const std::uint8_t v = msg.At(reply.at);
    if (reply.radio != nullptr) {
        // Byte rows fold over 0..255, so their value is always kept as it is.
        rx.radio.*reply.radio = (v >= reply.lo && v <= reply.hi) ? v : reply.other;
        if (reply.reported != nullptr) {
            rx.radio.reported.*reply.reported = v;
        }
        if (reply.then != nullptr) {
            reply.then(rx.radio, v);
        }
        return true;
    }
    if (reply.wireless != nullptr) {
        rx.wireless.*reply.wireless = v;
        return true;
    }
    // A row with neither a reader nor a field reports nothing.
    return false;
}

// These expand a .def row's columns into an At_Reply, in the struct's field order: code, category,
// bit, the six read fields, the two field pointers, then the reported-code pointer.
#define OLD_CATEGORY_Reply MSG_OLD_REPLY
#define OLD_CATEGORY_ReplyEx MSG_OLD_REPLY_EX
#define OLD_CATEGORY_None 0
// Only the flag's name is used here; the bit column is ignored.
#define OLD_FLAG_Flag(NAME, bit) NAME
#define OLD_FLAG_SameFlag(NAME) NAME
#define OLD_FLAG_NoFlag 0u
// read, at, lo, hi, other, then
#define OLD_READ_Read(fn) fn, 0, 0, 0, 0, nullptr
#define OLD_READ_Drop Drop, 0, 0, 0, 0, nullptr
#define OLD_READ_NotRead nullptr, 0, 0, 0, 0, nullptr
#define OLD_READ_Byte(at) nullptr, at, 0, 255, 0, nullptr
#define OLD_READ_Fold(lo, hi, other) nullptr, 7, lo, hi, other, nullptr
#define OLD_READ_FoldThen(lo, hi, other, fn) nullptr, 7, lo, hi, other, fn
// radio, wireless
#define OLD_FIELD_Radio(member) &Em_OldRadioRecord::member, nullptr
#define OLD_FIELD_RadioMember(member, initial) OLD_FIELD_Radio(member)
#define OLD_FIELD_Wireless(member) nullptr, &Em_OldWirelessRecord::member
#define OLD_FIELD_Many nullptr, nullptr
#define OLD_CODE_Code(member) &Radio_Codes::member
#define OLD_CODE_NoCode nullptr

// One entry per row of the .def file, in the same order as OldAt and kOldAtCodes.
const At_Reply kAtReplies[] = {
#define OLD_AT_ITEM(name, reply, category, flag, query, set, field, reported, read, api) \
    {reply,           OLD_CATEGORY_##category, OLD_FLAG_##flag,                          \
     OLD_READ_##read, OLD_FIELD_##field,       OLD_CODE_##reported},
#include "BVParse/Em_OldAtItems.def"
#undef OLD_AT_ITEM
};

}  // namespace

// Fragments gather in viBuffer until a reader stops asking to wait.
Em_OldReport Em_OldReceiver::Decode_VI(const std::uint8_t* p, std::size_t n) {
    viBuffer.Append(p, n);
    // Fewer than two bytes, or a first byte other than '@', discards everything gathered, even a
    // single '@' that could still grow.
    if (viBuffer.fill < 2 || viBuffer.data[0] != 0x40) {
        viBuffer.Clear();
        return {};
    }
    bool wait = false;
    const Em_OldReport r =
        Decode_AtFrame(viBuffer.data, static_cast<std::size_t>(viBuffer.fill), &wait);
    // Only a reader that set wait keeps the bytes, so the next VI frame appends to them.
    if (!wait) {
        viBuffer.Clear();
    }
    return r;
}

Em_OldReport Em_OldReceiver::Decode_AtFrame(const std::uint8_t* m, std::size_t b, bool* wait) {
    *wait = false;
    const Message msg{m, b};
    // The command code is byte 1; a message of one byte reads it as 0, which matches no row.
    const std::uint8_t c = msg.At(1);
    // The first row with this code decides; later rows with the same code are never consulted.
    for (const At_Reply& reply : kAtReplies) {
        if (reply.c != 0 && reply.c == c) {
            Em_OldReport r;
            // A reader that returns false leaves the report empty.
            if (reply.read ? reply.read(*this, msg, wait) : Read_Value(reply, *this, msg)) {
                r.category = reply.category;
                r.flags = reply.bit;
            }
            return r;
        }
    }
    return {};
}

}  // namespace BVParse
}  // namespace Brevan2011
