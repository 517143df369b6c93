/*
 * Runs a loopback TCP listener whose background thread accepts one connection at a time, reads
 * from it and appends each read, with its time, to a list guarded by one mutex. The constructor
 * binds a kernel-chosen port and starts the thread. Calls from the test thread wait on the shared
 * condition variable for a connection, for bytes or for a finished close. Close and reset are not
 * done by the caller: it sets an atomic request that the thread picks up on its next pass, then
 * waits up to five seconds for the thread to clear it.
 */
#include "FakeTcpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace varnok_test {

FakeTcpPeer::FakeTcpPeer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // If socket creation or any setup step fails, listenFd_ ends at -1 and no thread starts, which
    // ok() reports.
    if (listenFd_ < 0) {
        return;
    }
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back the one it chose into
    // the same struct.
    a.sin_port = 0;
    socklen_t len = sizeof(a);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        ::listen(listenFd_, 4) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    port_ = ntohs(a.sin_port);
    // The thread starts only after port_ is set and the socket is listening.
    thread_ = std::thread([this] { run(); });
}

FakeTcpPeer::~FakeTcpPeer() {
    // run() checks stop_ at the top of each pass, and its polls wait at most 10 ms, but a
    // slow-reader pause is slept in full, so joining can take up to pauseMs_ more.
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    // The sockets are closed only after the join, so the thread never polls a closed descriptor.
    if (connFd_ >= 0) {
        ::close(connFd_);
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
    }
}

Brevan2011::BVComm::PARAM_SOCK FakeTcpPeer::param() const {
    Brevan2011::BVComm::PARAM_SOCK p;
    p.address = htonl(INADDR_LOOPBACK);
    p.port = port_;
    return p;
}

bool FakeTcpPeer::waitConnected(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns true at once if a connection is already held; it does not notice a second connection
    // replacing a first, for which connections() can be compared.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return connFd_ >= 0; });
}

bool FakeTcpPeer::send(const std::string& bytes, int timeoutMs) {
    // The lock is held for the whole send, so run() cannot drop connFd_ midway; while send waits
    // for room, the reader thread also cannot take the lock to record arrivals.
    std::lock_guard<std::mutex> guard(mutex_);
    if (connFd_ < 0) {
        return false;
    }
    std::size_t done = 0;
    // Each non-blocking pass pushes what the kernel accepts and advances done, so 100000 bytes may
    // go out as 65536 and then 34464.
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(connFd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The kernel's buffers are full: wait for room, but not for ever.
            pollfd p{connFd_, POLLOUT, 0};
            const int r = ::poll(&p, 1, timeoutMs);
            // The timeout restarts after any progress, so it bounds each stall and not the whole
            // send.
            if (r == 0) {
                std::fprintf(stderr,
                             "FakeTcpPeer: nothing taken for %d ms, %zu of %zu bytes sent: the "
                             "other side stopped reading\n",
                             timeoutMs, done, bytes.size());
                return false;
            }
            if (r < 0 && errno != EINTR) {
                return false;
            }
            continue;
        }
        // Any other error, or a zero return, ends the send with false.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void FakeTcpPeer::closeConnection() {
    // The request is handled by run(), which clears request_ in dropConnection and notifies; after
    // five seconds the wait gives up without telling the caller.
    request_ = 1;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [this] { return request_ == 0; });
}

void FakeTcpPeer::resetConnection() {
    // Request 2 makes dropConnection set a zero linger, so close sends a reset instead of a FIN.
    request_ = 2;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [this] { return request_ == 0; });
}

void FakeTcpPeer::setSlowReader(std::chrono::milliseconds pause, std::size_t chunk) {
    // Both are atomics that run() reads on each pass, so the change applies to an open connection;
    // a chunk of 0 becomes 1 so the read buffer is never empty.
    pauseMs_ = pause.count();
    chunk_ = chunk == 0 ? 1 : chunk;
}

std::vector<FakeTcpPeer::Arrival> FakeTcpPeer::arrivals() const {
    std::lock_guard<std::mutex> guard(mutex_);
    // A copy is returned, so the caller can inspect it while the thread keeps appending.
    return arrivals_;
}

std::string FakeTcpPeer::received() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::string all;
    for (const Arrival& a : arrivals_) {
        all += a.bytes;
    }
    return all;
}

bool FakeTcpPeer::waitReceived(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // total_ only grows, so count is measured over every connection since construction.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return total_ >= count; });
}

void FakeTcpPeer::dropConnection(bool reset) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (connFd_ >= 0) {
        if (reset) {
            // A linger of on with zero seconds makes close discard unsent data and send a reset.
            linger l{1, 0};
            ::setsockopt(connFd_, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
        }
        ::close(connFd_);
        connFd_ = -1;
    }
    // The request is cleared even when no connection exists, so a close or reset asked for while
    // idle still lets the caller's wait finish.
    request_ = 0;
    changed_.notify_all();
}

void FakeTcpPeer::run() {
    while (!stop_) {
        const int req = request_.load();
        // A pending close or reset is handled before accepting or reading.
        if (req != 0) {
            dropConnection(req == 2);
            continue;
        }
        int conn = -1;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // connFd_ is copied under the lock and then used without it; only this thread replaces
            // or closes it, through dropConnection.
            conn = connFd_;
        }
        if (conn < 0) {
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    std::lock_guard<std::mutex> guard(mutex_);
                    connFd_ = fd;
                    ++connections_;
                    changed_.notify_all();
                }
            }
            continue;
        }
        // With reading off, incoming bytes stay in the kernel buffers and a peer close goes
        // unnoticed until reading resumes.
        if (!reading_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd p{conn, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0) {
            continue;
        }
        // The buffer is sized to the chunk limit, so one arrival holds at most chunk_ bytes, 65536
        // by default.
        std::vector<char> buf(chunk_.load());
        const ssize_t n = ::recv(conn, buf.data(), buf.size(), MSG_DONTWAIT);
        if (n > 0) {
            std::lock_guard<std::mutex> guard(mutex_);
            arrivals_.push_back(
                {Clock::now(), std::string(buf.data(), static_cast<std::size_t>(n))});
            total_ += static_cast<std::size_t>(n);
            changed_.notify_all();
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The client went away: wait for the next one.
            dropConnection(false);
            continue;
        }
        // With a 50 ms pause and a chunk of 10, a 100-byte message shows up as ten arrivals about
        // 50 ms apart.
        if (pauseMs_ > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_.load()));
        }
    }
}

}  // namespace varnok_test
