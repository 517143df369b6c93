/*
 * Connects the NovAtel board to its decoder and command object, and frames the board's input. Scan
 * gives Scan_Input the four bytes that can start a message, plus a step that picks the framer from
 * the byte at the front. Decode_Checked sends frames that were already checked to the same
 * decoder: binary logs by the 16-bit value at offset 4, RTCM 3 through Decode_Rtcm3. Novatel_Cmd
 * and Novatel_Data cast the objects the constructor set.
 */
#include "Em_OemNovatel.h"

#include "Em_FrameSpans.h"
#include "Em_NovatelFields.h"
#include "Em_OemNovatelCmd.h"
#include "Em_OemNovatelData.h"

namespace Brevan2011 {
namespace BVParse {

Em_OemNovatel::Em_OemNovatel() {
    Set_Board_Type(MAINBD_NOVATEL);
    Set_Data(new Em_OemNovatelData);
    Set_Cmd(new Em_OemNovatelCmd);
}

Em_OemNovatelCmd* Em_OemNovatel::Novatel_Cmd() const {
    return static_cast<Em_OemNovatelCmd*>(Cmd());
}

Em_OemNovatelData* Em_OemNovatel::Novatel_Data() const {
    return static_cast<Em_OemNovatelData*>(Data());
}

Scan_Step Novatel_Log_Step(Em_OemData* data, const unsigned char* p, int n) {
    const int len = Novatel_Frame_Length(p, n);
    // A length of 0 means the log is not yet complete, so the scan keeps it and waits. A negative
    // length means it cannot be a log, so only its first byte is dropped.
    if (len == 0) {
        return Scan_Step::Wait_More();
    }
    if (len < 0) {
        return Scan_Step::Skip_Byte();
    }
    // The full length is consumed even when the parser is null or rejects the log. The flag is
    // true only when a non-null parser accepts it.
    return Scan_Step::Took(
        len, data != nullptr && data->Parse_Message(p, Novatel::U16(p + 4), len) != 0);
}

int Em_OemNovatel::Scan() {
    Em_OemData* data = Data();
    return Scan_Input(*this, {0xAA, '$', kRtcm3Preamble, 0x02},
                      [data](const unsigned char* p, int n) {
                          if (p[0] == 0xAA) {
                              return Novatel_Log_Step(data, p, n);
                          }
                          if (Is_Nmea_Lead(p, true)) {
                              return Nmea_Step(data, p, n);
                          }
                          if (Is_Rtcm3_Lead(p)) {
                              return Rtcm3_Step(data, p, n);
                          }
                          // A 0x02 byte alone does not start a packet; the byte two places later
                          // must be one of the two kinds listed, or the byte is skipped.
                          if (p[0] == 0x02 && (p[2] == 0x98 || p[2] == 0x93)) {
                              return Correction_Packet_Step(data, p, n);
                          }
                          return Scan_Step::Skip_Byte();
                      });
}

int Em_OemNovatel::Decode_Checked(const unsigned char* p, int n) {
    if (p[0] == 0xAA) {
        return Data()->Parse_Message(p, Novatel::U16(p + 4), n) != 0 ? 1 : 0;
    }
    if (Is_Rtcm3_Lead(p)) {
        return Decode_Rtcm3(*Data(), p, n) ? 1 : 0;
    }
    // -1 means the frame is neither kind, so the caller can tell it apart from a frame that failed
    // to decode (0).
    return -1;
}

}  // namespace BVParse
}  // namespace Brevan2011
