// Em_Gnss: file recording commands and results of the new protocol.
#include "BVParse/Em_Gnss.h"
#include "Em_GnssNewBuild.h"
#include "Em_OemNewData.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

constexpr NewTag kRecordIoTag = NewTag::RecordIo;  // always the first item after the operation

}  // namespace

void Em_Gnss::Get_Cmd_File_Record_Open(Cmd_List& cmds, bool open, QX_FILE_RECORD_IO_ID_ENUM io) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t record = static_cast<uint16_t>(io);
        // The set code is used for both open and close. The second tag alone chooses which,
        // carries no value, and the command id is 0.
        Build_NewCommand(
            cmds, kNewFileRecord,
            {{kRecordIoTag, &record}, {open ? NewTag::RecordOpen : NewTag::RecordClose, nullptr}},
            0);
    }
}

void Em_Gnss::Get_Cmd_File_Record_Auto_Open(Cmd_List& cmds, const unsigned char* p,
                                            QX_FILE_RECORD_IO_ID_ENUM io) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t record = static_cast<uint16_t>(io);
        // With a null p, this is the query code kNewFileRecord + 1 = 0x27, and the RecordAutoOpen
        // item goes out empty.
        const uint16_t operation = New_SetOrQueryCode(kNewFileRecord, p);
        Build_NewCommand(cmds, operation, {{kRecordIoTag, &record}, {NewTag::RecordAutoOpen, p}},
                         NewTag::RecordAutoOpen);
    }
}

void Em_Gnss::Get_Cmd_File_Record_Param(Cmd_List& cmds, const QX_FILE_RECORD_CONFIG_STRUCT* p,
                                        QX_FILE_RECORD_IO_ID_ENUM io) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t record = static_cast<uint16_t>(io);
        // Same set-or-query choice as auto-open, keyed on whether a config is given.
        const uint16_t operation = New_SetOrQueryCode(kNewFileRecord, p);
        Build_NewCommand(cmds, operation, {{kRecordIoTag, &record}, {NewTag::RecordParam, p}},
                         NewTag::RecordParam);
    }
}

void Em_Gnss::Get_Cmd_File_Record_Status_Query(Cmd_List& cmds, QX_FILE_RECORD_IO_ID_ENUM io) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t record = static_cast<uint16_t>(io);
        // Always the query code 0x27, and the status item carries no value.
        Build_NewCommand(cmds, New_QueryCode(kNewFileRecord),
                         {{kRecordIoTag, &record}, {NewTag::RecordStatus, nullptr}}, 0);
    }
}

void Em_Gnss::Get_Cmd_File_Record_PPK(Cmd_List& cmds, const QX_BLOCK_DATA_STRUCT* p) {
    if (IsVeltaNewProtocolReceiver()) {
        // Always the set code, even when p is null; the command id is the item's tag.
        Build_NewCommand(cmds, kNewFileRecord, {{NewTag::RecordPpk, p}}, NewTag::RecordPpk);
    }
}

unsigned char Em_Gnss::Get_File_Record_Auto_Open() {
    const Em_OemNewData* d = New_Data(*this);
    // Returns 0 when there is no new-protocol data, so that case cannot be told apart from a
    // stored 0.
    return d ? d->state.recordAutoOpen : 0;
}

void Em_Gnss::Get_File_Record_Status(QX_FILE_RECORD_STATUS_ENUM& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        // When the receiver is not new-protocol, out keeps its prior value.
        out = static_cast<QX_FILE_RECORD_STATUS_ENUM>(d->state.recordStatus);
    }
}

void Em_Gnss::Get_File_Record_Param(QX_FILE_RECORD_CONFIG_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out = d->state.recordConfig;
    }
}

}  // namespace BVParse
}  // namespace Brevan2011
