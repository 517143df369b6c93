/*
 * Implements pollReadable as one poll over the data descriptor and the two wake descriptors,
 * repeated after a signal with the time still left.
 */
#include "PollWait.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <climits>

#include "BVComm/PortInstance.h"

namespace Brevan2011 {
namespace BVComm {

int pollReadable(int fd, int closingFd, long timeoutMs, int wakeFd) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a poll restarted after EINTR waits only for what remains.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[3] = {{fd, POLLIN, 0}, {closingFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            // Adding 999 µs before truncating rounds the time left up to a whole millisecond, so
            // the wait never ends early: 1.2 ms left becomes 2 ms. Longer waits are capped at
            // INT_MAX, the largest timeout poll takes.
            const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - Clock::now() + std::chrono::microseconds(999))
                                       .count();
            wait = left <= 0 ? 0 : static_cast<int>(left > INT_MAX ? INT_MAX : left);
        }
        // A negative descriptor is skipped by poll.
        const int ready = ::poll(fds, 3, wait);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return IPortInstance::kWaitReadable;
        }
        if (ready == 0) {
            return IPortInstance::kWaitTimedOut;
        }
        // A wake is checked before input, so a close wins over data arriving at the same time; the
        // wake byte is left unread.
        if ((fds[1].revents | fds[2].revents) != 0) {
            return IPortInstance::kWaitWoken;
        }
        return IPortInstance::kWaitReadable;
    }
}

}  // namespace BVComm
}  // namespace Brevan2011
