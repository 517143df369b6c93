/*
 * Connects a TCP stream socket to an IPv4 address and port, then reads and writes it through a
 * DescriptorGate, so that Uninitialize or a failed read can close the socket while other threads
 * are using it. Initialize builds the address from PARAM_SOCK, connects with a bounded wait and
 * attaches the descriptor to the gate. WaitReadable, ReadData and WriteData each hold a
 * DescriptorGate::Use for the length of their call and treat a negative descriptor as closed. A
 * receive that ends the connection closes the gate, so later reads and writes return 0 at once.
 */
#include "BVComm/SockPort.h"

#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "BVComm/Logger.h"

#include "PollWait.h"
#include "PortOpenError.h"
#include "SocketHelpers.h"

namespace Brevan2011 {
namespace BVComm {

// Returns a connected descriptor or -1. On each failure the errno value is recorded through
// SetPortOpenError first. A negative timeout is clamped to 0 before it reaches connectWithin.
int SockPort::connectWithTimeout(const sockaddr_in& address, int timeoutMs) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        SetPortOpenError(errno);
        return -1;
    }
    const int error = connectWithin(fd, reinterpret_cast<const sockaddr*>(&address),
                                    sizeof(address), std::max(timeoutMs, 0));
    if (error != 0) {
        SetPortOpenError(error);
        shutdownBoth(fd);
        ::close(fd);
        return -1;
    }
    return fd;
}

unsigned int SockPort::Initialize(void* param) {
    if (param == nullptr) {
        return kPortTcpConnectFailed;
    }
    const PARAM_SOCK& p = *static_cast<const PARAM_SOCK*>(param);
    address_ = sockaddr_in{};
    address_.sin_family = AF_INET;
    // Only the low 16 bits of p.port are kept, converted to network order; p.address is stored
    // unchanged, so it is taken as already in network byte order.
    address_.sin_port = htons(static_cast<std::uint16_t>(p.port & 0xFFFFu));
    address_.sin_addr.s_addr = p.address;
    const int fd = connectWithTimeout(address_, kConnectTimeoutMs);
    if (fd < 0) {
        return kPortTcpConnectFailed;
    }
    // The new socket is dropped rather than replacing a descriptor the gate still tracks, and
    // EBUSY is recorded as the reason.
    if (!gate_.attach(fd)) {
        shutdownBoth(fd);  // a read or write of the earlier connection still runs
        ::close(fd);
        SetPortOpenError(EBUSY);
        return kPortTcpConnectFailed;
    }
    return 0;
}

void SockPort::Uninitialize() {
    gate_.close(shutdownBoth);
}

bool SockPort::IsOpen() {
    return gate_.isOpen();
}

int SockPort::WaitReadable(long timeoutMs, int wakeFd) {
    DescriptorGate::Use use(gate_);
    if (use.fd() < 0) {
        return kWaitReadable;  // closed: ReadData reports it at once
    }
    return pollReadable(use.fd(), -1, timeoutMs, wakeFd);
}

unsigned int SockPort::ReadData(char* buffer, unsigned int size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    DescriptorGate::Use use(gate_);
    if (use.fd() < 0) {
        return 0;
    }
    for (;;) {
        // Returns whatever count recv gives, which may be fewer bytes than size.
        const ssize_t n = ::recv(use.fd(), buffer, size, 0);
        if (n > 0) {
            return static_cast<unsigned int>(n);
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The peer's close or a receive error (a reset) ends the connection.
        const int error = n < 0 ? errno : 0;
        // The loss is logged only when this call's close returns true.
        if (gate_.close(shutdownBoth)) {
            BVCore::Logger::log(BVCore::Logger::defaultLogger(), 1, "TCP connection lost: %s",
                                error == 0 ? "the peer closed it" : std::strerror(error));
        }
        return 0;
    }
}

unsigned int SockPort::WriteData(const char* data, unsigned int size) {
    if (data == nullptr || size == 0) {
        return 0;
    }
    DescriptorGate::Use use(gate_);
    if (use.fd() < 0) {
        return 0;
    }
    unsigned int sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE; after a partial send,
        // sent advances and the loop sends the rest.
        const ssize_t n = ::send(use.fd(), data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<unsigned int>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // the socket stays open; the reader notices a dead peer
        }
    }
    // Fewer than size bytes come back when send fails partway.
    return sent;
}

}  // namespace BVComm
}  // namespace Brevan2011
