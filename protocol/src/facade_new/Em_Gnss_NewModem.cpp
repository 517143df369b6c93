// Em_Gnss: modem commands and results of the new protocol.
#include <algorithm>
#include <cstring>

#include "BVParse/Em_Gnss.h"
#include "Em_GnssNewBuild.h"
#include "Em_OemNewData.h"
#include "Em_OldProtocol.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

// A text of at most 20 bytes: stops after its first zero byte and zero-fills the rest.
void CopyText20(char* dest, const char* src) {
    // memchr looks only at the first 20 bytes, so a source with no zero among them gives n = 20
    // and the copy has no terminator; "12345" followed by a zero gives n = 5.
    const char* end = static_cast<const char*>(std::memchr(src, 0, 20));
    const size_t n = end != nullptr ? static_cast<size_t>(end - src) : 20;
    // Zeroing all 20 bytes first leaves nothing of what dest held before, and supplies the
    // terminator that the copy of n bytes leaves out.
    std::memset(dest, 0, 20);
    std::memcpy(dest, src, n);
}

}  // namespace

// on picks the dial-up tag and off the hang-up tag; neither carries a value and the command id is
// 0, and a receiver without the new protocol gets no command.
void Em_Gnss::Get_Cmd_Modem_Dial(Cmd_List& cmds, bool on) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, kNewModem,
                         {{on ? NewTag::ModemDialUp : NewTag::ModemHangUp, nullptr}}, 0);
    }
}

void Em_Gnss::Get_Cmd_Modem_Power(Cmd_List& cmds, bool on) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, kNewModem,
                         {{on ? NewTag::ModemPowerOn : NewTag::ModemPowerOff, nullptr}}, 0);
    }
}

// A null p builds the modem query for the dial item; a non-null p sets it.
void Em_Gnss::Get_Cmd_Modem_Dial_Param(Cmd_List& cmds, const QX_MODEM_DIAL_PARA_STRUCT* p) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewSetOrQuery(cmds, kNewModem, NewTag::ModemDial, p);
    }
}

// Only this modem query falls back to the old protocol, where it becomes the GPRS signal request;
// with neither protocol nothing is added.
void Em_Gnss::Get_Cmd_Modem_Signal_Intensity_Query(Cmd_List& cmds) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, New_QueryCode(kNewModem), {{NewTag::ModemSignal, nullptr}}, 0);
    } else if (Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Get_Gprs_Signal(cmds);
    }
}

void Em_Gnss::Get_Cmd_Modem_CSD_Param(Cmd_List& cmds, const QX_MODEM_CSD_PARA_STRUCT* p) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewSetOrQuery(cmds, kNewModem, NewTag::ModemCsd, p);
    }
}

// Each of the five texts passes through CopyText20, so nothing after its first zero is copied;
// without new-protocol data out keeps its values.
void Em_Gnss::Get_Modem_Dial_Param(QX_MODEM_DIAL_PARA_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        for (int i = 0; i < 5; ++i) {
            CopyText20(out.text[i], d->state.modemDial.text[i]);
        }
    }
}

void Em_Gnss::Get_Modem_Signal_Intensity(QX_MODEM_SIGNAL_INTENSITY_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out = d->state.modemSignal;
    }
}

// The number is copied as text and the mode as it is; without new-protocol data out is left
// untouched.
void Em_Gnss::Get_Modem_CSD_Param(QX_MODEM_CSD_PARA_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        CopyText20(out.number, d->state.modemCsd.number);
        out.mode = d->state.modemCsd.mode;
    }
}

}  // namespace BVParse
}  // namespace Brevan2011
