#pragma once

// The new-protocol radio's settings, in the order queryRadioSettings asks for them: the query
// sends every row's request in table order. A VALUE row also gives its answer row (the value
// put in RadioConfig, its event, then the value as stored sent on its hub signal), the hub's
// value signal, and, when its Set is Sent, the member of RadioLinkWrite and its send in
// setRadioLinkSettings (after the frequency, in table order). One list macro, not a .def
// file: moc reads the hub's signals from it, and moc takes no #include inside a class.
//
// OWN(Ask)   an item with code of its own; the row gives only its query, s.<Ask>
// VALUE(Op, Get, Read, W, Flag, Event, Setter, getter, Signal, T, Set)
//   Op      Send_<Op>(nullptr) asks for it; Send_<Op>(const W*) sets it
//   Get     the session getter; Read is resultRow (it returns a W) or recordRow (it fills one)
//   Flag    the answer's flag; Event the hub event (None for none)
//   Setter, getter   RadioConfig's setter and getter of its value (a radio_config_values.def row)
//   Signal  the hub's value signal, void <Signal>(T)
//   Set     Own: the Set sends it by code of its own (its place there differs, or it takes a
//           check of its own); Sent(member, M, capability): RadioLinkWrite's std::optional<M>
//           member, sent when it has a value that fits a W and RadioConfig::capability
//           (capability) is 2 (kAnyRadio: whatever the radio's capabilities)
//
// clang-format off
#define VARNOK_RADIO_SETTINGS(OWN, VALUE) \
    OWN(Send_Radio_Power_Status_Query()) \
    VALUE(Radio_Protocol,    Get_Radio_Protocol,    recordRow, QX_RADIO_PROTOCOL_ENUM, NEW_LINK_FLAG_RADIO_PROTOCOL,    RadioProtocol,  setProtocol,            protocol,            radioProtocolValue,  int,    Own) \
    /* Widened, not rounded. */ \
    VALUE(Radio_Frequency,   Get_Radio_Frequency,   resultRow, float,                  NEW_LINK_FLAG_RADIO_FREQUENCY,   RadioFreq,      setFrequency,           frequency,           radioFreqValue,      double, Own) \
    OWN(Send_Radio_Auto_Power_On(nullptr)) \
    VALUE(Radio_Power,       Get_Radio_Power_V2,    resultRow, unsigned int,           NEW_LINK_FLAG_RADIO_POWER,       RadioPower,     setPower,               power,               radioPowerValue,     int,    Own) \
    VALUE(Radio_Air_Baud,    Get_Radio_Air_Baud,    resultRow, unsigned int,           NEW_LINK_FLAG_RADIO_AIR_BAUD,    RadioBaudrate,  setBaud,                baud,                radioBaudrateValue,  int,    Sent(airBaud, unsigned int, 4)) \
    /* The code as it came, one no choice names included; the Set's is the receiver's code. */ \
    VALUE(Radio_Sensitivity, Get_Radio_Sensitivity, resultRow, unsigned char,          NEW_LINK_FLAG_RADIO_SENSITIVITY, RadioSensitive, setReportedSensitivity, reportedSensitivity, radioSensitiveValue, int,    Sent(sensitivity, int, 5)) \
    VALUE(Radio_Stepper,     Get_Radio_Stepper,     resultRow, unsigned int,           NEW_LINK_FLAG_RADIO_STEPPER,     RadioFreqStep,  setStepper,             stepper,             radioFreqStepValue,  int,    Own) \
    OWN(Send_Radio_Callsign(nullptr)) \
    /* Anything but 0 is on. */ \
    VALUE(Radio_FEC,         Get_Radio_FEC,         resultRow, unsigned char,          NEW_LINK_FLAG_RADIO_FEC,         RadioFec,       setFecOn,               fecOn,               radioFECValue,       bool,   Sent(fec, bool, 6))
// clang-format on

// The old protocol's radio settings, in the order setRadioSettings writes them after the
// transmit mode, which always goes first. Each row gives the std::optional<M> member of
// RadioWrite and its Set_<Op>(value), sent when bit Bit of the radio's capability word
// (Radio_Info::wordC) is set. A VALUE row also gives the item's query and answer; an item whose
// query or answer needs code of its own is a SET row and has them by hand.
//
// SET(Op, Bit, member, M)
// VALUE(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal)
//   Query   DeviceManager::send<Query>() sends Send_<Op>() (the query)
//   Get, W  the answer: the session's Get(W&), on flag Flag, announced by Event
//   cached  the DeviceCache member (C) it is kept in, read back by CachedValues::cached()
//   Signal  the hub's value signal it is sent on (the new protocol's row names the same)
//
// clang-format off
#define VARNOK_OLD_RADIO_SETTINGS(SET, VALUE) \
    SET(Radio_Power,        27, power,       Radio_Power) \
    SET(Radio_Baudrate,     17, baud,        Radio_Baudrate) \
    SET(Radio_Sensitivity,  20, sensitivity, Rdo_Sensitv) \
    SET(Radio_ChannelSpace, 16, space,       Channel_Space) \
    SET(Radio_Frq,          24, mhz,         double) \
    /* Kept as a byte, 0 off. */ \
    VALUE(Radio_FEC,        22, fec,         bool,  RadioFec, Get_Radio_FEC, bool, OLD_VI_FEC, RadioFec, radioFec, unsigned char, radioFECValue) \
    SET(Radio_Callsign,     23, callsign,    Radio_Callsign)
// clang-format on

// For an expansion that leaves a row out.
#define VARNOK_RADIO_NONE(...)

// The device manager's query of a VALUE row of VARNOK_OLD_RADIO_SETTINGS.
#define VARNOK_OLD_RADIO_QUERY(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal) \
    RequestResult send##Query();

namespace Varnok {

// A Sent row's capability for an item the radio's capability file does not list.
constexpr int kAnyRadio = -1;

}  // namespace Varnok
