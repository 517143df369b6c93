// Em_Gnss: internal radio commands and results of the new protocol.
#include <cstring>

#include "BVParse/Em_Gnss.h"
#include "Em_GnssNewBuild.h"
#include "Em_OemNewData.h"

namespace Brevan2011 {
namespace BVParse {

// For an old receiver this returns at once; a null p builds the frequency query and a non-null p
// sets it.
void Em_Gnss::Get_Cmd_Radio_Frequency(Cmd_List& cmds, const float* p) {
    if (!IsVeltaNewProtocolReceiver()) {
        return;
    }
    // The receiver takes the float's own 32 bits.
    uint32_t bits = 0;
    if (p != nullptr) {
        std::memcpy(&bits, p, sizeof bits);
    }
    // The builder gets the address of bits, not p, so it sees a 32-bit word holding p's four bytes
    // unchanged.
    Build_NewSetOrQuery(cmds, kNewRadio, NewTag::RadioFrequency, p != nullptr ? &bits : nullptr);
}

void Em_Gnss::Get_Cmd_Radio_Power_On(Cmd_List& cmds, bool on) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, kNewRadio, {{on ? NewTag::RadioOn : NewTag::RadioOff, nullptr}}, 0);
    }
}

void Em_Gnss::Get_Cmd_Radio_Property_Ex(Cmd_List& cmds, const QX_RADIO_PROPERTY_EX_STRUCT* p) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewSetOrQuery(cmds, kNewRadio, NewTag::RadioProperty, p);
    }
}

// The query has command id 0 and no old-protocol fallback.
void Em_Gnss::Get_Cmd_Radio_Channel_List_All_Query(Cmd_List& cmds) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, New_QueryCode(kNewRadio), {{NewTag::RadioChannelsAll, nullptr}}, 0);
    }
}

void Em_Gnss::Get_Cmd_Radio_Callsign(Cmd_List& cmds, const QX_RADIO_CALLSIGN_STRUCT* p) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewSetOrQuery(cmds, kNewRadio, NewTag::RadioCallsign, p);
    }
}

// Without new-protocol data the result is 0.0f, the same value as a stored all-zero word.
float Em_Gnss::Get_Radio_Frequency() {
    const Em_OemNewData* d = New_Data(*this);
    if (d == nullptr) {
        return 0.0f;
    }
    // The stored word is the float's bit pattern, not a number to convert.
    float f;
    std::memcpy(&f, &d->state.radioFrequency, sizeof f);
    return f;
}

// Only these three lists are copied into out.
void Em_Gnss::Get_Radio_Channel_List_All(QX_RADIO_CHANNEL_LIST_EX_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out.list1 = d->state.radioChannelsEx.list1;
        out.list2 = d->state.radioChannelsEx.list2;
        out.list3 = d->state.radioChannelsEx.list3;
    }
}

void Em_Gnss::Get_Radio_Property_Ex(QX_RADIO_PROPERTY_EX_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out = d->state.radioProperty;
        // The last byte of text is forced to zero, so the text ends inside the array even when the
        // received bytes had no terminator.
        out.text[sizeof out.text - 1] = 0;
    }
}

// As for the property: the copied callsign text is cut off by a zero in its last byte.
void Em_Gnss::Get_Radio_Callsign(QX_RADIO_CALLSIGN_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out = d->state.radioCallsign;
        out.text[sizeof out.text - 1] = 0;
    }
}

}  // namespace BVParse
}  // namespace Brevan2011
