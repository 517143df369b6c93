/*
 * Connects the Hemisphere board to its decoder and command object, and frames the board's input.
 * Scan passes every span that starts with '$' to the shared dollar step. Decode_Checked sends
 * already-checked "$BI" frames to the decoder. Both reach the decoder through Hemisphere_Data,
 * which casts the object the constructor set.
 */
#include "Em_OemHemisphere.h"

#include "Em_FrameSpans.h"
#include "Em_HemisphereScan.h"
#include "Em_OemHemisphereCmd.h"
#include "Em_OemHemisphereData.h"

namespace Brevan2011 {
namespace BVParse {

Em_OemHemisphere::Em_OemHemisphere() {
    Set_Board_Type(MAINBD_HEMISPHERE);
    Set_Data(new Em_OemHemisphereData);
    Set_Cmd(new Em_OemHemisphereCmd);
}

Em_OemHemisphereData* Em_OemHemisphere::Hemisphere_Data() const {
    return static_cast<Em_OemHemisphereData*>(Data());
}

int Em_OemHemisphere::Scan() {
    Em_OemHemisphereData* data = Hemisphere_Data();
    return Scan_Input(*this, {'$'}, [data](const unsigned char* p, int n) {
        if (p[0] != '$') {
            return Scan_Step::Skip_Byte();
        }
        return Hemisphere_Dollar_Step(data, p, n, Is_Nmea_Lead(p, false), kReplyLimit);
    });
}

int Em_OemHemisphere::Decode_Checked(const unsigned char* p, int n) {
    if (p[0] == '$' && p[1] == 'B' && p[2] == 'I') {
        // The decoder's slot is the 16-bit value that Le_U16 reads at offset 4. A frame that is
        // not "$BI" gives -1, not 0.
        return Hemisphere_Data()->Parse_Message(p, Le_U16(p + 4), n) ? 1 : 0;
    }
    return -1;
}

}  // namespace BVParse
}  // namespace Brevan2011
