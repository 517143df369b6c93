/*
 * Opens a pseudo-terminal pair for port tests: the slave side is set raw and the master is made
 * non-blocking, so the test can write and read the master with deadlines while the port under test
 * uses the slave. The constructor can stop partway and leave the slave at -1, which ok() reports.
 * Writes and reads loop on short polls, so timeouts and an abort flag are noticed soon.
 * closeMaster may run before the destructor, which closes only descriptors still open.
 */
#include "PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace varnok_test {

PtyPair::PtyPair() {
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal, and O_CLOEXEC
    // keeps it out of child processes; on any failure here the constructor returns with slave_
    // still -1.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        return;
    }
    char name[128] = {0};
    if (::ptsname_r(master_, name, sizeof(name)) != 0) {
        return;
    }
    slavePath_ = name;
    // The slave is opened with the same flags; if this fails, the pair stays unusable and the raw
    // settings below are skipped.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ >= 0) {
        // cfmakeraw turns off echo, line editing and byte translation, so test bytes reach the
        // port unchanged.
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    // A non-blocking master makes write return EAGAIN when the slave's buffer is full instead of
    // hanging, which is what lets writeMaster check its timeout and abort flag.
    const int flags = ::fcntl(master_, F_GETFL, 0);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

void PtyPair::closeMaster() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

PtyPair::~PtyPair() {
    if (slave_ >= 0) {
        ::close(slave_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

bool PtyPair::writeMaster(const std::string& bytes, int timeoutMs, const std::atomic<bool>* abort) {
    std::size_t done = 0;
    // The timeout counts from the last write that took bytes, not from the start, so a long string
    // that the slave keeps draining may take longer than timeoutMs in all.
    auto lastProgress = std::chrono::steady_clock::now();
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        // A zero return, EAGAIN and EINTR all fall through to retry; only other errors end the
        // write.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        if (abort != nullptr && abort->load()) {
            return false;
        }
        if (std::chrono::steady_clock::now() - lastProgress >=
            std::chrono::milliseconds(timeoutMs)) {
            std::fprintf(stderr,
                         "PtyPair: nothing taken for %d ms, %zu of %zu bytes written: the other "
                         "side stopped reading\n",
                         timeoutMs, done, bytes.size());
            return false;
        }
        // Short polls, so an abort is seen soon.
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    return true;
}

std::string PtyPair::readMaster(std::size_t count, int timeoutMs) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // It may return fewer than count bytes when time runs out, or more, since each read takes up
    // to 4096 bytes; callers compare the result themselves.
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof(buf));
            if (n > 0) {
                out.append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    return out;
}

bool PtyPair::waitQueued(int count, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int queued = 0;
        // FIONREAD on the slave counts bytes written on the master that the slave side has not
        // read yet.
        if (::ioctl(slave_, FIONREAD, &queued) == 0 && queued >= count) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace varnok_test
