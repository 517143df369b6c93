#pragma once

// The new protocol's sets a Set waits a response status for: the command id each builder puts
// in its frame (0: none, matched by order) and the item's name for the refusal message.

#include <QtGlobal>

#include "set_confirmations.h"

namespace Varnok {
namespace SetStatus {

#define VARNOK_SET_STATUS(name, id, text) \
    inline constexpr ExpectedStatus name{id, QT_TRANSLATE_NOOP("SetConfirmations", text)};

// RTK and recording.
VARNOK_SET_STATUS(kSerialOutput, 0, "serial port output")
VARNOK_SET_STATUS(kRadioOutput, 0, "radio output")
VARNOK_SET_STATUS(kNetworkOutput, 0, "network output")
VARNOK_SET_STATUS(kSerialOutputOff, 0x0454, "serial port output")
VARNOK_SET_STATUS(kRadioOutputOff, 0x0454, "radio output")
VARNOK_SET_STATUS(kNetworkOutputOff, 0x0454, "network output")
VARNOK_SET_STATUS(kComBaud, 0x0103, "baud rate")
VARNOK_SET_STATUS(kBasePosition, 0x0452, "base position")
VARNOK_SET_STATUS(kElevMask, 0x0451, "elevation mask")
VARNOK_SET_STATUS(kPdopMask, 0x0450, "PDOP mask")
VARNOK_SET_STATUS(kRecordAutoOpen, 0x0B05, "auto open")
VARNOK_SET_STATUS(kRecordParam, 0x0B06, "recording parameters")
// NMEA output, by output.
VARNOK_SET_STATUS(kCableNmea, 0x0E, "cable output")
VARNOK_SET_STATUS(kBluetoothNmea, 0x0E, "Bluetooth output")
// Radio, by the session operation's name.
VARNOK_SET_STATUS(kDataLinkMode, 0x1503, "data link mode")
VARNOK_SET_STATUS(kRadio_Auto_Power_On, 0x0710, "auto power on")
VARNOK_SET_STATUS(kRadio_Protocol, 0x070C, "protocol")
VARNOK_SET_STATUS(kRadio_Stepper, 0x0709, "spacing")
VARNOK_SET_STATUS(kRadio_Power, 0x0704, "power")
VARNOK_SET_STATUS(kRadio_Frequency, 0x0703, "frequency")
VARNOK_SET_STATUS(kRadio_Air_Baud, 0x070B, "OTA baud")
VARNOK_SET_STATUS(kRadio_Sensitivity, 0x0716, "sensitivity")
VARNOK_SET_STATUS(kRadio_FEC, 0x0717, "FEC")
VARNOK_SET_STATUS(kRadio_Callsign, 0x0718, "call sign")
// Wi-Fi.
VARNOK_SET_STATUS(kWifiAutoOpen, 0x0A07, "auto power on")
VARNOK_SET_STATUS(kWifiAp, 0x0A03, "access point")
VARNOK_SET_STATUS(kWifiShare, 0x0A09, "internet access")
VARNOK_SET_STATUS(kWifiShareAuto, 0x0A0A, "auto share")
// Modem.
VARNOK_SET_STATUS(kModemWorkMode, 0x140E, "communication mode")
VARNOK_SET_STATUS(kModemCsd, 0x140F, "CSD settings")
VARNOK_SET_STATUS(kModemAutoPower, 0x140A, "auto power on")
VARNOK_SET_STATUS(kModemAutoDial, 0x1409, "auto dial")
VARNOK_SET_STATUS(kModemBand, 0x140D, "network mode")
VARNOK_SET_STATUS(kModemDialParams, 0x1403, "dial settings")

#undef VARNOK_SET_STATUS

}  // namespace SetStatus
}  // namespace Varnok
