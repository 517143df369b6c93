// Old-protocol command builders for the receiver's GPRS modem, its network login and its
// internal UHF radio: '@' frames carried in "VS" frames.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Em_OldAtItems.h"
#include "Em_OldProtocol.h"
#include "Em_OldRadio.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

// The pause handed to Add_OldAt with most commands here; only the ModeSwitch commands use
// kModeSwitchPause and Set_Radio_Frq uses 100.
constexpr uint32_t kAtPause = 200;
// Longer pause given to each ModeSwitch command, which Set_Gprs_CosMdl and Set_GSM_NumInfo queue
// ahead of their item write and Send_Gprs_DisConct queues alone.
constexpr uint32_t kModeSwitchPause = 2000;

// Length of a zero-terminated text inside a fixed field: a full field without its terminator
// counts field - 1 characters, so the read never leaves the field.
template <std::size_t N>
std::size_t FieldLength(const char (&field)[N]) {
    // Example: a char[8] holding "ABC" gives 3, while one filled with eight non-zero bytes gives
    // 7.
    return strnlen(field, N - 1);
}

template <std::size_t N>
void AppendField(std::string& out, const char (&field)[N]) {
    // Copies only the text, never the terminator; callers add any zero separators themselves, as
    // Set_Gprs_SvcInfo and Set_Cors_Info_Auto do.
    out.append(field, FieldLength(field));
}

const unsigned char* Bytes(const std::string& s) {
    // The pointer stays valid only while s is unchanged, so callers pass it straight into
    // Add_OldAt together with s.size().
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

bool Em_OldProtocol::Send_Gprs_Version(Cmd_List& cmds) const {
    // The version is queried only after a device block has been seen; until then nothing is queued
    // and false is returned, otherwise Add_OldAt's result is passed back.
    if (m_rx.deviceBlockSeen == 0) {
        return false;
    }
    return Add_OldAt(cmds, Old_Query<OldAt::ModemVersion>(), nullptr, 0, kAtPause);
}

void Em_OldProtocol::Get_Gprs_Info(Cmd_List& cmds) const {
    // layoutFlag selects the network item: 1 queries NetworkB and any other value NetworkA.
    Add_OldAt(
        cmds,
        m_rx.wireless.layoutFlag == 1 ? Old_Query<OldAt::NetworkB>() : Old_Query<OldAt::NetworkA>(),
        nullptr, 0, kAtPause);
}

void Em_OldProtocol::Get_Gprs_Status(Cmd_List& cmds) const {
    Add_OldAt(cmds, Old_Query<OldAt::GprsStatus>(), nullptr, 0, kAtPause);
}

void Em_OldProtocol::Get_Cmd_Modem_Signal_Intensity_Query(Cmd_List& cmds) const {
    // Delegates to Get_Gprs_Signal, so both names queue the same commands.
    Get_Gprs_Signal(cmds);
}

void Em_OldProtocol::Get_Gprs_Eroinfo(Cmd_List& cmds) const {
    Add_OldAt(cmds, Old_Query<OldAt::GprsError>(), nullptr, 0, kAtPause);
}

void Em_OldProtocol::Get_Gprs_Reset(Cmd_List& cmds) const {
    Add_OldAt(cmds, Old_Set<OldAt::GprsReset>(), nullptr, 0, kAtPause);
}

void Em_OldProtocol::Get_Gprs_CosMdl(Cmd_List& cmds) const {
    Add_OldAt(cmds, Old_Query<OldAt::CorsMode>(), nullptr, 0, kAtPause);
}

void Em_OldProtocol::Set_Gprs_CosMdl(Cmd_List& cmds, unsigned value) const {
    const unsigned char off = 0;
    const unsigned char v = static_cast<unsigned char>(value & 0xFFu);
    // ModeSwitch with 0 goes first, with the longer pause, and the CORS mode byte follows it. Only
    // the low byte of value is sent: 0x105 goes as 0x05.
    Add_OldAt(cmds, Old_Set<OldAt::ModeSwitch>(), &off, 1, kModeSwitchPause);
    Add_OldAt(cmds, Old_Set<OldAt::CorsMode>(), &v, 1, kAtPause);
}

void Em_OldProtocol::Send_Gprs_DisConct(Cmd_List& cmds) const {
    const unsigned char on = 1;
    // Sends ModeSwitch with 1, the value opposite to the 0 that precedes the CorsMode and
    // ServerNumber writes.
    Add_OldAt(cmds, Old_Set<OldAt::ModeSwitch>(), &on, 1, kModeSwitchPause);
}

void Em_OldProtocol::Set_Gprs_Modle(Cmd_List& cmds, Gprs_Modle value) const {
    // Only the low byte of the enumerator is sent.
    const unsigned char v = static_cast<unsigned char>(value & 0xFF);
    Add_OldAt(cmds, Old_Set<OldAt::GprsModel>(), &v, 1, kAtPause);
}

void Em_OldProtocol::Set_GSM_NumInfo(Cmd_List& cmds, const char* text) const {
    constexpr std::size_t kLimit = 64;
    if (text == nullptr) {
        return;
    }
    // strnlen stops at 64, so n == 64 means no terminator within the limit; such text, like a null
    // pointer, queues nothing. Accepted text is sent without its terminator.
    const std::size_t n = strnlen(text, kLimit);
    if (n >= kLimit) {
        return;
    }
    const unsigned char off = 0;
    Add_OldAt(cmds, Old_Set<OldAt::ModeSwitch>(), &off, 1, kModeSwitchPause);
    Add_OldAt(cmds, Old_Set<OldAt::ServerNumber>(), reinterpret_cast<const unsigned char*>(text),
              static_cast<unsigned>(n), kAtPause);
}

void Em_OldProtocol::Set_Gprs_SvcInfo(Cmd_List& cmds, const SvcInfo& info) const {
    std::string t3, t4, t12;
    AppendField(t3, info.text3);
    AppendField(t4, info.text4);
    AppendField(t12, info.text1);
    // The single zero byte separates text1 from text2, and text2 gets none after it. Example:
    // text1 "ab" and text2 "cd" give the 5 bytes a b 0 c d. The three items are queued in order
    // ServerText (text3), ServerNumber (text4), ServerLogin (text1 and text2).
    t12 += '\0';
    AppendField(t12, info.text2);
    Add_OldAt(cmds, Old_Set<OldAt::ServerText>(), Bytes(t3), static_cast<unsigned>(t3.size()),
              kAtPause);
    Add_OldAt(cmds, Old_Set<OldAt::ServerNumber>(), Bytes(t4), static_cast<unsigned>(t4.size()),
              kAtPause);
    Add_OldAt(cmds, Old_Set<OldAt::ServerLogin>(), Bytes(t12), static_cast<unsigned>(t12.size()),
              kAtPause);
}

void Em_OldProtocol::Set_Gprs_Ip(Cmd_List& cmds, const IP_ADRES& ip, unsigned port,
                                 Protocol_Net protocol) const {
    // The port goes high byte first: 8080 (0x1F90) gives 0x1F then 0x90. Bits above the low 16 are
    // dropped.
    const unsigned char portHigh = static_cast<unsigned char>((port >> 8) & 0xFFu);
    const unsigned char portLow = static_cast<unsigned char>(port & 0xFFu);
    const unsigned char proto = static_cast<unsigned char>(protocol & 0xFF);
    // Layout 0 sends a fixed 7-byte record; any other layoutFlag sends the name form to NetworkB.
    if (m_rx.wireless.layoutFlag == 0) {
        // ip.address is written low byte first, so 0x04030201 gives 01 02 03 04, followed by the
        // two port bytes and the protocol byte.
        const unsigned char data[7] = {static_cast<unsigned char>(ip.address & 0xFFu),
                                       static_cast<unsigned char>((ip.address >> 8) & 0xFFu),
                                       static_cast<unsigned char>((ip.address >> 16) & 0xFFu),
                                       static_cast<unsigned char>((ip.address >> 24) & 0xFFu),
                                       portHigh,
                                       portLow,
                                       proto};
        Add_OldAt(cmds, Old_Set<OldAt::NetworkA>(), data, sizeof data, kAtPause);
        return;
    }
    // The count is the caller's: at most the 32 name bytes the record holds.
    const std::size_t n =
        static_cast<std::size_t>(std::clamp<std::int32_t>(ip.count, 0, sizeof ip.name));
    // Room for the whole name plus the terminator, the two port bytes and the protocol byte; with
    // n clamped to sizeof ip.name, index n + 3 stays inside.
    unsigned char data[sizeof ip.name + 4];
    std::memcpy(data, ip.name, n);
    data[n] = 0;
    data[n + 1] = portHigh;
    data[n + 2] = portLow;
    data[n + 3] = proto;
    // Only n + 4 bytes are sent: a name count of 5 gives 9 bytes.
    Add_OldAt(cmds, Old_Set<OldAt::NetworkB>(), data, static_cast<unsigned>(n + 4), kAtPause);
}

void Em_OldProtocol::Send_Dial_Prtl(Cmd_List& cmds) const {
    Add_OldAt(cmds, Old_Query<OldAt::Status4>(), nullptr, 0, kAtPause);
}

void Em_OldProtocol::Set_Dial_Prtl(Cmd_List& cmds, unsigned value) const {
    // Only the low byte of value is sent.
    const unsigned char v = static_cast<unsigned char>(value & 0xFFu);
    Add_OldAt(cmds, Old_Set<OldAt::Status4>(), &v, 1, kAtPause);
}

void Em_OldProtocol::Send_Cors_Info_Auto(Cmd_List& cmds) const {
    Add_OldAt(cmds, Old_Query<OldAt::AutoLogin>(), nullptr, 0, kAtPause);
}

void Em_OldProtocol::Set_Cors_Info_Auto(Cmd_List& cmds, const cors_info& info,
                                        unsigned kind) const {
    constexpr std::size_t kLimit = 49;
    // The three texts together may hold at most 49 characters; a longer set queues nothing.
    if (FieldLength(info.mountPoint) + FieldLength(info.userName) + FieldLength(info.password) >
        kLimit) {
        return;
    }
    std::string data;
    AppendField(data, info.mountPoint);
    data += '\0';
    // The kind letter is 'M' for 1, 'm' for 2 and '-' for any other value. Example: mount point
    // "MP", user "u", password "p" and kind 2 give the 9 bytes M P 0 m 0 u 0 p 0, each text
    // followed by a zero.
    data += kind == 1 ? 'M' : kind == 2 ? 'm' : '-';
    data += '\0';
    AppendField(data, info.userName);
    data += '\0';
    AppendField(data, info.password);
    data += '\0';
    Add_OldAt(cmds, Old_Set<OldAt::AutoLogin>(), Bytes(data), static_cast<unsigned>(data.size()),
              kAtPause);
}

// Radio commands. r is the radio type of the radio record.

int Em_OldProtocol::Set_Radio_Power(Cmd_List& cmds, Radio_Power value) const {
    const int r = m_rx.radio.radioType;
    // Only radio types 6 through 10 get the power item; any other type returns 0 and queues
    // nothing, otherwise the return is 1 when Add_OldAt succeeds and 0 when it fails.
    if (r < 6 || r > 10) {
        return 0;
    }
    const unsigned char v = static_cast<unsigned char>(value & 0xFF);
    return Add_OldAt(cmds, Old_Set<OldAt::RadioPower>(), &v, 1, kAtPause) ? 1 : 0;
}

int Em_OldProtocol::Get_Radio_Power(Cmd_List& cmds) const {
    const int r = m_rx.radio.radioType;
    if (r < 6 || r > 10) {
        return 0;
    }
    return Add_OldAt(cmds, Old_Query<OldAt::RadioPower>(), nullptr, 0, kAtPause) ? 1 : 0;
}

namespace {
bool AirBaudRadio(int r) {
    // Types 1 to 10 except 8 take the air-baud item; type 8 and anything outside 1..10 get none.
    return r >= 1 && r <= 10 && r != 8;
}
}  // namespace

int Em_OldProtocol::Set_Radio_Baudrate(Cmd_List& cmds, Radio_Baudrate value) const {
    if (!AirBaudRadio(m_rx.radio.radioType)) {
        return 0;
    }
    const unsigned char v = static_cast<unsigned char>(value & 0xFF);
    return Add_OldAt(cmds, Old_Set<OldAt::AirBaud>(), &v, 1, kAtPause) ? 1 : 0;
}

int Em_OldProtocol::Get_Cmd_Radio_Baudrate(Cmd_List& cmds) const {
    if (!AirBaudRadio(m_rx.radio.radioType)) {
        return 0;
    }
    return Add_OldAt(cmds, Old_Query<OldAt::AirBaud>(), nullptr, 0, kAtPause) ? 1 : 0;
}

int Em_OldProtocol::Get_Radio_Frq(Cmd_List& cmds) const {
    // Return codes: 0 before a device block has been seen, 1 before the modem version has been
    // seen, -1 for a radio type outside 1..10, and 2 whenever a query is queued. Types 1 and 2 use
    // FrequencyA, types 3 to 10 FrequencyB.
    if (m_rx.deviceBlockSeen == 0) {
        return 0;
    }
    if (m_rx.modemVersionSeen == 0) {
        return 1;
    }
    const int r = m_rx.radio.radioType;
    if (r < 1 || r > 10) {
        return -1;
    }
    Add_OldAt(cmds, r <= 2 ? Old_Query<OldAt::FrequencyA>() : Old_Query<OldAt::FrequencyB>(),
              nullptr, 0, kAtPause);
    return 2;
}

void Em_OldProtocol::Set_Radio_Frq(Cmd_List& cmds, double mhz) const {
    std::uint8_t code[2] = {};
    std::uint8_t command = 0;
    // Radio_ToCode fills both the two code bytes and the command byte from the radio record; a
    // non-finite or unconvertible frequency queues nothing.
    if (!std::isfinite(mhz) || !Radio_ToCode(m_rx.radio, mhz, code, &command)) {
        return;
    }
    Add_OldAt(cmds, command, code, sizeof code, 100);
}

void Em_OldProtocol::Set_Radio_Mdl(Cmd_List& cmds, Rdo_Mdl value) const {
    // No radio-type guard: the mode item is queued for any radio.
    const unsigned char v = static_cast<unsigned char>(value & 0xFF);
    Add_OldAt(cmds, Old_Set<OldAt::RadioMode>(), &v, 1, kAtPause);
}

namespace {
constexpr int kRadioType8 = 8;

// A radio of type 8 has the sensitivity, FEC and call-sign settings.
bool OldRadio_Type8(const Em_OldRadioRecord& radio) {
    return radio.radioType == kRadioType8;
}
}  // namespace

// The plain items' builders, from their rows in BVParse/Em_OldAtItems.def.
#define OLD_BUILD_Own(name, member, Name, T, guard)
// Each Byte item gets a setter sending the low byte of value and a query, both queued only when
// the OldRadio_ predicate named by guard accepts the radio record.
#define OLD_BUILD_Byte(name, member, Name, T, guard)                                            \
    void Em_OldProtocol::Set_##Name(Cmd_List& cmds, T value) const {                            \
        if (OldRadio_##guard(m_rx.radio)) {                                                     \
            const unsigned char v = static_cast<unsigned char>(static_cast<int>(value) & 0xFF); \
            Add_OldAt(cmds, Old_Set<OldAt::name>(), &v, 1, kAtPause);                           \
        }                                                                                       \
    }                                                                                           \
    void Em_OldProtocol::Get_Cmd_##Name(Cmd_List& cmds) const {                                 \
        if (OldRadio_##guard(m_rx.radio)) {                                                     \
            Add_OldAt(cmds, Old_Query<OldAt::name>(), nullptr, 0, kAtPause);                    \
        }                                                                                       \
    }
// Each table row hands its name, field and api columns to OLD_AT_PLAIN with the OLD_BUILD prefix;
// the other columns are not used here.
#define OLD_AT_ITEM(name, reply, category, flag, query, set, field, reported, read, api) \
    OLD_AT_PLAIN(OLD_BUILD, name, field, api)
#include "BVParse/Em_OldAtItems.def"
#undef OLD_AT_ITEM
#undef OLD_BUILD_Byte
#undef OLD_BUILD_Own

void Em_OldProtocol::Set_Radio_Callsign(Cmd_List& cmds, const Radio_Callsign& callsign) const {
    const std::size_t n = callsign.length;
    // Only a type-8 radio is served, and a length larger than the text buffer queues nothing.
    if (!OldRadio_Type8(m_rx.radio) || n > sizeof callsign.text) {
        return;
    }
    unsigned char data[2 + sizeof callsign.text];
    // Payload: the on flag as 0 or 1, the low byte of the interval, then length bytes of text with
    // no terminator; a length of 5 sends 7 bytes.
    data[0] = callsign.on != 0 ? 1 : 0;
    data[1] = static_cast<unsigned char>(callsign.interval & 0xFF);
    std::memcpy(data + 2, callsign.text, n);
    Add_OldAt(cmds, Old_Set<OldAt::Callsign>(), data, static_cast<unsigned>(2 + n), kAtPause);
}

void Em_OldProtocol::Get_Cmd_Radio_Callsign(Cmd_List& cmds) const {
    if (OldRadio_Type8(m_rx.radio)) {
        Add_OldAt(cmds, Old_Query<OldAt::Callsign>(), nullptr, 0, kAtPause);
    }
}

void Em_OldProtocol::Set_Radio_ChannelSpace(Cmd_List& cmds, Channel_Space space) {
    if (m_rx.radio.radioType != kRadioType8) {
        return;
    }
    // The frequency converter of a type-8 radio steps by the alternate step: set it before the
    // receiver's reply could be decoded against the old one.
    m_rx.radio.altStep = space == CHANNEL_SPACE_20 ? 20.0 : 12.5;
    // Spacing values other than 0, 1 and 2 are sent as 0, while altStep above is 20 only for
    // CHANNEL_SPACE_20 and 12.5 for any other value.
    const unsigned char v =
        (space == 0 || space == 1 || space == 2) ? static_cast<unsigned char>(space) : 0;
    Add_OldAt(cmds, Old_Set<OldAt::Spacing>(), &v, 1, kAtPause);
}

void Em_OldProtocol::Get_Cmd_Radio_ChannelSpace(Cmd_List& cmds) const {
    if (m_rx.radio.radioType == kRadioType8) {
        Add_OldAt(cmds, Old_Query<OldAt::Spacing>(), nullptr, 0, kAtPause);
    }
}

void Em_OldProtocol::Query_Radio_ChannelList_Type(Cmd_List& cmds) const {
    Add_OldAt(cmds, Old_Query<OldAt::ChannelTypes>(), nullptr, 0, kAtPause);
}

void Em_OldProtocol::Set_Radio_Channel_Type(Cmd_List& cmds, int channel,
                                            Rdo_Channel_Type type) const {
    // Channel and type are cut to their low bytes with no range check.
    const unsigned char data[2] = {static_cast<unsigned char>(channel & 0xFF),
                                   static_cast<unsigned char>(type & 0xFF)};
    Add_OldAt(cmds, Old_Set<OldAt::ChannelTypes>(), data, sizeof data, kAtPause);
}

void Em_OldProtocol::Query_Radio_ChannelList_Freq(Cmd_List& cmds) const {
    Add_OldAt(cmds, Old_Query<OldAt::ChannelFreqs>(), nullptr, 0, kAtPause);
}

void Em_OldProtocol::Set_Radio_Channel_Freq(Cmd_List& cmds, int channel, double mhz,
                                            Channel_Space space) const {
    const double step = space == CHANNEL_SPACE_20 ? 200.0 : 125.0;
    // The code counts steps of the given size, 200 for CHANNEL_SPACE_20 and 125 otherwise, in
    // tenths of kHz; the 0.00005 lifts values just below a step. Example: 438.125 MHz with step
    // 125 gives (438.12505 × 10000) / 125 = 35050.004, floored to 35050.
    const double n = std::floor((mhz + 0.00005) * 10000.0 / step);
    // Only the low 16 bits travel; a value outside that range (or not a number) has no code.
    if (!(n >= 0.0 && n <= 65535.0)) {
        return;
    }
    const unsigned code = static_cast<unsigned>(n);
    // The code goes low byte first: 35050 (0x88EA) is sent as EA 88 after the channel byte.
    const unsigned char data[3] = {static_cast<unsigned char>(channel & 0xFF),
                                   static_cast<unsigned char>(code & 0xFFu),
                                   static_cast<unsigned char>((code >> 8) & 0xFFu)};
    Add_OldAt(cmds, Old_Set<OldAt::ChannelFreqs>(), data, sizeof data, kAtPause);
}

}  // namespace BVParse
}  // namespace Brevan2011
