// Em_Gnss: GNSS settings, data output and their results in the new protocol.
#include <algorithm>
#include <vector>

#include "BVParse/Em_Gnss.h"
#include "BVParse/Em_GnssProtocol.h"
#include "Em_GnssNewBuild.h"
#include "Em_NewItemTable.h"
#include "Em_OemBoard.h"
#include "Em_OemNewData.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

// Get_Cmd_Gnss_Base_Position_list sends nothing for a list above this count. For example, 255
// entries pass and 256 do not.
constexpr unsigned kBaseListMax = 255;  // the entry count travels in one byte
// A fixed value passed to the old protocol's Set_Gnss_ElevDgre along with the mask byte.
constexpr double kOldPdopLimit = 5.0;
// A fixed value passed to the old protocol's Set_Gnss_ElevDgre along with the mask byte.
constexpr int kOldElevSystem = 4;

// A rate in the width its tag is sent with.
struct RateValue {
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
};

}  // namespace

void Em_Gnss::Get_Cmd_Gnss_Data_Freq(Cmd_List& cmds, QX_DATA_FRQ_ENUM f) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t value = static_cast<uint16_t>(f);
        Build_NewCommand(cmds, kNewGnss, {{NewTag::DataRate, &value}}, NewTag::DataRate);
    }
}

void Em_Gnss::Get_Cmd_Gnss_Data_Freq(Cmd_List& cmds, const std::vector<DataFreq>& list,
                                     QX_GNSS_IO_ID_ENUM io) {
    if (!IsVeltaNewProtocolReceiver()) {
        return;
    }
    const uint16_t operation = kNewGnss;
    const uint16_t port = static_cast<uint16_t>(io);
    // Sized once: the items point into it.
    std::vector<RateValue> rates(list.size());
    std::vector<NewItem> items;
    // Reserves room for the operation item, the optional port item and one item per entry.
    items.reserve(list.size() + 2);
    items.push_back(NewValue{NewTag::Operation, &operation});
    // With an io of 0 or less, the port item is left out.
    if (static_cast<int32_t>(io) > 0) {
        items.push_back(NewValue{NewTag::IoPort, &port});
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const DataFreq& e = list[i];
        RateValue& r = rates[i];
        // The u8 copy truncates. For example, a rate of 300 becomes 44.
        r.u8 = static_cast<uint8_t>(e.rate);
        r.u16 = e.rate;
        r.u32 = e.rate;
        const NewTagInfo* info = Find_NewTag(e.tag);
        // The 16-bit value is the default; it is used for a tag absent from the table and for wire
        // type None.
        const void* value = &r.u16;
        if (info != nullptr) {
            switch (info->wire) {
                case NewWire::U8:
                    value = &r.u8;
                    break;
                case NewWire::U16:
                case NewWire::None:
                    break;
                case NewWire::U32:
                    value = &r.u32;
                    break;
                default:
                    // Returning here drops the whole packet, including entries already added, so
                    // cmds gets nothing.
                    return;  // a record tag cannot carry a rate
            }
        }
        items.push_back({e.tag, value});
    }
    // The command id is the group code kNewGnss, not a tag.
    Build_NewPacket(cmds, items, kNewGnss);
}

void Em_Gnss::Get_Cmd_Gnss_Data_Freq(Cmd_List& cmds, const DataFreq& entry, QX_GNSS_IO_ID_ENUM io) {
    // One entry goes through the list builder, so the same width and port rules apply.
    Get_Cmd_Gnss_Data_Freq(cmds, std::vector<DataFreq>{entry}, io);
}

void Em_Gnss::Get_Cmd_Gnss_Data_Unlogall(Cmd_List& cmds, QX_GNSS_IO_ID_ENUM io) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t port = static_cast<uint16_t>(io);
        Build_NewCommand(cmds, kNewGnss, {{NewTag::IoPort, &port}, {NewTag::UnlogAll, nullptr}},
                         NewTag::UnlogAll);
    }
}

void Em_Gnss::Get_Cmd_Gnss_Data_Configlist_Query(Cmd_List& cmds, QX_GNSS_IO_ID_ENUM io) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t port = static_cast<uint16_t>(io);
        Build_NewCommand(cmds, New_QueryCode(kNewGnss),
                         {{NewTag::IoPort, &port}, {NewTag::ConfigList, nullptr}},
                         NewTag::ConfigList);
    }
}

void Em_Gnss::Get_Cmd_Gnss_Data_Configlist_Ex_Query(Cmd_List& cmds, QX_GNSS_IO_ID_ENUM io) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t port = static_cast<uint16_t>(io);
        Build_NewCommand(cmds, New_QueryCode(kNewGnss),
                         {{NewTag::IoPort, &port}, {NewTag::ConfigListEx, nullptr}},
                         NewTag::ConfigListEx);
    }
}

void Em_Gnss::Get_Cmd_Gnss_IO_ID(Cmd_List& cmds, QX_GNSS_IO_ID_ENUM io) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t port = static_cast<uint16_t>(io);
        // The command carries only the port item, under command id 0.
        Build_NewCommand(cmds, kNewGnss, {{NewTag::IoPort, &port}}, 0);
    }
}

void Em_Gnss::Get_Cmd_Gnss_IO_DiffData(Cmd_List& cmds, QX_GNSS_IO_ID_ENUM io,
                                       QX_GNSS_DIFF_TYPE_ENUM d) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t port = static_cast<uint16_t>(io);
        const uint16_t type = static_cast<uint16_t>(d);
        Build_NewCommand(cmds, kNewGnss, {{NewTag::IoPort, &port}, {NewTag::DiffType, &type}}, 0);
    }
}

void Em_Gnss::Get_Cmd_Gnss_ElevMask(Cmd_List& cmds, const unsigned char* p) {
    if (!IsVeltaManufacturer()) {
        return;
    }
    // A new receiver uses the set-or-query row; the maker's other receivers go through m_protocol.
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewSetOrQuery(cmds, kNewGnss, NewTag::ElevMask, p);
    } else if (p != nullptr) {
        // The first byte at p is the mask. The old path sets it together with the two fixed values
        // above.
        m_protocol->Set_Gnss_ElevDgre(cmds, *p, kOldPdopLimit, kOldElevSystem);
    } else {
        m_protocol->Get_Gnss_ElevMask(cmds);
    }
}

void Em_Gnss::Get_Cmd_Gnss_Base_Position(Cmd_List& cmds, const QX_GNSS_BASE_SET_STRUCT* p) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewSetOrQuery(cmds, kNewGnss, NewTag::BaseSet, p);
    }
}

void Em_Gnss::Get_Cmd_Gnss_Current_Position_Query(Cmd_List& cmds) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, New_QueryCode(kNewGnss), {{NewTag::Position, nullptr}}, 0);
    }
}

void Em_Gnss::Get_Cmd_Gnss_Base_Position_list(Cmd_List& cmds, const BASE_POS_LIST_STRUCT* p) {
    if (!IsVeltaNewProtocolReceiver()) {
        return;
    }
    // A count of 256 would wrap to 0 and empty the receiver's list: send nothing instead.
    if (p != nullptr && p->list.size() > kBaseListMax) {
        return;
    }
    Build_NewSetOrQuery(cmds, kNewGnss, NewTag::BaseList, p);
}

void Em_Gnss::Get_Cmd_Gnss_Data_Transfer(Cmd_List& cmds, const QX_DATA_TRANSFER_STRUCT* p,
                                         QX_GNSS_IO_ID_ENUM io) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t port = static_cast<uint16_t>(io);
        const uint16_t operation = New_SetOrQueryCode(kNewGnss, p);
        Build_NewCommand(cmds, operation, {{NewTag::IoPort, &port}, {NewTag::Transfer, p}},
                         NewTag::Transfer);
    }
}

void Em_Gnss::Get_Cmd_Gnss_Data_Subscribe_Feature_Query(Cmd_List& cmds) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, New_QueryCode(kNewGnss), {{NewTag::Subscriptions, nullptr}},
                         NewTag::Subscriptions);
    }
}

int Em_Gnss::Get_Gnss_ElevMask() {
    // The board keeps the mask for every protocol; the new board decodes it from 0x0451.
    if (m_protocol == nullptr || m_protocol->Board() == nullptr) {
        // A missing protocol or board reads as 0, the same as a mask of 0.
        return 0;
    }
    return m_protocol->Board()->Get_Status_Word();
}

int Em_Gnss::GetInfo_Gnss_ElevMask() {
    return Get_Gnss_ElevMask();
}

void Em_Gnss::Get_Gnss_Data_Configlist(QX_DATA_CONFIG_LIST& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out = d->state.configList;
    }
}

void Em_Gnss::Get_Gnss_Data_Configlist_Ex(QX_DATA_CONFIG_LIST_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out.first = d->state.configListEx.first;
        out.list = d->state.configListEx.list;
    }
}

void Em_Gnss::Get_Gnss_Data_Subscribe_Feature(std::vector<DATA_FREQS_STRUCT>& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out = d->state.subscriptions;
    }
}

void Em_Gnss::Get_Gnss_Base_Position(QX_GNSS_BASE_SET_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out = d->state.baseSet;
    }
}

void Em_Gnss::Get_Gnss_Base_Position_list(BASE_POS_LIST_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out.value = d->state.basePositions.value;
        out.limit = d->state.basePositions.limit;
        out.list = d->state.basePositions.list;
    }
}

void Em_Gnss::Get_Magnetometer_info(QX_GNSS_DAT_MAGNETIC_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out = d->state.magnetic;
    }
}

void Em_Gnss::Get_Heading_Calibration_info(QX_GNSS_DAT_CALIBRATION_SAMPLE_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out = d->state.headingCalibration;
    }
}

void Em_Gnss::Get_Tilt_Calibration_info(QX_GNSS_DAT_CALIBRATION_TILT_STRUCT& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out = d->state.tiltCalibration;
    }
}

const unsigned char* Em_Gnss::Get_Gnss_Data_Buff(unsigned int& length) {
    if (m_protocol == nullptr || m_protocol->Board() == nullptr ||
        m_protocol->Board()->Data() == nullptr) {
        return nullptr;
    }
    const Em_OemData* data = m_protocol->Board()->Data();
    const int n = data->Gga_Len;
    // A negative stored length reads as 0, and a length above kGgaTextSize reads as kGgaTextSize.
    length = n < 0 ? 0u : static_cast<unsigned int>(std::min(n, Em_OemData::kGgaTextSize));
    return reinterpret_cast<const unsigned char*>(data->Gga_Text);
}

const unsigned char* Em_Gnss::Get_NMEA_Data_Buff(unsigned int& length) {
    // Only the new-protocol board keeps a sentence buffer.
    const Em_OemNewData* d = New_Data(*this);
    if (d == nullptr) {
        return nullptr;
    }
    // When the receiver is not new-protocol, length is left unchanged and null is returned.
    length = d->sentenceLength;
    return reinterpret_cast<const unsigned char*>(d->sentence);
}

}  // namespace BVParse
}  // namespace Brevan2011
