// Em_Gnss: system commands and results of the new protocol, and the serial port direction.
#include <cmath>
#include <cstdint>
#include <limits>

#include "BVParse/Em_Gnss.h"
#include "Em_GnssNewBuild.h"
#include "Em_OemNewData.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

// These kind codes go into the sensor record's kind byte, and each stop code is its start code
// plus one.
constexpr uint8_t kMagnetometerStart = 2;
constexpr uint8_t kMagnetometerStop = 3;
constexpr uint8_t kHeadingStart = 4;
constexpr uint8_t kHeadingStop = 5;

// x * 1000 truncated toward zero through a signed 32-bit integer; out-of-range values are
// held at the integer's limits so the conversion stays defined.
int32_t Thousandths(float x) {
    // The product is taken in double and truncated there, so the comparisons below can see values
    // outside the int32 range; 1.2345f gives 1234 and -0.0019f gives -1.
    const double v = std::trunc(static_cast<double>(x) * 1000.0);
    if (std::isnan(v)) {
        return 0;
    }
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(v);
}

}  // namespace

// The code travels as the item's value, and the tag is also the command id, as it is for
// power-off, reboot, the sensor item and the port direction.
void Em_Gnss::Get_Cmd_System_Admin(Cmd_List& cmds, unsigned short code) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, kNewSystem, {{NewTag::Admin, &code}}, NewTag::Admin);
    }
}

void Em_Gnss::Get_Cmd_System_Power_Off(Cmd_List& cmds) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, kNewSystem, {{NewTag::PowerOff, nullptr}}, NewTag::PowerOff);
    }
}

void Em_Gnss::Get_Cmd_System_Reboot(Cmd_List& cmds) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, kNewSystem, {{NewTag::Reboot, nullptr}}, NewTag::Reboot);
    }
}

// r is taken by value, so &r stays valid for the whole builder call.
void Em_Gnss::Get_Cmd_System_GSensor_Valid(Cmd_List& cmds, QX_GSENSOR_VALID_PERIOD_STRUCT r) {
    if (IsVeltaNewProtocolReceiver()) {
        Build_NewCommand(cmds, kNewSystem, {{NewTag::GSensor, &r}}, NewTag::GSensor);
    }
}

// These calibration helpers fill the record for every receiver, but Get_Cmd_System_GSensor_Valid
// adds nothing without the new protocol.
void Em_Gnss::Send_Magnetometer_Calibration(Cmd_List& cmds, bool start, int n) {
    QX_GSENSOR_VALID_PERIOD_STRUCT r{};
    r.kind = start ? kMagnetometerStart : kMagnetometerStop;
    // Only the low 16 bits of n are kept: 70000 is sent as 4464.
    r.value = static_cast<uint16_t>(n);
    Get_Cmd_System_GSensor_Valid(cmds, r);
}

void Em_Gnss::Send_Heading_Calibration(Cmd_List& cmds, bool start, float x) {
    QX_GSENSOR_VALID_PERIOD_STRUCT r{};
    r.kind = start ? kHeadingStart : kHeadingStop;
    // The signed thousandths keep only their low 16 bits: x = 2.5 is sent as 2500 and x = -0.001
    // as 65535.
    r.value = static_cast<uint16_t>(static_cast<uint32_t>(Thousandths(x)));
    Get_Cmd_System_GSensor_Valid(cmds, r);
}

// The enumeration's value is narrowed to 16 bits and sent as the item's value.
void Em_Gnss::Get_Cmd_Com_Direct(Cmd_List& cmds, QX_COM_DIRECT_ENUM d) {
    if (IsVeltaNewProtocolReceiver()) {
        const uint16_t direction = static_cast<uint16_t>(d);
        Build_NewCommand(cmds, kNewComPort, {{NewTag::ComDirect, &direction}}, NewTag::ComDirect);
    }
}

// Without new-protocol data out is left untouched.
void Em_Gnss::Get_System_Calibration_Result(QX_GSENSOR_CALIBRATION_QUALITY& out) {
    if (const Em_OemNewData* d = New_Data(*this)) {
        out = d->state.calibrationResult;
    }
}

}  // namespace BVParse
}  // namespace Brevan2011
