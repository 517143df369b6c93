/*
 * Drives a serial device, plain or Bluetooth according to the constructor flag, through termios.
 * Initialize stores the PARAM_COM settings, opens the device nonblocking, applies raw mode with
 * the requested framing and hands the descriptor to gate_; every later read, write, wait and baud
 * change reaches the device only through gate_. The port closes through gate_.close, either on
 * request (Uninitialize) or when a read finds the device gone (lose). Both paths write a byte to
 * the private wake pipe, so a WaitReadable poll or a WriteData wait stops at once. settingsMutex_
 * keeps Initialize and SetBaudRate from changing the stored settings or the device attributes at
 * the same time.
 */
#include "BVComm/ComPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "BVComm/Logger.h"
#include "BVComm/PortPaths.h"
#include "PollWait.h"
#include "PortOpenError.h"

namespace Brevan2011 {
namespace BVComm {

namespace {

// A failed step reports its errno; a step that failed without one still must not read as 0.
int failure(int error) {
    return error != 0 ? error : kPortSerialNotOpened;
}

}  // namespace

ComPort::ComPort(bool bluetooth) : bluetooth_(bluetooth) {
    // The pipe is nonblocking, so a wake write never stalls a closing thread and draining stops
    // when the pipe is empty. If the pipe cannot be made, both ends are -1: polls skip it, and
    // closing wakes no one.
    if (::pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
        wakePipe_[0] = wakePipe_[1] = -1;
    }
}

ComPort::~ComPort() {
    // The device is given up through the gate before the wake pipe ends are closed; ends left at
    // -1 by a failed pipe2 are skipped.
    gate_.close();
    for (int fd : wakePipe_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// Maps a numeric rate to its termios speed constant, but only for the listed rates: 9600 gives
// B9600, while 14400 gives 0, which makeSettings turns into EINVAL.
unsigned int ComPort::speedOf(int baud) {
    switch (baud) {
        case 50:
            return B50;
        case 75:
            return B75;
        case 110:
            return B110;
        case 134:
            return B134;
        case 150:
            return B150;
        case 200:
            return B200;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 1800:
            return B1800;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 500000:
            return B500000;
        case 576000:
            return B576000;
        case 921600:
            return B921600;
        case 1000000:
            return B1000000;
        default:
            return 0;
    }
}

unsigned int ComPort::Initialize(void* param) {
    if (param == nullptr) {
        return kPortSerialNotOpened;
    }
    // PARAM_COM and PARAM_BT share one layout.
    const PARAM_COM& p = *static_cast<const PARAM_COM*>(param);
    // The settings are stored before opening, so SetBaudRate can later reapply the same framing
    // with only the rate changed; they stay stored even when the open fails.
    port_ = p.port;
    baud_ = p.baud;
    byteSize_ = p.byteSize;
    parity_ = p.parity;
    stopBits_ = p.stopBits;
    inBufSize_ = p.inBufSize;
    outBufSize_ = p.outBufSize;

    path_ = ComPortPath(port_, bluetooth_);
    if (path_.empty()) {
        SetPortOpenError(ENODEV);
        return kPortSerialNotOpened;
    }
    // O_NONBLOCK lets open return without waiting on modem lines and keeps later reads and writes
    // from blocking; O_NOCTTY keeps the device from becoming the process's controlling terminal.
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetPortOpenError(errno);
        return kPortSerialNotOpened;
    }
    // Exclusive use, as a COM port has; a device that refuses it fails the settings below.
    ::ioctl(fd, TIOCEXCL);
    int error = 0;
    {
        // Taken so this first application of the settings cannot interleave with a SetBaudRate on
        // the same object.
        std::lock_guard<std::mutex> guard(settingsMutex_);
        error = applySettings(fd);
    }
    if (error != 0) {
        ::close(fd);
        // Initialize returns the failing step's own code. That is an errno such as EINVAL for an
        // unlisted rate, or kPortSerialNotOpened when the step left errno at 0; the latter is
        // recorded as EIO.
        SetPortOpenError(error == kPortSerialNotOpened ? EIO : error);
        return static_cast<unsigned int>(error);
    }
    char drain[16];
    // Wake bytes left by an earlier close would make this session's first wait report kWaitWoken,
    // so they are read away; the nonblocking read fails once the pipe is empty, which ends the
    // loop.
    while (wakePipe_[0] >= 0 && ::read(wakePipe_[0], drain, sizeof(drain)) > 0) {
    }
    if (!gate_.attach(fd)) {
        ::close(fd);  // a read or write of the earlier open still runs
        SetPortOpenError(EBUSY);
        return kPortSerialNotOpened;
    }
    return 0;
}

// Builds raw-mode attributes in t from the numeric settings and returns 0 or EINVAL. The speed is
// checked first. A later EINVAL leaves t half changed, which applySettings then discards without
// applying. Any byte size, parity code or stop-bit code outside its switch also gives EINVAL.
int ComPort::makeSettings(termios& t, int baud, int byteSize, int parity, int stopBits) {
    const speed_t speed = speedOf(baud);
    if (speed == 0) {
        return EINVAL;
    }
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem-control lines and CREAD turns the receiver on; cfmakeraw does not
    // set either flag.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~CSIZE;
    switch (byteSize) {
        case 5:
            t.c_cflag |= CS5;
            break;
        case 6:
            t.c_cflag |= CS6;
            break;
        case 7:
            t.c_cflag |= CS7;
            break;
        case 8:
            t.c_cflag |= CS8;
            break;
        default:
            return EINVAL;
    }
    // With PARENB, CMSPAR selects mark or space parity and PARODD chooses mark. Clearing all three
    // first means a reapplication never keeps a stale parity mode.
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (parity) {
        case 0:
            break;  // none
        case 1:
            t.c_cflag |= PARENB | PARODD;
            break;  // odd
        case 2:
            t.c_cflag |= PARENB;
            break;  // even
        case 3:
            t.c_cflag |= PARENB | PARODD | CMSPAR;
            break;  // mark
        case 4:
            t.c_cflag |= PARENB | CMSPAR;
            break;  // space
        default:
            return EINVAL;
    }
    switch (stopBits) {
        case 0:
            t.c_cflag &= ~CSTOPB;
            break;
        case 1:  // one and a half: the nearest a UART here offers is two
        case 2:
            t.c_cflag |= CSTOPB;
            break;
        default:
            return EINVAL;
    }
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) {
        return EINVAL;
    }
    // Reads never wait in the driver: the read thread polls what is queued.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return 0;
}

// Reads the device's current attributes, rebuilds them from the stored settings and applies them
// at once. It then flushes both driver queues, so bytes queued under the previous settings are
// dropped. Returns 0, EINVAL from makeSettings, or the failing call's errno through failure.
int ComPort::applySettings(int fd) {
    // Driver queue sizes (inBufSize_, outBufSize_) have no counterpart here.
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        return failure(errno);
    }
    const int invalid = makeSettings(t, baud_, byteSize_, parity_, stopBits_);
    if (invalid != 0) {
        return invalid;
    }
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        return failure(errno);
    }
    if (::tcflush(fd, TCIOFLUSH) != 0) {
        return failure(errno);
    }
    return 0;
}

// Changes only the rate of an open port. The current attributes are read first. If applying the
// new rate fails, baud_ goes back to its old value and, when the attributes could be read, they
// are restored, so the port keeps its former speed. Returns 0, kPortSerialNotOpened when closed,
// or applySettings' code. Success also discards anything queued, through applySettings' flush.
int ComPort::SetBaudRate(int baud) {
    std::lock_guard<std::mutex> guard(settingsMutex_);
    DescriptorGate::Use use(gate_);
    if (use.fd() < 0) {
        return kPortSerialNotOpened;
    }
    termios before{};
    const bool saved = ::tcgetattr(use.fd(), &before) == 0;
    const int oldBaud = baud_;
    baud_ = baud;
    const int error = applySettings(use.fd());
    if (error != 0) {
        baud_ = oldBaud;
        if (saved) {
            ::tcsetattr(use.fd(), TCSANOW, &before);
        }
    }
    return error;
}

void ComPort::Uninitialize() {
    const int wakeFd = wakePipe_[1];
    // The callback is handed the device descriptor. It discards data queued in both directions and
    // writes one wake byte, which ends a WaitReadable poll with kWaitWoken and makes a waiting
    // WriteData give up.
    gate_.close([wakeFd](int fd) {
        ::tcflush(fd, TCIOFLUSH);
        if (wakeFd >= 0) {
            const char one = 1;
            (void)!::write(wakeFd, &one, 1);
        }
    });
}

bool ComPort::IsOpen() {
    return gate_.isOpen();
}

// Closes the port after a failed or hung-up line and wakes waiters as Uninitialize does, but
// without flushing. It logs only when gate_.close reports true, giving the errno text when there
// is one and the reason text otherwise.
void ComPort::lose(const char* why, int error) {
    const int wakeFd = wakePipe_[1];
    const bool closed = gate_.close([wakeFd](int) {
        if (wakeFd >= 0) {
            const char one = 1;
            (void)!::write(wakeFd, &one, 1);  // a write waiting for room gives up
        }
    });
    if (closed) {
        BVCore::Logger::log(BVCore::Logger::defaultLogger(), 1, "serial port %s lost: %s",
                            path_.c_str(), error != 0 ? std::strerror(error) : why);
    }
}

// Returns kWaitReadable, kWaitWoken or kWaitTimedOut from pollReadable, which watches the device,
// this port's wake pipe and the caller's wakeFd.
int ComPort::WaitReadable(long timeoutMs, int wakeFd) {
    DescriptorGate::Use use(gate_);
    if (use.fd() < 0) {
        return kWaitReadable;  // closed: ReadData reports it at once
    }
    return pollReadable(use.fd(), wakePipe_[0], timeoutMs, wakeFd);
}

unsigned int ComPort::ReadData(char* buffer, unsigned int size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    DescriptorGate::Use use(gate_);
    if (use.fd() < 0) {
        return 0;
    }
    // An unplugged adapter fails the query; a hung-up line polls as hung up with nothing
    // queued. Either ends the port, so the session sees it through IsOpen.
    int queued = 0;
    // FIONREAD gives the number of bytes the driver has queued, and the read is limited to that
    // count: size 4096 with 37 queued reads 37.
    if (::ioctl(use.fd(), FIONREAD, &queued) != 0) {
        lose("queue query failed", errno);
        return 0;
    }
    if (queued <= 0) {
        pollfd p{use.fd(), POLLIN, 0};
        // A zero-timeout poll only inspects the line state. With nothing queued, POLLHUP, POLLERR
        // or POLLNVAL mean the device is gone; plain emptiness returns 0 and keeps the port open.
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            lose("the line hung up", 0);
        }
        return 0;
    }
    const unsigned int want = std::min(size, static_cast<unsigned int>(queued));
    for (;;) {
        const ssize_t n = ::read(use.fd(), buffer, want);
        if (n > 0) {
            return static_cast<unsigned int>(n);
        }
        if (n == 0) {
            lose("the line hung up", 0);
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        // EAGAIN means there is no data after all and leaves the port open; any other failure
        // closes it.
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            lose("read failed", errno);
        }
        return 0;
    }
}

// Writes all of data unless the deadline passes, the port is closed or the device fails, and
// returns the bytes written, which can be fewer than size. Failures here end the write but do not
// close the port.
unsigned int ComPort::WriteData(const char* data, unsigned int size) {
    if (data == nullptr || size == 0) {
        return 0;
    }
    DescriptorGate::Use use(gate_);
    if (use.fd() < 0) {
        return 0;
    }
    // tickCount counts milliseconds, since the time left is handed to poll as its timeout. The
    // budget is 10 ms per byte plus one second, so 100 bytes may take 10*100+1000 = 2000 ms.
    const long long deadline = static_cast<long long>(BVCore::tickCount()) + 10LL * size + 1000;
    unsigned int done = 0;
    while (done < size) {
        const ssize_t n = ::write(use.fd(), data + done, size - done);
        if (n > 0) {
            done += static_cast<unsigned int>(n);
            continue;
        }
        // EINTR retries at once; a zero-byte write and EAGAIN both fall through to waiting for
        // room.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            break;
        }
        const long long left = deadline - static_cast<long long>(BVCore::tickCount());
        if (left <= 0) {
            break;
        }
        pollfd fds[2] = {{use.fd(), POLLOUT, 0}, {wakePipe_[0], POLLIN, 0}};
        // The wake pipe is polled only when it exists. Its byte is left unread, so any later wait
        // also ends at once until the next Initialize drains it.
        const int ready = ::poll(fds, wakePipe_[0] >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            break;  // closing
        }
        if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            break;
        }
    }
    return done;
}

}  // namespace BVComm
}  // namespace Brevan2011
