// The wait for input shared by the descriptor-based ports.
#pragma once

namespace Brevan2011 {
namespace BVComm {

// Polls fd for input, an error or a hang-up (all kWaitReadable: ReadData reports them),
// closingFd (a port's own wake pipe, -1 for none) and wakeFd (-1 for none) for input
// (kWaitWoken), for at most timeoutMs (< 0: no limit). A signal restarts the wait with what
// is left; a failing poll reports kWaitReadable, so the read that follows finds the fault.
int pollReadable(int fd, int closingFd, long timeoutMs, int wakeFd);

}  // namespace BVComm
}  // namespace Brevan2011
