#pragma once

#include <memory>

#include "BVComm/Bluetooth.h"
#include "connect.h"
#include "device_manager.h"
#include "timer_scale.h"

namespace varnok_test {

// The program's own stack for a connect end to end: the landed session with a 3 s wait for the
// receiver, timers at their real lengths, and Bluetooth on the platform's backend over the
// socket link, as for an ordinary user.
inline void useLandedStack() {
    Varnok::DeviceManager::instance()->setSessionFactory({});
    Varnok::DeviceManager::instance()->setConnectTimeoutMs(3000);
    Varnok::setUiScale(1.0);
    Varnok::Connect::setBluetoothFactory([] {
        auto bt = std::make_unique<Brevan2011::BVComm::Bluetooth>();
        bt->SetTtyBinding(false);
        return bt;
    });
}

}  // namespace varnok_test
