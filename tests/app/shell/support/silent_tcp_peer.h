/*
 * Binds a listener to a kernel-chosen loopback port with a backlog of zero and never accepts, then
 * aims three non-blocking connects at it to fill its queue; port() gives that port, or 0 when any
 * setup step failed.
 */
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace varnok_test {

// A TCP listener that never completes a handshake: its one-place queue is full.
class SilentTcpPeer {
public:
    SilentTcpPeer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        // The zeroed address asks bind for any free port; getsockname writes the chosen one back
        // into a, which the filler connects then reuse.
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 0) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            return;
        }
        port_ = ntohs(a.sin_port);
        for (int& fd : fillers_) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            (void)::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
    }
    ~SilentTcpPeer() {
        for (int fd : fillers_) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (listen_ >= 0) {
            ::close(listen_);
        }
    }
    SilentTcpPeer(const SilentTcpPeer&) = delete;
    SilentTcpPeer& operator=(const SilentTcpPeer&) = delete;
    unsigned port() const { return port_; }

private:
    int listen_ = -1;
    int fillers_[3] = {-1, -1, -1};
    unsigned port_ = 0;
};

}  // namespace varnok_test
