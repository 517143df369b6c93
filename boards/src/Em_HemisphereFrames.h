// What both Hemisphere boards read of their replies. Their framing ("$BIN" blocks, "$>J" reply
// lines) is Em_FrameSpans', which the protocol object meets too.
#pragma once

#include <string_view>

#include "Em_FrameSpans.h"

namespace Brevan2011 {
namespace BVParse {

// The digits after the last comma of a reply line, up to its CR (or end); -1 when there is no
// comma or no digit there.
int Hemisphere_Last_Number(std::string_view line);

}  // namespace BVParse
}  // namespace Brevan2011
