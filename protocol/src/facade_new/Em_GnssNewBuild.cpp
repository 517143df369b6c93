/*
 * Builds new-protocol command packets and finds the protocol object of the receiver's kind.
 * Build_NewCommand puts the operation item first, then the caller's items, and hands the list to
 * Build_NewPacket with the command id. The NewTag overload turns the tag into that id, and
 * Build_NewSetOrQuery chooses set or query from whether p is null. New_Data and Old_Protocol check
 * the receiver kind first and then cast, so both give null on any mismatch.
 */
#include "Em_GnssNewBuild.h"

#include <vector>

#include "BVParse/Em_Gnss.h"
#include "BVParse/Em_GnssProtocol.h"
#include "Em_OemBoard.h"
#include "Em_OemNewData.h"
#include "Em_OldProtocol.h"

namespace Brevan2011 {
namespace BVParse {

void Build_NewCommand(Cmd_List& cmds, uint16_t operation, std::initializer_list<NewValue> items,
                      uint32_t commandId) {
    std::vector<NewItem> list;
    // Reserves room for the caller's items plus the leading operation item.
    list.reserve(items.size() + 1);
    // This item points at the by-value parameter, which lives until Build_NewPacket returns.
    list.push_back(NewValue{NewTag::Operation, &operation});
    list.insert(list.end(), items.begin(), items.end());
    Build_NewPacket(cmds, list, commandId);
}

void Build_NewCommand(Cmd_List& cmds, uint16_t operation, std::initializer_list<NewValue> items,
                      NewTag commandId) {
    Build_NewCommand(cmds, operation, items, uint32_t{New_Tag(commandId)});
}

void Build_NewSetOrQuery(Cmd_List& cmds, uint16_t setCode, NewTag tag, const void* p) {
    // With a null p, the packet uses setCode + 1 and carries the tag as an empty item. For
    // example, kNewGnss 0x0E becomes 0x0F.
    Build_NewCommand(cmds, New_SetOrQueryCode(setCode, p), {{tag, p}}, tag);
}

Em_OemNewData* New_Data(Em_Gnss& gnss) {
    if (!gnss.IsVeltaNewProtocolReceiver()) {
        return nullptr;
    }
    // The board type says type 8; the cast guards against any other class claiming it.
    return dynamic_cast<Em_OemNewData*>(gnss.Get_Protocol()->Board()->Data());
}

Em_OldProtocol* Old_Protocol(Em_Gnss& gnss) {
    if (!gnss.IsVeltaOldProtocolReceiver()) {
        return nullptr;
    }
    return dynamic_cast<Em_OldProtocol*>(gnss.Get_Protocol());
}

}  // namespace BVParse
}  // namespace Brevan2011
