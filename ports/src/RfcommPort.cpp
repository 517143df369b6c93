/*
 * Connects a Bluetooth port number to a receiver over an RFCOMM socket. A process-wide map,
 * guarded by one mutex, binds each number to a 48-bit address and an optional owner. The map also
 * holds a connector that, when set, replaces ConnectRfcomm. Initialize looks up the address,
 * connects and attaches the socket to gate_; reads and writes never block in the kernel, and a
 * failing or hung-up link is closed through hangUp. The cause of the last failed connect, and
 * whether its channel was guessed, are kept in atomics.
 */
#include "BVComm/RfcommPort.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "BVComm/Logger.h"
#include "BluetoothPorts.h"
#include "PollWait.h"
#include "PortOpenError.h"
#include "SocketHelpers.h"
#include "bluetooth/Backends.h"

namespace Brevan2011 {
namespace BVComm {

namespace {

struct Binding {
    std::uint64_t address = 0;
    // nullptr marks a binding without owner, which any claimer may take over.
    const void* owner = nullptr;
};

struct PortMap {
    std::mutex mutex;
    std::map<int, Binding> bindings;
    RfcommConnector connector;
};

PortMap& portMap() {
    static PortMap map;
    return map;
}

std::atomic<int> g_lastConnectError{0};
std::atomic<bool> g_channelGuessed{false};

// Formats the low 48 bits as six hex pairs, most significant first: 0x001122AABBCC gives
// "00:11:22:AA:BB:CC". The 17 characters plus the terminator fill text exactly.
std::string addressText(std::uint64_t a) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X",
                  static_cast<unsigned>((a >> 40) & 0xFF), static_cast<unsigned>((a >> 32) & 0xFF),
                  static_cast<unsigned>((a >> 24) & 0xFF), static_cast<unsigned>((a >> 16) & 0xFF),
                  static_cast<unsigned>((a >> 8) & 0xFF), static_cast<unsigned>(a & 0xFF));
    return text;
}

}  // namespace

// Binds the number to address for owner. It succeeds when the number is unbound, bound without an
// owner, or already held by owner. A different owner's binding is left intact and false is
// returned.
bool ClaimBluetoothPort(int comNumber, std::uint64_t address, const void* owner) {
    PortMap& m = portMap();
    std::lock_guard<std::mutex> guard(m.mutex);
    auto it = m.bindings.find(comNumber);
    if (it != m.bindings.end() && it->second.owner != nullptr && it->second.owner != owner) {
        return false;
    }
    m.bindings[comNumber] = Binding{address, owner};
    return true;
}

// Only the owner that holds a binding removes it; a call from anyone else does nothing.
void ReleaseBluetoothPort(int comNumber, const void* owner) {
    PortMap& m = portMap();
    std::lock_guard<std::mutex> guard(m.mutex);
    auto it = m.bindings.find(comNumber);
    if (it != m.bindings.end() && it->second.owner == owner) {
        m.bindings.erase(it);
    }
}

// Overwrites any binding, owned or not, and leaves it without an owner.
void SetBluetoothPortAddress(int comNumber, std::uint64_t address) {
    PortMap& m = portMap();
    std::lock_guard<std::mutex> guard(m.mutex);
    m.bindings[comNumber] = Binding{address, nullptr};
}

void ClearBluetoothPortAddress(int comNumber) {
    PortMap& m = portMap();
    std::lock_guard<std::mutex> guard(m.mutex);
    m.bindings.erase(comNumber);
}

// address may be null to ask only whether the number is bound; makePort asks this way to choose
// between a socket and a serial device.
bool BluetoothPortAddress(int comNumber, std::uint64_t* address) {
    PortMap& m = portMap();
    std::lock_guard<std::mutex> guard(m.mutex);
    auto it = m.bindings.find(comNumber);
    if (it == m.bindings.end()) {
        return false;
    }
    if (address != nullptr) {
        *address = it->second.address;
    }
    return true;
}

void SetRfcommConnector(RfcommConnector connector) {
    PortMap& m = portMap();
    std::lock_guard<std::mutex> guard(m.mutex);
    m.connector = std::move(connector);
}

int ConnectRfcomm(std::uint64_t address, int* error) {
    // out always points somewhere writable, so the callee can store an error whether or not the
    // caller wants one.
    int ignored = 0;
    int* out = error != nullptr ? error : &ignored;
    *out = 0;
    bool noRecord = false;
    const std::uint8_t channel = FindSerialPortChannel(address, &noRecord);
    // Set on each attempt; ResetBluetoothConnectError clears it before the next one.
    g_channelGuessed = noRecord;
    return OpenRfcommSocket(address, channel, RfcommPort::kConnectTimeoutMs, out);
}

bool LastBluetoothChannelGuessed() {
    return g_channelGuessed.load();
}

int LastBluetoothConnectError() {
    return g_lastConnectError.load();
}

void ResetBluetoothConnectError() {
    g_lastConnectError = 0;
    g_channelGuessed = false;
}

unsigned int RfcommPort::Initialize(void* param) {
    if (param == nullptr) {
        return kPortSerialNotOpened;
    }
    // PARAM_BT shares PARAM_COM's layout.
    comNumber_ = static_cast<const PARAM_BT*>(param)->port;
    // The connector is copied out under the lock and called after the lock is released. A slow
    // connect therefore does not hold the map, and a connector that itself claims or looks up a
    // port cannot deadlock on the mutex.
    RfcommConnector connector;
    {
        PortMap& m = portMap();
        std::lock_guard<std::mutex> guard(m.mutex);
        auto it = m.bindings.find(comNumber_);
        if (it == m.bindings.end()) {
            g_lastConnectError = ENODEV;
            SetPortOpenError(ENODEV);
            return kPortSerialNotOpened;
        }
        address_ = it->second.address;
        connector = m.connector;
    }
    int error = 0;
    const int fd = connector ? connector(address_, &error) : ConnectRfcomm(address_, &error);
    if (fd < 0) {
        // A connect that failed without a cause is reported as EIO, so LastBluetoothConnectError
        // is nonzero after any failure.
        if (error == 0) {
            error = EIO;
        }
        g_lastConnectError = error;
        SetPortOpenError(error);
        BVCore::Logger::log(BVCore::Logger::defaultLogger(), 1,
                            "Bluetooth COM%d: connection to %s failed: %s", comNumber_,
                            addressText(address_).c_str(), std::strerror(error));
        return kPortSerialNotOpened;
    }
    if (!gate_.attach(fd)) {
        ::close(fd);  // a read or write of the earlier link still runs
        g_lastConnectError = EBUSY;
        SetPortOpenError(EBUSY);
        return kPortSerialNotOpened;
    }
    g_lastConnectError = 0;
    return 0;
}

void RfcommPort::hangUp(const char* why, int error) {
    // Logs only when gate_.close reports true, with the errno text when there is one and the
    // reason otherwise.
    if (gate_.close(shutdownBoth)) {
        BVCore::Logger::log(BVCore::Logger::defaultLogger(), 1,
                            "Bluetooth COM%d: link to %s lost: %s", comNumber_,
                            addressText(address_).c_str(), error != 0 ? std::strerror(error) : why);
    }
}

void RfcommPort::Uninitialize() {
    gate_.close(shutdownBoth);  // wakes a write that waits for room
}

bool RfcommPort::IsOpen() {
    return gate_.isOpen();
}

int RfcommPort::WaitReadable(long timeoutMs, int wakeFd) {
    DescriptorGate::Use use(gate_);
    if (use.fd() < 0) {
        return kWaitReadable;  // closed: ReadData reports it at once
    }
    // No closing pipe here: -1 leaves only the socket and the caller's wakeFd to watch.
    return pollReadable(use.fd(), -1, timeoutMs, wakeFd);
}

unsigned int RfcommPort::ReadData(char* buffer, unsigned int size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    DescriptorGate::Use use(gate_);
    if (use.fd() < 0) {
        return 0;
    }
    for (;;) {
        // MSG_DONTWAIT keeps recv from blocking whatever the socket's mode; EAGAIN then means
        // nothing is queued and leaves the link open.
        const ssize_t n = ::recv(use.fd(), buffer, size, MSG_DONTWAIT);
        if (n > 0) {
            return static_cast<unsigned int>(n);
        }
        // A zero-length receive is the receiver's orderly shutdown.
        if (n == 0) {
            hangUp("the receiver hung up", 0);
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return 0;
        }
        hangUp("receive failed", errno);
        return 0;
    }
}

// Sends all of data unless the deadline passes or the link fails, and returns the bytes sent.
// Unlike the serial write, a send error closes the port.
unsigned int RfcommPort::WriteData(const char* data, unsigned int size) {
    if (data == nullptr || size == 0) {
        return 0;
    }
    DescriptorGate::Use use(gate_);
    if (use.fd() < 0) {
        return 0;
    }
    // As long as a serial line of the same speed would take, and a second more.
    const long long deadline = static_cast<long long>(BVCore::tickCount()) + 10LL * size + 1000;
    unsigned int sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a broken link into an EPIPE error instead of a SIGPIPE signal.
        const ssize_t n = ::send(use.fd(), data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<unsigned int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            hangUp("send failed", errno);
            break;
        }
        const long long left = deadline - static_cast<long long>(BVCore::tickCount());
        if (left <= 0) {
            break;
        }
        pollfd p{use.fd(), POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            hangUp("the receiver hung up", 0);  // nothing when the port itself was closed
            break;
        }
    }
    return sent;
}

}  // namespace BVComm
}  // namespace Brevan2011
