// Em_Gnss: Wi-Fi commands and results of the new protocol.
#include "BVParse/Em_Gnss.h"
#include "Em_GnssNewBuild.h"
#include "Em_OemNewData.h"

namespace Brevan2011 {
namespace BVParse {

void Em_Gnss::Get_Cmd_WIFI_Open(Cmd_List& cmds, bool open) {
    // Wi-Fi is the odd one out: the higher tag opens.
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, kNewWifi, {{open ? NewTag::WifiOpen : NewTag::WifiClose, nullptr}},
                         0);
    }
}

}  // namespace BVParse
}  // namespace Brevan2011
