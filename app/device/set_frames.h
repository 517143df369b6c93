#pragma once

#include <cstdint>
#include <vector>

#include "BVParse/Em_GnssTypes.h"

namespace Varnok {

using Brevan2011::BVParse::_STR_CMD;

// A frame of the new protocol as a request built it: its command id, its operation code, the
// tag of its main item (the first after the items naming a port, a recording or the serial
// port) and the port or recording it names (-1: none).
struct NewFrame {
    std::uint32_t commandId = 0;
    std::uint16_t operation = 0;
    std::uint16_t tag = 0;
    int io = -1;
    // The group's set code: the frame carries new values or orders an action.
    bool isSet() const;
};

// The new-protocol frames among the commands, in order, their chunks joined; commands of the
// old protocol and anything that is not a whole frame are passed over.
std::vector<NewFrame> newFrames(const std::vector<_STR_CMD>& commands);

}  // namespace Varnok
