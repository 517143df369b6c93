/*
 * Simulates a receiver inside the test process: it listens on a loopback TCP port and a
 * pseudo-terminal, decodes incoming requests, answers them from a shared SimState and sends the
 * answers back with scripted delays and faults. One serving thread owns both links and does all
 * their reading and writing. The test thread changes settings and reads the request log and
 * counters through the public methods, under the mutex in Impl. Each request is answered and
 * logged under the lock, queued by due time, then written by flush, where fault modes cut, garble
 * or close the output.
 */
#include "SimReceiver/SimReceiver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "SimAnswers.h"
#include "SimAnswersRtk.h"
#include "SimWire.h"
#include "support/NewWireHelpers.h"

namespace varnok_sim {

namespace {

using Clock = std::chrono::steady_clock;

// The longest the serving loop sleeps: it also keeps the pty reopenable (see below).
constexpr int kLoopMs = 20;
// A TCP write that cannot go on for this long is dropped, like bytes a receiver's UART loses.
constexpr int kWriteWaitMs = 1000;

// A frame waiting in a link's queue until its due time.
struct Pending {
    Clock::time_point due;
    Bytes bytes;
    // New-protocol frames are cut into numbered chunks as they go out, so a late answer that
    // others overtook still carries the next number.
    bool chunked = false;
    // Set from mode "garbage" when the frame is queued, so a later mode change does not affect it;
    // flush swaps the bytes for noise of the same length.
    bool garbage = false;
};

// What one link (the TCP connection or the pty) has heard and has still to say.
struct LinkState {
    Link kind = Link::Tcp;
    int fd = -1;
    WireReader reader;
    std::uint8_t sequence = 0;  // chunk numbers of this link's new-protocol answers
    bool streaming = false;     // position output
    Clock::time_point nextEpoch;
    bool muted = false;  // stopped mid-answer or past close_after
    // Bytes written since the link was reset or the settings last changed; compared against
    // close_after.
    std::size_t sent = 0;
    // Kept ordered by due time, earliest first, by queue.
    std::deque<Pending> out;
    // Answers "hold" keeps back, by request name, in the order they were made.
    struct Held {
        std::string name;
        std::vector<Bytes> frames;
        bool chunked = false;
    };
    std::vector<Held> held;

    // Forgets a session's partial input, queued output and held answers. kind, fd, sequence and
    // nextEpoch are left alone, so chunk numbers carry on across sessions.
    void reset() {
        reader = WireReader();
        streaming = false;
        muted = false;
        sent = 0;
        out.clear();
        held.clear();
    }
};

// Reports the line's output speed in bits per second. Returns 0 when the speed cannot be read or
// is not one of these rates.
unsigned LineSpeed(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        return 0;
    }
    switch (::cfgetospeed(&t)) {
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        case B460800:
            return 460800;
        case B921600:
            return 921600;
        default:
            return 0;
    }
}

void SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Bytes that no decoder takes for a frame: never '$' (every frame's start) nor 0x04.
Bytes Garbage(std::size_t n, std::uint32_t* seed) {
    Bytes out(n);
    for (auto& b : out) {
        do {
            *seed = *seed * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(*seed >> 24);
        } while (b == '$' || b == 0x04);
    }
    return out;
}

}  // namespace

struct SimReceiver::Impl {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    SimState state;
    std::vector<Request> log;
    int tcpConnections = 0;
    int closedByReceiver = 0;
    std::size_t bytesSent = 0;
    std::size_t bytesIgnored = 0;
    bool linksReset = false;  // settings changed: links forget their mutes and counts
    bool silenced = false;    // the request named by silent_from came: nothing more is done

    int listenFd = -1;
    int ptyMaster = -1;
    int ptySlave = -1;
    std::string ptyPath;
    std::uint16_t port = 0;
    // A pipe whose write end stop uses to wake the poll.
    int wake[2] = {-1, -1};
    std::atomic<bool> running{false};
    std::thread thread;
    // Seed for the garbage bytes, carried from answer to answer, so a fresh receiver always
    // produces the same noise sequence.
    std::uint32_t garbageSeed = 12345;

    // Touched only by the serving thread, and by stop after that thread has been joined.
    LinkState tcp;
    LinkState pty;

    bool openTcp(std::string* error);
    bool openPty(std::string* error);
    void closeAll();
    void serve();
    void accept();
    void readLink(LinkState& link);
    void heard(LinkState& link, const std::uint8_t* data, std::size_t n);
    void answer(LinkState& link, const Answer& a);
    void queue(LinkState& link, std::vector<Bytes> frames, bool newProtocol, long lateMs = 0);
    void releaseHeld(LinkState& link);
    void flush(LinkState& link);
    bool writeAll(LinkState& link, const std::uint8_t* p, std::size_t n);
    void dropTcp(bool byReceiver);
    int timeoutMs() const;

    template <class Pred>
    bool waitFor(int timeoutMs, Pred pred) const {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
    }
};

// Binds port 0 on the loopback address so the system picks a free port, then reads it back with
// getsockname for tcpPort.
bool SimReceiver::Impl::openTcp(std::string* error) {
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd, 4) != 0 ||
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        *error = std::string("listen: ") + std::strerror(errno);
        return false;
    }
    port = ntohs(a.sin_port);
    return true;
}

bool SimReceiver::Impl::openPty(std::string* error) {
    ptyMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {0};
    if (ptyMaster < 0 || ::grantpt(ptyMaster) != 0 || ::unlockpt(ptyMaster) != 0 ||
        ::ptsname_r(ptyMaster, name, sizeof name) != 0) {
        *error = std::string("pty: ") + std::strerror(errno);
        return false;
    }
    ptyPath = name;
    // Held open so the line's settings live between sessions and the master never hangs up.
    ptySlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (ptySlave < 0) {
        *error = "pty " + ptyPath + ": " + std::strerror(errno);
        return false;
    }
    // Raw mode on the slave, so bytes pass through unchanged until a session sets its own modes.
    termios t{};
    if (::tcgetattr(ptySlave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(ptySlave, TCSANOW, &t);
    }
    // The master is the pty link's descriptor. It is made nonblocking so its reads and writes in
    // the serving loop return at once.
    SetNonBlocking(ptyMaster);
    pty.kind = Link::Pty;
    pty.fd = ptyMaster;
    return true;
}

void SimReceiver::Impl::closeAll() {
    for (int* fd : {&tcp.fd, &listenFd, &ptySlave, &ptyMaster, &wake[0], &wake[1]}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    // pty.fd is a copy of ptyMaster, so it is only reset here, not closed a second time.
    pty.fd = -1;
}

// The poll timeout is the loop period, shortened to the earliest due frame or position epoch, and
// 0 when one is already due.
int SimReceiver::Impl::timeoutMs() const {
    const Clock::time_point now = Clock::now();
    Clock::time_point next = now + std::chrono::milliseconds(kLoopMs);
    for (const LinkState* link : {&tcp, &pty}) {
        if (!link->out.empty()) {
            next = std::min(next, link->out.front().due);
        }
        if (link->streaming) {
            next = std::min(next, link->nextEpoch);
        }
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::max<long long>(0, ms));
}

void SimReceiver::Impl::serve() {
    while (running.load()) {
        // tcp.fd comes last so that, without a connection, only the first three entries are
        // polled.
        pollfd fds[4] = {{wake[0], POLLIN, 0},
                         {listenFd, POLLIN, 0},
                         {ptyMaster, POLLIN, 0},
                         {tcp.fd, POLLIN, 0}};
        const nfds_t count = tcp.fd >= 0 ? 4 : 3;
        ::poll(fds, count, timeoutMs());
        // Drains every wake byte so the next poll blocks again.
        if (fds[0].revents != 0) {
            char drain[64];
            while (::read(wake[0], drain, sizeof drain) > 0) {
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Applied here, on the thread that owns the links, after set has changed a setting.
            if (linksReset) {
                linksReset = false;
                for (LinkState* link : {&tcp, &pty}) {
                    link->muted = false;
                    link->sent = 0;
                }
            }
        }
        if (fds[1].revents & POLLIN) {
            accept();
        }
        if (fds[2].revents & POLLIN) {
            readLink(pty);
        }
        // A hangup or error also calls readLink, whose failed read then drops the connection.
        if (count == 4 && (fds[3].revents & (POLLIN | POLLHUP | POLLERR))) {
            readLink(tcp);
        }
        // Each session opens the line for exclusive use; clearing that on the held descriptor
        // lets the next session (the next baud rate tried) open it again.
        ::ioctl(ptySlave, TIOCNXCL);
        const Clock::time_point now = Clock::now();
        // A streaming link gets one epoch every position_ms, and a period of 0 or less ends the
        // stream. The new protocol sends a single frame per epoch.
        for (LinkState* link : {&tcp, &pty}) {
            if (link->streaming && link->fd >= 0 && now >= link->nextEpoch) {
                long periodMs = 0;
                bool newProtocol = false;
                std::vector<Bytes> epoch;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    periodMs = state.number("position_ms");
                    newProtocol = state.newProtocol();
                    epoch = newProtocol ? std::vector<Bytes>{rtk::PositionEpochNew(state)}
                                        : PositionEpoch(state);
                }
                if (periodMs <= 0) {
                    link->streaming = false;
                } else {
                    link->nextEpoch = now + std::chrono::milliseconds(periodMs);
                    queue(*link, std::move(epoch), newProtocol);
                }
            }
            // Held answers and due frames are handled for both links on every pass, even when a
            // link has no descriptor; flush then discards whatever cannot be sent.
            releaseHeld(*link);
            flush(*link);
        }
    }
}

// Connections are accepted as nonblocking; a failed accept is left until the next poll.
void SimReceiver::Impl::accept() {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        return;
    }
    // One session at a time: a new connection replaces the old one.
    dropTcp(false);
    // dropTcp resets the link only when a connection existed, so the link is reset here as well.
    // Replacing a session is not counted as closed by the receiver.
    tcp.reset();
    tcp.fd = fd;
    std::lock_guard<std::mutex> lock(mutex);
    ++tcpConnections;
    changed.notify_all();
}

// Closes the current connection. byReceiver marks closes the simulator chose (close_at,
// close_after), as opposed to a client leaving or being replaced.
void SimReceiver::Impl::dropTcp(bool byReceiver) {
    if (tcp.fd < 0) {
        return;
    }
    ::close(tcp.fd);
    tcp.fd = -1;
    tcp.reset();
    if (byReceiver) {
        std::lock_guard<std::mutex> lock(mutex);
        ++closedByReceiver;
        changed.notify_all();
    }
}

void SimReceiver::Impl::readLink(LinkState& link) {
    std::uint8_t buffer[4096];
    const ssize_t n = ::read(link.fd, buffer, sizeof buffer);
    if (n <= 0) {
        // End of file or a real error ends a TCP session; a pty read that returns nothing is
        // ignored.
        if (link.kind == Link::Tcp && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
            dropTcp(false);  // the session went away
        }
        return;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    if (link.kind == Link::Pty) {
        unsigned baud = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            baud = static_cast<unsigned>(state.number("baud"));
        }
        // At another line speed a receiver hears noise: nothing is decoded or answered.
        if (baud != 0 && LineSpeed(ptySlave) != baud) {
            link.reader = WireReader();
            std::lock_guard<std::mutex> lock(mutex);
            bytesIgnored += got;
            changed.notify_all();
            return;
        }
    }
    heard(link, buffer, got);
}

void SimReceiver::Impl::heard(LinkState& link, const std::uint8_t* data, std::size_t n) {
    link.reader.append(data, n);
    WireMessage message;
    // Each complete message in the reader is handled in turn; a partial one waits for more bytes.
    while (link.reader.next(&message)) {
        Answer a;
        bool closing = false;
        bool silent = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto answerOn = [&message](SimState& s) {
                return message.isNew ? AnswerNew(message.request, s)
                                     : AnswerOld(message.letters[0], message.letters[1],
                                                 message.payload.data(), message.payload.size(), s);
            };
            // Once silent, every later request is logged with no writes and left unanswered, until
            // silent_from is set again.
            const std::string& from = state.text("silent_from");
            if (silenced || !from.empty()) {
                // Named on a copy: a silent receiver neither acts on a request nor answers it.
                SimState scratch = state;
                const Answer probe = answerOn(scratch);
                silenced = silenced || probe.name == from;
                if (silenced) {
                    log.push_back({probe.name, probe.detail, link.kind, {}});
                    changed.notify_all();
                    silent = true;
                }
            }
            if (!silent) {
                state.recordWrites();
                a = answerOn(state);
                log.push_back({a.name, a.detail, link.kind, state.takeWrites()});
                changed.notify_all();
                // An unnamed answer never triggers the close, even when close_at is empty.
                closing = !a.name.empty() && a.name == state.text("close_at");
            }
        }
        if (silent) {
            continue;
        }
        if (closing) {
            // The link goes down once the request is taken, before its answer.
            if (link.kind == Link::Tcp) {
                dropTcp(true);
            } else {
                link.muted = true;
                link.out.clear();
                link.streaming = false;
            }
            // The rest of this read is left undecoded. For TCP, dropTcp has already reset the
            // reader. A muted pty keeps its reader for the next read, whose answers are queued but
            // never written.
            return;
        }
        answer(link, a);
    }
}

// A streaming answer starts epochs at once unless the link is already streaming; a negative stream
// value stops them.
void SimReceiver::Impl::answer(LinkState& link, const Answer& a) {
    if (a.stream > 0 && !link.streaming) {
        link.streaming = true;
        link.nextEpoch = Clock::now();
    } else if (a.stream < 0) {
        link.streaming = false;
    }
    // The receiver acted on the request; only its answer is dropped or held back.
    long lateMs = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (state.dropsAnswerTo(a.name)) {
            return;
        }
        if (state.holdsAnswerTo(a.name)) {
            // Held answers wait in arrival order until releaseHeld finds the hold lifted.
            link.held.push_back({a.name, a.frames, a.chunked});
            return;
        }
        // A set's status keeps its place: the receiver answers sets in the order they came.
        // The serial port direction's alone may come late: it is the first on the link.
        const bool inOrder = a.acknowledged && a.name != "Send_QxMdl";
        // Only answers outside the acknowledged order may be made late; "Send_QxMdl" is treated as
        // one of them even when acknowledged.
        lateMs = inOrder ? 0 : state.lateMsFor(a.name);
    }
    queue(link, a.frames, a.chunked, lateMs);
}

// Checks each held answer against the current settings on every loop pass. A released answer is
// queued with delay_ms but no lateness, in its held order.
void SimReceiver::Impl::releaseHeld(LinkState& link) {
    for (auto it = link.held.begin(); it != link.held.end();) {
        bool still = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            still = state.holdsAnswerTo(it->name);
        }
        if (still) {
            ++it;
            continue;
        }
        queue(link, std::move(it->frames), it->chunked);
        it = link.held.erase(it);
    }
}

void SimReceiver::Impl::queue(LinkState& link, std::vector<Bytes> frames, bool newProtocol,
                              long lateMs) {
    if (frames.empty()) {
        return;
    }
    std::string mode;
    long delayMs = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        mode = state.text("mode");
        delayMs = state.number("delay_ms");
    }
    // In silent mode no frames are queued, though the request was still acted on and logged.
    if (mode == "silent") {
        return;
    }
    // delay_ms applies to every frame; lateness applies only to this answer.
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs + lateMs);
    for (Bytes& frame : frames) {
        // A late answer lets the ones after it overtake: the queue stays ordered by time.
        auto at = link.out.end();
        // A frame goes after every queued frame due at the same time or earlier. With frames due
        // at 100 and 300 ms, one due at 200 goes between them, and an answer's own frames keep
        // their order.
        while (at != link.out.begin() && std::prev(at)->due > due) {
            --at;
        }
        link.out.insert(at, {due, std::move(frame), newProtocol, mode == "garbage"});
    }
}

// Sends every frame whose time has come. Chunking happens here, at send time, so chunk numbers
// follow the order frames leave; it is done before the closed-or-muted check, so discarded frames
// are chunked too.
void SimReceiver::Impl::flush(LinkState& link) {
    const Clock::time_point now = Clock::now();
    while (!link.out.empty() && link.out.front().due <= now) {
        Pending next = std::move(link.out.front());
        link.out.pop_front();
        Bytes bytes =
            next.chunked ? NewWire::ChunkFrame(next.bytes, &link.sequence) : std::move(next.bytes);
        if (next.garbage) {
            bytes = Garbage(bytes.size(), &garbageSeed);
        }
        if (link.fd < 0 || link.muted) {
            continue;
        }
        std::string mode;
        std::size_t closeAfter = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            mode = state.text("mode");
            closeAfter = static_cast<std::size_t>(state.number("close_after"));
        }
        std::size_t n = bytes.size();
        bool stop = false;
        // stop_mid_answer writes half a frame, at least one byte, then mutes the link.
        if (mode == "stop_mid_answer") {
            n = std::max<std::size_t>(1, n / 2);
            stop = true;
        }
        // close_after caps the total: with close_after 100, 80 bytes already sent and a 50-byte
        // frame, 20 bytes are written and the link stops.
        if (closeAfter != 0 && link.sent + n >= closeAfter) {
            n = closeAfter - std::min(closeAfter, link.sent);
            stop = true;
        }
        // A short write, or a full write with no stop pending, moves on to the next frame.
        if (!writeAll(link, bytes.data(), n) || !stop) {
            continue;
        }
        // A TCP link that reached close_after is closed as the receiver's own doing. Any other
        // stop, stop_mid_answer on TCP included, leaves the link open but mute until the settings
        // change.
        if (closeAfter != 0 && link.sent >= closeAfter && link.kind == Link::Tcp) {
            dropTcp(true);
            return;
        }
        link.muted = true;
        link.out.clear();
        link.streaming = false;
    }
}

// For TCP, waits up to 50 ms at a time for room, within a 1-second deadline. Bytes that did go out
// count toward sent and bytesSent even when the write falls short.
bool SimReceiver::Impl::writeAll(LinkState& link, const std::uint8_t* p, std::size_t n) {
    std::size_t done = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWriteWaitMs);
    while (done < n) {
        // send with MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
        const ssize_t w = link.kind == Link::Tcp ? ::send(link.fd, p + done, n - done, MSG_NOSIGNAL)
                                                 : ::write(link.fd, p + done, n - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) {
            continue;
        }
        // A full pty is a line nobody reads: the rest is lost, as on a serial cable.
        if (w < 0 && errno == EAGAIN && link.kind == Link::Tcp && Clock::now() < deadline) {
            pollfd out{link.fd, POLLOUT, 0};
            ::poll(&out, 1, 50);
            continue;
        }
        break;
    }
    link.sent += done;
    std::lock_guard<std::mutex> lock(mutex);
    bytesSent += done;
    changed.notify_all();
    return done == n;
}

// ---- Public interface.

SimReceiver::SimReceiver() : impl_(new Impl) {}

SimReceiver::~SimReceiver() {
    stop();
}

// Splits the script into words at blanks, tabs, line ends and ';', each one a key=value; a word
// starting with '#' skips the rest of its line. Settings before a bad word stay applied, and an
// empty value such as "mode=" is passed on to set.
bool SimReceiver::configure(const std::string& script, std::string* error) {
    std::size_t at = 0;
    while (at < script.size()) {
        std::size_t end = script.find_first_of(" \t\r\n;", at);
        if (end == std::string::npos) {
            end = script.size();
        }
        std::string word = script.substr(at, end - at);
        at = end + 1;
        if (word.empty()) {
            continue;
        }
        if (word[0] == '#') {
            const std::size_t line = script.find('\n', end);
            at = line == std::string::npos ? script.size() : line + 1;
            continue;
        }
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0) {
            if (error != nullptr) {
                *error = "\"" + word + "\": key=value expected";
            }
            return false;
        }
        if (!set(word.substr(0, eq), word.substr(eq + 1), error)) {
            return false;
        }
    }
    return true;
}

// Every accepted setting flags the links to be unmuted, with their sent counts zeroed, on the
// serving thread's next pass.
bool SimReceiver::set(const std::string& key, const std::string& value, std::string* error) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->state.set(key, value, error)) {
        return false;
    }
    impl_->linksReset = true;
    if (key == "silent_from") {
        impl_->silenced = false;  // silent again only from the request it names now
    }
    return true;
}

std::map<std::string, std::string> SimReceiver::state() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->state.all();
}

// firmware and model come from their own state methods instead of from get.
std::string SimReceiver::value(const std::string& key) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (key == "firmware") {
        return impl_->state.firmware();
    }
    if (key == "model") {
        return impl_->state.model();
    }
    return impl_->state.get(key);
}

// Returns true at once when already running. The wake pipe is nonblocking, so neither stop's write
// nor the loop's drain can block. On any failure, everything opened so far is closed.
bool SimReceiver::start(std::string* error) {
    std::string why;
    if (impl_->running.load()) {
        return true;
    }
    if (::pipe2(impl_->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
    } else if (impl_->openTcp(&why) && impl_->openPty(&why)) {
        impl_->running = true;
        impl_->thread = std::thread([this] { impl_->serve(); });
        return true;
    }
    impl_->closeAll();
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

void SimReceiver::stop() {
    // The exchange lets only the first of several stop calls, the destructor's included, do the
    // shutdown.
    if (!impl_->running.exchange(false)) {
        return;
    }
    const char one = 1;
    (void)!::write(impl_->wake[1], &one, 1);
    impl_->thread.join();
    impl_->closeAll();
}

// Set by start and unchanged afterwards; 0 before the first start.
std::uint16_t SimReceiver::tcpPort() const {
    return impl_->port;
}

std::string SimReceiver::ptyPath() const {
    return impl_->ptyPath;
}

std::vector<Request> SimReceiver::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->log;
}

std::vector<std::string> SimReceiver::requestNames() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<std::string> names;
    for (const Request& r : impl_->log) {
        names.push_back(r.name);
    }
    return names;
}

void SimReceiver::clearRequests() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->log.clear();
}

// Searches the whole log, so a request logged before the call counts; clearRequests empties the
// log.
bool SimReceiver::waitForRequest(const std::string& name, int timeoutMs) const {
    return impl_->waitFor(timeoutMs, [&] {
        return std::any_of(impl_->log.begin(), impl_->log.end(),
                           [&](const Request& r) { return r.name == name; });
    });
}

bool SimReceiver::waitForRequests(std::size_t count, int timeoutMs) const {
    return impl_->waitFor(timeoutMs, [&] { return impl_->log.size() >= count; });
}

int SimReceiver::tcpConnections() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->tcpConnections;
}

int SimReceiver::closedByReceiver() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->closedByReceiver;
}

std::size_t SimReceiver::bytesSent() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->bytesSent;
}

std::size_t SimReceiver::bytesIgnored() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->bytesIgnored;
}

// bytesSent counts every byte written on either link since construction.
bool SimReceiver::waitForBytesSent(std::size_t count, int timeoutMs) const {
    return impl_->waitFor(timeoutMs, [&] { return impl_->bytesSent >= count; });
}

bool SimReceiver::waitForBytesIgnored(std::size_t count, int timeoutMs) const {
    return impl_->waitFor(timeoutMs, [&] { return impl_->bytesIgnored >= count; });
}

bool SimReceiver::waitForClosedByReceiver(int count, int timeoutMs) const {
    return impl_->waitFor(timeoutMs, [&] { return impl_->closedByReceiver >= count; });
}

}  // namespace varnok_sim
