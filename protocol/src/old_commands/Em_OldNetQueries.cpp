// Old-protocol modem and network queries.
#include "Em_OldAtItems.h"
#include "Em_OldProtocol.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

// Pause after each query frame.
constexpr uint32_t kQueryPause = 200;

}  // namespace

// Nothing is added if the frame cannot be packed.
void Em_OldProtocol::Get_Gprs_Signal(Cmd_List& cmds) const {
    _STR_CMD cmd = {};
    if (Pack_OldAtFrame(Old_Query<OldAt::Signal>(), nullptr, 0, cmd)) {
        cmd.pause = kQueryPause;
        cmds.push_back(cmd);
    }
}

void Em_OldProtocol::Get_Cmd_NetLink_Source_List_Query(Cmd_List& cmds) const {
    _STR_CMD at = {};
    _STR_CMD vm = {};
    // Both frames are added or neither: if either fails to pack, the list is left unchanged.
    if (!Pack_OldAtFrame(Old_Query<OldAt::SourceList>(), nullptr, 0, at) ||
        !Pack_OldFrame("VM,B1", vm, kOldKindCarrier)) {
        return;
    }
    at.pause = kQueryPause;
    vm.pause = kQueryPause;
    cmds.push_back(at);
    cmds.push_back(vm);
}

}  // namespace BVParse
}  // namespace Brevan2011
