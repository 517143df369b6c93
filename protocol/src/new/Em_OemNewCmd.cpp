/*
 * Builds command packets for the new-protocol receiver. Each public method calls Packet with an
 * operation code and a fixed list of tag and value items. Packet puts the operation item first and
 * hands the list to Build_NewPacket, then reports 1 when the command list grew and 0 when it did
 * not. Get_Gnss_StartBase sends several packets in a set order: stop output on four IO ports, set
 * the differential output on the configured port, set the masks and the base position, and set the
 * serial baud rate last.
 */
#include "Em_OemNewCmd.h"

#include <vector>

#include "Em_Conversions.h"
#include "BVParse/Em_NewPacket.h"
#include "BVParse/Em_NewRecords.h"
#include "Em_NewItems.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

// Every packet built here carries the same command id, 0.
constexpr uint32_t kCommandId = 0;

// Appends one packet: the operation item, then the items; 1 when chunks were appended.
int Packet(Cmd_List& cmds, uint16_t operation, std::initializer_list<NewValue> values) {
    std::vector<NewItem> items;
    items.reserve(values.size() + 1);
    // Each value holds the address of a caller's local, which stays alive while Build_NewPacket
    // runs inside this call.
    items.push_back(NewValue{NewTag::Operation, &operation});
    items.insert(items.end(), values.begin(), values.end());
    // Success is judged only by the list growing, so a packet that Build_NewPacket does not append
    // gives 0 and no error code.
    const size_t before = cmds.size();
    Build_NewPacket(cmds, items, kCommandId);
    return cmds.size() > before ? 1 : 0;
}

}  // namespace

// Maps a configured differential format to the receiver's code. For example, format 5 gives 9, and
// any format not listed, 0 included, gives 5.
uint16_t New_FormatCode(int32_t format) {
    switch (format) {
        case 3:
            return 2;
        case 5:
            return 9;
        case 6:
            return 3;
        case 7:
            return 6;
        case 11:
            return 8;
        case 12:
            return 4;
        case 14:
            return 7;
        default:
            return 5;
    }
}

int Em_OemNewCmd::Get_Gnss_Inite(Cmd_List& cmds) {
    // One set packet gives the position and DOP items the value 9, and the satellites, GGA and
    // base-position items the value 11.
    const uint16_t nine = 9;
    const uint16_t eleven = 11;
    return Packet(cmds, kOpSet,
                  {{NewTag::Position, &nine},
                   {NewTag::Dops, &nine},
                   {NewTag::Satellites, &eleven},
                   {NewTag::GgaData, &eleven},
                   {NewTag::BasePosition, &eleven}});
}

int Em_OemNewCmd::Set_Gnss_PosFrq(Cmd_List& cmds, GNSS_FRQ rate) {
    const uint16_t code = static_cast<uint16_t>(Frq_To_RateCode(rate));
    return Packet(cmds, kOpSet, {{NewTag::Position, &code}});
}

int Em_OemNewCmd::Send_Gnss_Obs(Cmd_List& cmds, GNSS_FRQ rate) {
    const uint16_t code = static_cast<uint16_t>(Frq_To_RateCode(rate));
    return Packet(cmds, kOpSet, {{NewTag::ObsData, &code}});
}

int Em_OemNewCmd::Set_Gnss_ElevDgre(Cmd_List& cmds, int elevation, int) {
    // Only the elevation is sent, cut to 8 bits; the system argument is not used.
    const uint8_t mask = static_cast<uint8_t>(elevation);
    return Packet(cmds, kOpSet, {{NewTag::ElevMask, &mask}});
}

int Em_OemNewCmd::Get_Gnss_ElevMask(Cmd_List& cmds) {
    // A query carries the tag with no value.
    return Packet(cmds, kOpQuery, {{NewTag::ElevMask, nullptr}});
}

int Em_OemNewCmd::Send_Gnss_UnlogData(Cmd_List& cmds) {
    return Packet(cmds, kOpSet, {{NewTag::UnlogAll, nullptr}});
}

int Em_OemNewCmd::Get_Gnss_StartBase(Cmd_List& cmds) {
    const Base_Config& cfg = Base_Cfg;
    int built = 0;
    // Output is stopped on IO ports 1, 5, 6 and 35, one packet each, before the differential
    // output is chosen.
    for (uint16_t io : {1, 5, 6, 35}) {
        built += Packet(cmds, kOpSet, {{NewTag::IoPort, &io}, {NewTag::UnlogAll, nullptr}});
    }
    const uint16_t selector = static_cast<uint16_t>(cfg.Port_Index);
    const uint16_t format = New_FormatCode(cfg.Diff_Format);
    built += Packet(cmds, kOpSet, {{NewTag::IoPort, &selector}, {NewTag::DiffType, &format}});
    // When the configured port is 6, the same differential type is also set on IO port 1.
    if (cfg.Port_Index == 6) {
        const uint16_t one = 1;
        built += Packet(cmds, kOpSet, {{NewTag::IoPort, &one}, {NewTag::DiffType, &format}});
    }
    const uint8_t elevation = cfg.Elev_Mask;
    const uint8_t pdop = cfg.Pdop_Mask;
    // Mode 3 with the configured coordinates; the rover start sends mode 1 with zero coordinates
    // instead.
    const QX_GNSS_BASE_SET_STRUCT position{3, cfg.Latitude, cfg.Longitude, cfg.Height};
    built += Packet(
        cmds, kOpSet,
        {{NewTag::ElevMask, &elevation}, {NewTag::PdopMask, &pdop}, {NewTag::BaseSet, &position}});
    const uint16_t one = 1;
    const uint16_t baud = static_cast<uint16_t>(Baud_To_Code(static_cast<uint32_t>(cfg.Port_Baud)));
    // The baud rate goes in a system-operation packet for com port 1, after all the set packets.
    built += Packet(cmds, kOpSystem, {{NewTag::ComPort, &one}, {NewTag::ComBaud, &baud}});
    // 1 when any of the packets was appended, even if others were not.
    return built != 0 ? 1 : 0;
}

int Em_OemNewCmd::Get_Gnss_StartRover(Cmd_List& cmds) {
    const uint8_t elevation = Rover_Cfg.Elev_Mask;
    const uint8_t pdop = Rover_Cfg.Pdop_Mask;
    const QX_GNSS_BASE_SET_STRUCT mode{1, 0.0, 0.0, 0.0};
    return Packet(
        cmds, kOpSet,
        {{NewTag::ElevMask, &elevation}, {NewTag::PdopMask, &pdop}, {NewTag::BaseSet, &mode}});
}

int Em_OemNewCmd::Get_Gnss_Reset(Cmd_List& cmds) {
    return Packet(cmds, kOpSet, {{NewTag::Reset, nullptr}});
}

}  // namespace BVParse
}  // namespace Brevan2011
