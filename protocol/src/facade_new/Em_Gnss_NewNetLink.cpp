// Em_Gnss: network link commands and results of the new protocol.
#include "BVParse/Em_Gnss.h"
#include "Em_GnssNewBuild.h"
#include "Em_OemNewData.h"
#include "Em_OldProtocol.h"

namespace Brevan2011 {
namespace BVParse {

void Em_Gnss::Get_Cmd_NetLink_Auto_Open(Cmd_List& cmds, const unsigned char* p) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewSetOrQuery(cmds, kNewNetLink, NewTag::NetAutoOpen, p);
    }
}

void Em_Gnss::Get_Cmd_NetLink_Source_List_Query(Cmd_List& cmds) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, New_QueryCode(kNewNetLink), {{NewTag::NetSourceList, nullptr}},
                         NewTag::NetSourceList);
    } else if (Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Get_Cmd_NetLink_Source_List_Query(cmds);
    }
}

void Em_Gnss::Send_Gprs_GetList(Cmd_List& cmds) {
    Get_Cmd_NetLink_Source_List_Query(cmds);
}

void Em_Gnss::Get_Cmd_NetLink_Connect(Cmd_List& cmds, bool connect) {
    if (IsVeltaNewProtocolReceiver()) {
        const NewTag tag = connect ? NewTag::NetConnect : NewTag::NetDisconnect;
        Build_NewCommand(cmds, kNewNetLink, {{tag, nullptr}}, tag);
    }
}

unsigned char Em_Gnss::Get_NetLink_Auto_Open() {
    if (const Em_OemNewData* d = New_Data(*this)) {
        return d->state.netAutoOpen;
    }
    // An old receiver answers with its CORS mode word, set by the 'j' reply.
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        return static_cast<unsigned char>(old->Receiver().wireless.corsMode & 0xFF);
    }
    return 0;
}

void Em_Gnss::Get_NetLink_Source_List(const unsigned char* /*list*/, unsigned int& length) {
    // Length only: the bytes reach the program through Get_Gprs_GetList.
    const Em_OemNewData* d = New_Data(*this);
    length = d ? d->state.netSourceCount : 0;
}

}  // namespace BVParse
}  // namespace Brevan2011
