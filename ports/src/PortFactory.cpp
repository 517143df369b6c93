/*
 * Holds the C entry points that create, open and free ports by type, plus the process-wide record
 * of why the last open failed. CreatePortInstance clears that record, builds the port for the type
 * and runs its Initialize; it hands the port out only on success. The port made last is kept under
 * a mutex, so SetBaud can change its rate until ExitPortInstance or a failed open drops it.
 */
#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>

#include "BVComm/ComPort.h"
#include "BVComm/FilePort.h"
#include "BVComm/Logger.h"
#include "BVComm/PortInstance.h"
#include "BVComm/RfcommPort.h"
#include "BVComm/SockPort.h"
#include "BluetoothPorts.h"
#include "PortOpenError.h"

namespace Brevan2011 {
namespace BVComm {

IPortInstance::~IPortInstance() = default;

// A port that does not override this reports that it cannot wait for input.
int IPortInstance::WaitReadable(long /*timeoutMs*/, int /*wakeFd*/) {
    return kWaitUnsupported;
}

namespace {

std::atomic<int> g_lastOpenError{0};

}  // namespace

void SetPortOpenError(int error) {
    g_lastOpenError = error != 0 ? error : EIO;
}

void ClearPortOpenError() {
    g_lastOpenError = 0;
}

int LastPortOpenError() {
    return g_lastOpenError.load();
}

namespace {

// The port made last, for SetBaud. Its lock keeps SetBaud off a port being freed.
struct KeptPort {
    std::mutex mutex;
    IPortInstance* port = nullptr;
};

KeptPort& keptPort() {
    // A function-local static is built on first use, so no static initialization order can reach
    // it before it exists.
    static KeptPort kept;
    return kept;
}

// Returns a new, unopened port for the type. It returns nullptr for an unknown type or when the
// nothrow allocation fails.
IPortInstance* makePort(int type, const void* param) {
    switch (type) {
        case kPortSerial:
            return new (std::nothrow) ComPort(false);
        case kPortBluetooth:
            ResetBluetoothConnectError();
            // A number bound to a receiver's address connects a socket; any other one opens the
            // serial device that the number leads to.
            if (param != nullptr &&
                BluetoothPortAddress(static_cast<const PARAM_BT*>(param)->port, nullptr)) {
                return new (std::nothrow) RfcommPort();
            }
            return new (std::nothrow) ComPort(true);
        case kPortTcp:
            return new (std::nothrow) SockPort();
        case kPortFile:
            return new (std::nothrow) FilePort();
        default:
            return nullptr;
    }
}

}  // namespace

extern "C" {

int CreatePortInstance(int type, void* param, IPortInstance** port) {
    ClearPortOpenError();
    if (type < kPortSerial || type > kPortFile) {
        SetPortOpenError(EINVAL);
        return kPortUnsupportedType;
    }
    if (port == nullptr) {
        // Nowhere to hand the port: opening it would only leak it.
        SetPortOpenError(EINVAL);
        return kPortUnsupportedType;
    }
    IPortInstance* made = makePort(type, param);
    KeptPort& kept = keptPort();
    if (made == nullptr) {
        SetPortOpenError(ENOMEM);
        std::lock_guard<std::mutex> guard(kept.mutex);
        kept.port = nullptr;
        return kPortOutOfMemory;
    }
    {
        std::lock_guard<std::mutex> guard(kept.mutex);
        // The port is kept before Initialize runs, so a SetBaud during the open already reaches
        // it.
        kept.port = made;
    }
    unsigned int result = 0;
    try {
        result = made->Initialize(param);
    } catch (...) {
        // An exception from Initialize counts as a failed open with the type's usual failure code.
        result = type == kPortTcp ? kPortTcpConnectFailed : kPortSerialNotOpened;
    }
    if (result != 0) {
        // Initialize may fail without recording a cause; SetPortOpenError turns the 0 into EIO.
        if (LastPortOpenError() == 0) {
            SetPortOpenError(0);  // a port that gave no cause
        }
        {
            std::lock_guard<std::mutex> guard(kept.mutex);
            // The port is dropped under the lock before the delete, so SetBaud cannot reach the
            // freed port.
            kept.port = nullptr;
        }
        delete made;
        return static_cast<int>(result);
    }
    *port = made;
    return kPortOk;
}

void ExitPortInstance(IPortInstance** port) {
    if (port == nullptr || *port == nullptr) {
        return;
    }
    {
        KeptPort& kept = keptPort();
        std::lock_guard<std::mutex> guard(kept.mutex);
        // Only the kept port is forgotten; freeing any other port leaves SetBaud's target alone.
        if (kept.port == *port) {
            kept.port = nullptr;
        }
    }
    delete *port;
    *port = nullptr;
}

void SetBaud(int baud) {
    KeptPort& kept = keptPort();
    std::lock_guard<std::mutex> guard(kept.mutex);
    // Only a serial-device port, plain or Bluetooth, changes rate; other port types and an absent
    // port are ignored. The lock stays held through SetBaudRate, so ExitPortInstance waits before
    // freeing the port.
    auto* serial = dynamic_cast<ComPort*>(kept.port);
    if (serial == nullptr) {
        return;
    }
    const int error = serial->SetBaudRate(baud);
    if (error != 0) {
        BVCore::Logger::log(BVCore::Logger::defaultLogger(), 1, "SetBaud %d on %s failed, error %d",
                            baud, serial->devicePath().c_str(), error);
    }
}

}  // extern "C"

}  // namespace BVComm
}  // namespace Brevan2011
