#pragma once

#include "receiver_session.h"

namespace Varnok {

// The data configuration lists of IOs 1, 5, 6 (the RTK page's) and 0 (the NMEA output page's),
// each kept apart as it arrives.
class IoConfigLists {
public:
    // That IO's own list; true when it came since the IO was last cleared.
    bool get(int ioId, QX_DATA_CONFIG_LIST& out) const;
    void take(const QX_DATA_CONFIG_LIST& list);
    // Every IO's list when ioId is below 0.
    void clear(int ioId = -1);

private:
    struct Slot {
        bool fresh = false;
        QX_DATA_CONFIG_LIST list{};
    };
    // -1 for an IO without a slot.
    static int index(int ioId);
    Slot slots_[4];
};

}  // namespace Varnok
