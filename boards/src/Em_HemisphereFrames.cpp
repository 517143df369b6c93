/*
 * Reads the number at the end of a Hemisphere reply line: the digits after its last comma, cut off
 * at the first CR, or -1 when there are none.
 */
#include "Em_HemisphereFrames.h"

namespace Brevan2011 {
namespace BVParse {

int Hemisphere_Last_Number(std::string_view line) {
    const std::size_t cr = line.find('\r');
    if (cr != std::string_view::npos) {
        line = line.substr(0, cr);
    }
    const std::size_t comma = line.rfind(',');
    if (comma == std::string_view::npos) {
        return -1;
    }
    // Digits are read until the first non-digit, so ",42*7F" gives 42. Any value above 100000
    // gives -1, which also keeps v far from int overflow.
    int v = 0;
    bool any = false;
    for (std::size_t i = comma + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        any = true;
        v = v * 10 + (line[i] - '0');
        if (v > 100000) {
            return -1;
        }
    }
    return any ? v : -1;
}

}  // namespace BVParse
}  // namespace Brevan2011
