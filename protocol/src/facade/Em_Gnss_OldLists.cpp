// Em_Gnss: static files, base positions, radio channels and NMEA output of an old-protocol
// receiver, read from what its reply decoders stored.
#include <algorithm>
#include <cstring>

#include "BVParse/Em_Gnss.h"
#include "Em_GnssNewBuild.h"
#include "Em_OldProtocol.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

// Stored as the pause of the channel-0 command, and only when its frame was built.
constexpr uint32_t kChannel0Pause = 200;
// The two payload bytes of the 'S','J' frame are this setting code followed by kChannel0On or
// kChannel0Off.
constexpr unsigned char kChannel0Setting = 0x5E;
constexpr unsigned char kChannel0On = 0x00;
constexpr unsigned char kChannel0Off = 0xAA;

// The caller's buffer holds 56 bytes: never copy more, whatever the stored length says.
void CopyBlock(const Em_OldBlock& block, unsigned char* buffer, int& length) {
    // The stored length is clamped to the size of block.data. For example, a length of 80 becomes
    // the size of data, and a negative length becomes 0.
    const int n = std::clamp<int>(block.length, 0, static_cast<int>(sizeof block.data));
    // A null buffer copies nothing but still reports the length, so a caller can ask for the size
    // first.
    if (buffer != nullptr && n > 0) {
        std::memcpy(buffer, block.data, static_cast<size_t>(n));
    }
    // Set even when nothing was copied. When the receiver is not old-protocol, the callers below
    // never reach this, so length keeps the caller's value.
    length = n;
}

// List indices and channel numbers travel as one byte. A wrapped value would name another
// entry (256 would remove or change entry 0), so such a command is not built.
bool FitsByte(int value) {
    // For example, 255 passes, while 256 and -1 fail.
    return value >= 0 && value <= 0xFF;
}

}  // namespace

void Em_Gnss::Get_Cmd_Static_FileDir(Cmd_List& cmds) {
    // Old_Protocol gives null unless the receiver is the maker's old-protocol one; then nothing is
    // added to cmds.
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Get_Cmd_Static_FileDir(cmds);
    }
}

// The index goes through unchecked, as an unsigned int.
void Em_Gnss::Get_Cmd_Read_Static_File(Cmd_List& cmds, unsigned int index) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Get_Cmd_Read_Static_File(cmds, index);
    }
}

void Em_Gnss::Get_Cmd_Delete_Static_File(Cmd_List& cmds, unsigned int index) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Get_Cmd_Delete_Static_File(cmds, index);
    }
}

void Em_Gnss::Get_Cmd_Query_Static_Status(Cmd_List& cmds) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Get_Cmd_Query_Static_Status(cmds);
    }
}

void Em_Gnss::Get_Cmd_Add_BasePos_To_List(Cmd_List& cmds, double latitude, double longitude,
                                          double height) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Get_Cmd_Add_BasePos_To_List(cmds, latitude, longitude, height);
    }
}

void Em_Gnss::Get_Cmd_Remove_BasePos_From_List(Cmd_List& cmds, int index) {
    // The range check comes before the receiver check, so an out-of-range index adds nothing for
    // any receiver.
    if (!FitsByte(index)) {
        return;
    }
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        // Since index is within 0..255 here, the narrowing cast keeps its value.
        old->Get_Cmd_Remove_BasePos_From_List(cmds, static_cast<unsigned short>(index));
    }
}

void Em_Gnss::Get_Cmd_Read_BasePosition_List(Cmd_List& cmds) {
    if (Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Get_Cmd_Read_BasePosition_List(cmds);
    }
}

void Em_Gnss::Get_Cmd_Clear_BasePosition_List(Cmd_List& cmds) {
    if (Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Get_Cmd_Clear_BasePosition_List(cmds);
    }
}

void Em_Gnss::Get_Cmd_Get_BasePosition_Difference(Cmd_List& cmds) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Get_Cmd_Get_BasePosition_Difference(cmds);
    }
}

void Em_Gnss::Get_Cmd_Set_BasePosition_Difference(Cmd_List& cmds, double difference) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Get_Cmd_Set_BasePosition_Difference(cmds, difference);
    }
}

void Em_Gnss::Query_Radio_ChannelList_Type(Cmd_List& cmds) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Query_Radio_ChannelList_Type(cmds);
    }
}

// Only the channel is range-checked; type goes through as given.
void Em_Gnss::Set_Radio_Channel_Type(Cmd_List& cmds, int channel, Rdo_Channel_Type type) {
    if (!FitsByte(channel)) {
        return;
    }
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Set_Radio_Channel_Type(cmds, channel, type);
    }
}

void Em_Gnss::Query_Radio_ChannelList_Freq(Cmd_List& cmds) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Query_Radio_ChannelList_Freq(cmds);
    }
}

// Only the channel is range-checked; mhz and space go through unchanged.
void Em_Gnss::Set_Radio_Channel_Freq(Cmd_List& cmds, int channel, double mhz, Channel_Space space) {
    if (!FitsByte(channel)) {
        return;
    }
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Set_Radio_Channel_Freq(cmds, channel, mhz, space);
    }
}

void Em_Gnss::Query_NMEA_Output_Config(Cmd_List& cmds) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        old->Query_NMEA_Output_Config(cmds);
    }
}

void Em_Gnss::Set_Velta_NMEA(Cmd_List& cmds, const std::vector<_set_nmea>& list, int rate,
                             bool flag) {
    // Any other maker's receiver gets no command.
    if (!IsVeltaManufacturer()) {
        return;
    }
    // Any protocol object of the old class renders the texts directly; every other protocol of the
    // maker falls through to the scratch renderer.
    if (const Em_OldProtocol* old = dynamic_cast<const Em_OldProtocol*>(Get_Protocol())) {
        old->Set_Velta_NMEA(cmds, list, rate, flag);
        return;
    }
    // The maker's new-protocol receivers get the same texts, but their protocol object has no
    // old-frame renderer: a scratch one on the same link renders them. Having no board driver,
    // it adds no board list, as the old builder does for the new-protocol board type.
    Em_OldProtocol renderer;
    // The link status is copied before rendering, so the scratch object builds its frames for the
    // live link.
    renderer.Set_Com_Status(Get_Protocol()->Get_Com_Status());
    // The renderer is a local and goes away at return; only the commands it pushed into cmds
    // remain.
    renderer.Set_Velta_NMEA(cmds, list, rate, flag);
}

void Em_Gnss::Set_Radio_Channel0_Enabled(Cmd_List& cmds, bool enabled) {
    const Em_OldProtocol* old = Old_Protocol(*this);
    if (old == nullptr) {
        return;
    }
    // The first byte is the setting code and the second selects on or off.
    const unsigned char setting[2] = {kChannel0Setting, enabled ? kChannel0On : kChannel0Off};
    _STR_CMD cmd = {};
    // When packing fails, nothing is pushed, so cmds stays as it was.
    if (old->Pack_OldBinFrame('S', 'J', setting, sizeof setting, cmd)) {
        cmd.pause = kChannel0Pause;
        cmds.push_back(cmd);
    }
}

// When the receiver is not old-protocol, neither buffer nor length is touched.
void Em_Gnss::Get_Static_FileDir(unsigned char* buffer, int& length) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        CopyBlock(old->Receiver().staticFileDir, buffer, length);
    }
}

void Em_Gnss::Get_Read_Static_File(unsigned char* buffer, int& length) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        CopyBlock(old->Receiver().staticFileData, buffer, length);
    }
}

void Em_Gnss::Get_BasePosition_List(unsigned char* buffer, int& length) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        CopyBlock(old->Receiver().basePosList, buffer, length);
    }
}

// When the receiver is not old-protocol, out keeps its prior value.
void Em_Gnss::Get_BasePosition_Difference(double& out) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        out = old->Receiver().basePosDifference;
    }
}

void Em_Gnss::Get_Radio_ChannelList_Type(std::vector<int>& out) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        const auto& types = old->Receiver().radio.channelTypes;
        // Replaces out's contents, converting each stored element to int.
        out.assign(types.begin(), types.end());
    }
}

void Em_Gnss::Get_Radio_ChannelList_Freq(std::vector<double>& out) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        out = old->Receiver().radio.channelFreqs;
    }
}

// Copied field by field into the caller's list; out is unchanged when the receiver is not
// old-protocol.
void Em_Gnss::Get_NMEA_Output_Config(NMEAConfigList& out) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        const NMEAConfigList& stored = old->Receiver().nmeaConfig;
        out.port = stored.port;
        out.keepAfterRestart = stored.keepAfterRestart;
        out.value = stored.value;
        out.count = stored.count;
        out.messages = stored.messages;
    }
}

void Em_Gnss::Get_NMEA_Output_Rate_Codes(std::vector<int>& out) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        const std::vector<std::int32_t>& stored = old->Receiver().nmeaRateCodes;
        // Replaces out's contents, converting each 32-bit code to int.
        out.assign(stored.begin(), stored.end());
    }
}

void Em_Gnss::Get_Static_Status(bool& out) {
    if (const Em_OldProtocol* old = Old_Protocol(*this)) {
        // Only a stored value of 1 reads as true; 0, 2 or any other value reads as false.
        out = old->Receiver().staticStatus == 1;
    }
}

}  // namespace BVParse
}  // namespace Brevan2011
