#pragma once

namespace Varnok {

// The device chosen on the connection page. It travels as an int (setDeviceType, the saved
// connection); a value the list does not name is a plain receiver of the old protocol.
enum class DeviceType : int {
    SurveyRtk = 0,   // the plain receiver
    PocketGnss = 1,  // speaks the maker's new protocol
    P47 = 2,
    D38k = 3,  // a station device
    P62 = 4,   // P62+ and P315+
    MarineRtk = 5,
};

constexpr DeviceType toDeviceType(int value) {
    return static_cast<DeviceType>(value);
}

constexpr int toCode(DeviceType type) {
    return static_cast<int>(type);
}

}  // namespace Varnok
