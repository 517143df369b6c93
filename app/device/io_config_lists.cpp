// The new protocol's data configuration lists, kept per IO.
#include "io_config_lists.h"

#include "device_manager.h"
#include "record_view.h"

namespace Varnok {

// Slot order is IO 1, 5, 6, then 0; any other IO gets -1, which take, get and clear all ignore.
int IoConfigLists::index(int ioId) {
    switch (ioId) {
        case 0:
            return 3;
        case 1:
            return 0;
        case 5:
            return 1;
        case 6:
            return 2;
        default:
            return -1;
    }
}

// Resets a slot to not fresh with an empty list; an IO without a slot changes nothing.
void IoConfigLists::clear(int ioId) {
    if (ioId < 0) {
        for (Slot& slot : slots_) {
            slot = Slot();
        }
        return;
    }
    const int i = index(ioId);
    if (i >= 0) {
        slots_[i] = Slot();
    }
}

// A list for an IO without a slot is dropped; a newer list for the same IO replaces the old one.
void IoConfigLists::take(const QX_DATA_CONFIG_LIST& list) {
    const int i = index(DataConfigList::ioId(list));
    if (i >= 0) {
        slots_[i].fresh = true;
        slots_[i].list = list;
    }
}

// On false, out is left untouched.
bool IoConfigLists::get(int ioId, QX_DATA_CONFIG_LIST& out) const {
    const int i = index(ioId);
    if (i < 0 || !slots_[i].fresh) {
        return false;
    }
    out = slots_[i].list;
    return true;
}

void DeviceManager::forgetIoLists(int ioId) {
    ioLists_.clear(ioId);
}

bool DeviceManager::ioConfigs(int ioId, QX_DATA_CONFIG_LIST& out) const {
    return ioLists_.get(ioId, out);
}

}  // namespace Varnok
