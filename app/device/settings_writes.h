#pragma once

// What a page hands to the device manager's Sets: the edit records of the Sets that start from
// the records as read, and the named items of the Sets that take many optional values. An item
// without a value is left out of its Set.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "radio_settings.h"
#include "receiver_session.h"

namespace Varnok {

// The three L2C, L5 and GLONASS L3 switches of the receiver information page; 1 means on.
struct SatelliteChannelBytes {
    unsigned char l2c = 0;
    unsigned char l5 = 0;
    unsigned char l3 = 0;
};

// One channel of an old-protocol receiver's channel table as a Set writes it.
struct RadioChannelWrite {
    int channel = 0;
    double mhz = 0.0;
    std::optional<Rdo_Channel_Type> type;  // left out when none
};

// The login record's source, user name and password may hold this many characters in all: a
// longer one set by the user is refused, an untouched one left out.
constexpr int kLoginTextChars = 49;

// What the user set on the GPRS panel, member by member. A member without a value goes back
// as the receiver reported it in this connection. setGprsSettings sends one request, in the
// GPRS order: radio model 0, work mode, address with port and protocol, base ID, the source and
// login record with the login kind as read, the login mode. Each record starts from the one
// read in this connection with the edits laid over it; one neither read nor edited is left
// out. Nothing goes out when a record not read was edited only in part, one the receiver sent
// cut would go back cut, or an edited login record is longer than its command takes.
struct GprsEdits {
    std::optional<int> workMode;
    // A new address: the 40 bytes at the head of the record as they go out.
    std::optional<IP_ADRES> server;
    std::optional<unsigned int> port;
    std::optional<int> protocol;
    // Latin-1 bytes without their terminator, each fitting its field.
    std::optional<std::string> baseId;
    std::optional<std::string> source;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<bool> autoLogin;
};

// What the user set on the network panel, member by member. A member without a value goes
// back as the receiver reported it in this connection. setNetLinkSettings sends one request:
// the data-link mode (network) first, then server type, address, data source, account and
// auto open. Each record starts from the one read in this connection with the edits laid over
// it; a new address or port drops the flag and name of the old one. A record neither read nor
// edited is left out. Nothing goes out when a record not read was edited only in part.
struct NetLinkEdits {
    std::optional<unsigned short> serverType;
    // As the address record holds them.
    std::optional<std::uint32_t> address;
    std::optional<std::uint16_t> port;
    // UTF-8 bytes without their terminator, each fitting its field.
    std::optional<std::string> source;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<bool> autoOpen;
};

// One Set of the old RTK page (setRtkSettings), one request: the rate goes to both rate
// commands; the auto-base distance and the radio module's mode follow the RTK items.
struct RtkWrite {
    std::optional<unsigned int> output;
    std::optional<unsigned int> startType;
    std::optional<unsigned int> port;
    std::optional<unsigned int> format;
    std::optional<unsigned int> elevMask;
    std::optional<GNSS_FRQ> rate;
    std::optional<unsigned short> autoBaseDistance;
    std::optional<Rdo_Mdl> radioMode;
};

#define OLD_RADIO_WRITE(Op, Bit, member, M) std::optional<M> member;
#define OLD_RADIO_WRITE_VALUE(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal) \
    OLD_RADIO_WRITE(Op, Bit, member, M)

// One Set of the old radio panel (setRadioSettings): the transmit mode, then one member per row
// of VARNOK_OLD_RADIO_SETTINGS, each also needing its bit in the cached radio capability word.
struct RadioWrite {
    std::optional<Rdo_Mdl> mode;
    // clang-format off
    VARNOK_OLD_RADIO_SETTINGS(OLD_RADIO_WRITE, OLD_RADIO_WRITE_VALUE)
    // clang-format on
};

#undef OLD_RADIO_WRITE_VALUE
#undef OLD_RADIO_WRITE

// The dial the modem tab's Set may end with: on or off, then the status query of the
// communication mode in use (CSD or packet data).
struct ModemDial {
    bool on = false;
    bool csd = false;
};

// One Set of the modem tab (setModemSettings), one request: the communication mode, the CSD
// record, auto power on, auto dial, band mode, the dial record, then the dial with its status
// query, in this order.
struct ModemWrite {
    std::optional<QX_MODEM_DIAL_PARA_STRUCT> dialParams;
    std::optional<bool> autoPower;
    std::optional<bool> autoDial;
    std::optional<unsigned short> bandMode;
    std::optional<unsigned short> workMode;
    std::optional<QX_MODEM_CSD_PARA_STRUCT> csd;
    std::optional<ModemDial> dial;
};

#define RADIO_WRITE_Own
#define RADIO_WRITE_Sent(member, M, capability) std::optional<M> member;
#define RADIO_WRITE(Op, Get, Read, W, Flag, Event, Setter, getter, Signal, T, Set) RADIO_WRITE_##Set

// One Set of the new-protocol radio panel (setRadioLinkSettings). The data-link mode (radio)
// and the frequency always go, the auto power when it has a value; every other item only
// where the radio's capabilities let it be chosen.
struct RadioLinkWrite {
    // A code no 16-bit value holds is left out.
    std::optional<int> protocol;
    double mhz = 0.0;
    std::optional<bool> autoPower;
    std::optional<unsigned int> stepper;
    std::optional<unsigned int> power;
    // One member per Sent row of radio_settings.h (airBaud, fec, sensitivity: the receiver's
    // code, 3 high, 2 medium, 1 low, or another it reported); a value its wire form cannot hold
    // is left out.
    // clang-format off
    VARNOK_RADIO_SETTINGS(VARNOK_RADIO_NONE, RADIO_WRITE)
    // clang-format on
    std::optional<QX_RADIO_CALLSIGN_STRUCT> callsign;
};

#undef RADIO_WRITE
#undef RADIO_WRITE_Own
#undef RADIO_WRITE_Sent

// One Set of the new-protocol RTK parameters page (sendRtkSettings). The base set starts from
// the one read in this connection: the mode laid over it, and in Manual Base (3) the
// coordinates too; the cache takes it once the request was taken. In another mode nothing
// goes out when no base set was read.
struct RtkParamsWrite {
    int startMode = 0;
    QX_GNSS_DIFF_TYPE_ENUM diffType{};
    // The serial port's baud code; left out when none.
    std::optional<int> comBaud;
    unsigned int elevMask = 0;
    int pdopMask = 0;
    // Radians and metres; sent only with Manual Base (3).
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    // Each IO id with whether it sends differential data.
    std::map<int, bool> outputs;
};

}  // namespace Varnok
