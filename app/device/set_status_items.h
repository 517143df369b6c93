#pragma once

// What each set of the new protocol sets, by the tag of its frame's main item, for the message
// that names it. The command id a set's status comes back with is read from the frame its
// builder made, never written here. Every set waits for its status, named here or not, except
// the actions below, whose status their page reads itself.

#include <QtGlobal>

#include <cstdint>
#include <initializer_list>

#include "set_confirmations.h"

namespace Varnok {
namespace SetStatus {

#define VARNOK_SET_ITEM(name, tag, io, text) \
    inline constexpr ExpectedStatus name{tag, io, QT_TRANSLATE_NOOP("SetConfirmations", text)};

// RTK and recording: the outputs by port (1 serial, 5 radio, 6 network).
VARNOK_SET_ITEM(kSerialOutput, 0x0405, 1, "serial port output")
VARNOK_SET_ITEM(kRadioOutput, 0x0405, 5, "radio output")
VARNOK_SET_ITEM(kNetworkOutput, 0x0405, 6, "network output")
VARNOK_SET_ITEM(kSerialOutputOff, 0x0454, 1, "serial port output")
VARNOK_SET_ITEM(kRadioOutputOff, 0x0454, 5, "radio output")
VARNOK_SET_ITEM(kNetworkOutputOff, 0x0454, 6, "network output")
VARNOK_SET_ITEM(kComBaud, 0x0103, -1, "baud rate")
VARNOK_SET_ITEM(kBasePosition, 0x0452, -1, "base position")
VARNOK_SET_ITEM(kBaseList, 0x0457, -1, "base position list")
VARNOK_SET_ITEM(kElevMask, 0x0451, -1, "elevation mask")
VARNOK_SET_ITEM(kPdopMask, 0x0450, -1, "PDOP mask")
VARNOK_SET_ITEM(kRecordAutoOpen, 0x0B05, -1, "auto open")
VARNOK_SET_ITEM(kRecordParam, 0x0B06, -1, "recording parameters")
// Output rates (the list's frame carries no main tag of its own: kRateList), by output.
inline constexpr std::uint16_t kRateList = 0x000E;
VARNOK_SET_ITEM(kCableNmea, kRateList, 1, "cable output")
VARNOK_SET_ITEM(kBluetoothNmea, kRateList, 4, "Bluetooth output")
VARNOK_SET_ITEM(kPositionOutput, kRateList, -1, "position output")
// Radio.
VARNOK_SET_ITEM(kDataLinkMode, 0x1503, -1, "data link mode")
VARNOK_SET_ITEM(kRadio_Auto_Power_On, 0x0710, -1, "auto power on")
VARNOK_SET_ITEM(kRadio_Protocol, 0x070C, -1, "protocol")
VARNOK_SET_ITEM(kRadio_Stepper, 0x0709, -1, "spacing")
VARNOK_SET_ITEM(kRadio_Power, 0x0704, -1, "power")
VARNOK_SET_ITEM(kRadio_Frequency, 0x0703, -1, "frequency")
VARNOK_SET_ITEM(kRadio_Air_Baud, 0x070B, -1, "OTA baud")
VARNOK_SET_ITEM(kRadio_Sensitivity, 0x0716, -1, "sensitivity")
VARNOK_SET_ITEM(kRadio_FEC, 0x0717, -1, "FEC")
VARNOK_SET_ITEM(kRadio_Callsign, 0x0718, -1, "call sign")
// Wi-Fi.
VARNOK_SET_ITEM(kWifiAutoOpen, 0x0A07, -1, "auto power on")
VARNOK_SET_ITEM(kWifiAp, 0x0A03, -1, "access point")
VARNOK_SET_ITEM(kWifiShare, 0x0A09, -1, "internet access")
VARNOK_SET_ITEM(kWifiShareAuto, 0x0A0A, -1, "auto share")
// Modem.
VARNOK_SET_ITEM(kModemWorkMode, 0x140E, -1, "communication mode")
VARNOK_SET_ITEM(kModemCsd, 0x140F, -1, "CSD settings")
VARNOK_SET_ITEM(kModemAutoPower, 0x140A, -1, "auto power on")
VARNOK_SET_ITEM(kModemAutoDial, 0x1409, -1, "auto dial")
VARNOK_SET_ITEM(kModemBand, 0x140D, -1, "network mode")
VARNOK_SET_ITEM(kModemDialParams, 0x1403, -1, "dial settings")
// Network login.
VARNOK_SET_ITEM(kServerType, 0x1104, -1, "server type")
VARNOK_SET_ITEM(kServerAddress, 0x1103, -1, "server address")
VARNOK_SET_ITEM(kMountPoint, 0x110A, -1, "mount point")
VARNOK_SET_ITEM(kAccount, 0x110B, -1, "user name and password")
VARNOK_SET_ITEM(kAutoLogin, 0x1109, -1, "auto login")
// The serial port's direction, sent by the session when a serial link opens.
VARNOK_SET_ITEM(kComDirect, 0x0108, -1, "serial port direction")

#undef VARNOK_SET_ITEM

inline constexpr ExpectedStatus kItems[] = {kSerialOutput,    kRadioOutput,    kNetworkOutput,
                                            kSerialOutputOff, kRadioOutputOff, kNetworkOutputOff,
                                            kComBaud,         kBasePosition,   kBaseList,
                                            kElevMask,        kPdopMask,       kRecordAutoOpen,
                                            kRecordParam,     kCableNmea,      kBluetoothNmea,
                                            kPositionOutput,  kDataLinkMode,   kRadio_Auto_Power_On,
                                            kRadio_Protocol,  kRadio_Stepper,  kRadio_Power,
                                            kRadio_Frequency, kRadio_Air_Baud, kRadio_Sensitivity,
                                            kRadio_FEC,       kRadio_Callsign, kWifiAutoOpen,
                                            kWifiAp,          kWifiShare,      kWifiShareAuto,
                                            kModemWorkMode,   kModemCsd,       kModemAutoPower,
                                            kModemAutoDial,   kModemBand,      kModemDialParams,
                                            kServerType,      kServerAddress,  kMountPoint,
                                            kAccount,         kAutoLogin,      kComDirect};

// Actions whose status the page reads itself: the radio's, modem's and Wi-Fi's power switches,
// the modem's dial, the network login's connect and disconnect, the recording's start and stop,
// the receiver's power off and reboot.
inline constexpr std::uint16_t kActions[] = {0x070E, 0x070F, 0x1407, 0x1408, 0x0A05,
                                             0x0A06, 0x1405, 0x1406, 0x1107, 0x1108,
                                             0x0B03, 0x0B04, 0x0303, 0x0305};

// What a set of that main tag and port sets: the row for its port, else its row for any port;
// null when no row names it (it still waits, unnamed).
inline const char* itemOf(std::uint16_t tag, int io) {
    const char* any = nullptr;
    for (const ExpectedStatus& row : kItems) {
        if (row.tag == tag && row.io == io) {
            return row.item;
        }
        if (row.tag == tag && row.io == -1) {
            any = row.item;
        }
    }
    return any;
}

inline bool isAction(std::uint16_t tag) {
    for (std::uint16_t a : kActions) {
        if (a == tag) {
            return true;
        }
    }
    return false;
}

}  // namespace SetStatus
}  // namespace Varnok
